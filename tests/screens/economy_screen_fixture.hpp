// Shared set-up of the base economy window tests: an economy career test engine with a base
// that holds the message box (with its fifteen portraits, so a test can tell the nurse, the
// mechanic and the officer apart) and helpers that make texts, markers and bars in code.
#pragma once

#include <memory>
#include <string>

#include "core/save_wrapper.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "missions/base_structures.hpp"
#include "screens/building_tag.hpp"
#include "screens/message_box.hpp"
#include "tests/core/economy_fixture.hpp"

namespace econscreen {

constexpr const char* kBaseScene = R"({"objects":[
  {"id":1,"name":"Box","components":[{"type":"MessageBox",
     "buttons":[{"ref":2},{"ref":3},{"ref":4}],
     "portraits":[{"ref":10},{"ref":11},{"ref":12},{"ref":13},{"ref":14},{"ref":15},{"ref":16},{"ref":17},
                  {"ref":18},{"ref":19},{"ref":20},{"ref":21},{"ref":22},{"ref":23},{"ref":24}]}]},
  {"id":2,"name":"OK","parent":1},{"id":3,"name":"Yes","parent":1},{"id":4,"name":"No","parent":1},
  {"id":10,"name":"P0","parent":1},{"id":11,"name":"P1","parent":1},{"id":12,"name":"P2","parent":1},
  {"id":13,"name":"P3","parent":1},{"id":14,"name":"P4","parent":1},{"id":15,"name":"P5","parent":1},
  {"id":16,"name":"P6","parent":1},{"id":17,"name":"P7","parent":1},{"id":18,"name":"P8","parent":1},
  {"id":19,"name":"P9","parent":1},{"id":20,"name":"P10","parent":1},{"id":21,"name":"P11","parent":1},
  {"id":22,"name":"P12","parent":1},{"id":23,"name":"P13","parent":1},{"id":24,"name":"P14","parent":1}]})";

class EconomyScreenTest : public econtest::EconomyTest {
 protected:
  EconomyScreenTest() {
    resetScreenStatics();
    e.resources().registerMemory("Scenes/EconomyBase.scene.json", kBaseScene);
  }
  ~EconomyScreenTest() override { resetScreenStatics(); }

  static void resetScreenStatics() {
    BaseStructures::resetStatics();
    BaseStructure::resetStatics();
    StructuresMenu::resetStatics();
    ResourcesMenu::resetStatics();
  }

  // A new career of a nation and mode. Choosing the nation loads its save, and the windows save
  // at once, so a case after another would otherwise go on with the career the one before left.
  static void freshCareer(eNation n, bool advanced) {
    newCareer(n, advanced);
    Player::ResetValues();
  }

  // Loads the base with its message box; a career should be begun first (the portraits follow
  // the nation).
  [[nodiscard]] bool loadBase() { return e.loadSceneNow("EconomyBase"); }

  static eng::TextMesh* makeText(const std::string& name) {
    return eng::SceneObject::create(name)->addComponent<eng::TextMesh>();
  }

  // A renderer with an own material of the shader, as the bars and pictures of the windows have.
  static eng::MeshRenderer* makeRenderer(const std::string& name, const std::string& shader) {
    auto* r = eng::SceneObject::create(name)->addComponent<eng::MeshRenderer>();
    r->setSharedMaterial(std::make_shared<eng::Material>(shader));
    return r;
  }

  // The box shows the text and the portrait of that kind for the career's nation.
  static bool boxShows(const std::string& text, ePortrait kind) {
    if (!MessageBox::IsOpen()) return false;
    const MessageBox& box = *MessageBox::instance;
    const auto p = static_cast<std::size_t>(MessageBox::PortraitIndex(kind));
    return box.text.rfind(text, 0) == 0 && p < box.portraits.size() && box.portraits[p]->ownActive();
  }

  // The stored nation save is the career in memory: the last change was saved.
  static bool saved() { return SaveWrapper::GetString(Player::GetSaveKey()) == Player::GetSaveString(); }

  static void closeBox() {
    if (MessageBox::instance) MessageBox::instance->object().setActive(false);
  }
};

}  // namespace econscreen
