// The scene and template reader (the "*.scene.json" and "*.tpl.json" content files, with every
// component type of the game registered): any text is refused or read into an inert tree, with
// each fault reported and skipped, and reading creates nothing in the world.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

void checkInert(const eng::SceneObject& o, int depth) {
  fuzz::check(o.isTemplate(), "an object of a read template lives in the world");
  fuzz::check(depth < 100000, "a read template is deeper than its text");
  for (const eng::Transform* c : o.transform().children()) checkInert(c->object(), depth + 1);
}

void read(const nlohmann::json& doc, bool isScene) {
  std::vector<std::string> problems;
  eng::LoadContext ctx;
  ctx.resources = &fuzz::engine().resources();
  ctx.path = isScene ? "Scenes/Fuzz.scene.json" : "Planes/Fuzz.tpl.json";
  ctx.problems = &problems;
  const std::size_t objects = fuzz::engine().world().objectCount();
  auto t = eng::Template::fromJson(doc, ctx, isScene);
  if (t)
    for (const eng::SceneObject* r : t->roots()) checkInert(*r, 0);
  else
    fuzz::check(!problems.empty(), "a refused text was refused without a report");
  fuzz::check(fuzz::engine().world().objectCount() == objects, "reading a template created objects");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  // As the resource loader reads the file: one JSON text, no exceptions.
  const auto doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;
  read(doc, false);
  read(doc, true);
  return 0;
}
