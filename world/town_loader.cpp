/*
 * Runs the loader's whole life as one task begun by start. Every exit of that task destroys the
 * loader's object, and the town is driven only through messages.
 */
#include "world/town_loader.hpp"

#include "editor/mission_editor.hpp"
#include "engine/core/log.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/mission_generator.hpp"

void TownLoader::start() { startTask(loadTask(), "TownLoader"); }

eng::Task TownLoader::loadTask() {
  if (MissionGenerator::GetTownParty() == eParty::none || MissionEditor::instance) {
    eng::destroy(&object());
    co_return;
  }
  if (!townTemplate) {
    eng::log::error("TownLoader '{}': no town template", object().name());
    eng::destroy(&object());
    co_return;
  }
  const eng::Vec3 p = transform().position();
  const eng::Vec3 pos{p.x, kTownHeight, p.z};
  const eng::Quat rot = transform().rotation();
  eng::SceneObject* town = object().world()->instantiate(*townTemplate, &pos, &rot);
  // The town is used again four frames later, so it is held by a Ref and looked up anew; a town
  // gone by then is not asked to lay itself out.
  const eng::Ref<eng::SceneObject> townRef = town;
  // Sent before the first wait, so no frame passes with the rectangle the town's awake leaves
  // behind.
  eng::sendMessage(*town, "SetSize", size, eng::Receiver::Required);
  for (int i = 0; i < 4; ++i) co_await eng::NextFrame{};
  if (eng::SceneObject* t = townRef.get()) eng::sendMessage(*t, "Generate", size, eng::Receiver::Required);
  eng::destroy(&object());
}

ENG_REFLECT(TownLoader) {
  t.field("size", &TownLoader::size);
  t.field("template", &TownLoader::townTemplate);
}
