/*
 * Supports the interface tests with a shared message record, a reset of process-wide state, and
 * builders for a camera and clickable boxes. Messages reach a probe's handlers through its
 * reflection table, and each handler ends in the one journal. The fixture resets everything at
 * both ends of a test. The camera has to be made before the boxes, which look it up by name to
 * become its children.
 */
#include "ui/ui_test_support.hpp"

#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "core/mui_sound.hpp"
#include "core/pause_manager.hpp"
#include "core/platform.hpp"
#include "core/trl.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/physics.hpp"
#include "engine/platform/system.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/layers.hpp"
#include "screens/fade.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_scaling.hpp"
#include "ui/mui_screen.hpp"
#include "ui/mui_text.hpp"

namespace uitest {

// One list serves all probes, so the order of messages between different objects is kept.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// A probe on "Button" receiving Down adds "Button:Down". The call count belongs to this probe and
// survives clearing the journal.
void MuiProbe::note(const char* what) {
  ++calls;
  journal().push_back(name() + ":" + what);
}

ENG_REFLECT(MuiProbe) {
  t.message("Down", &MuiProbe::Down);
  t.message("Up", &MuiProbe::Up);
  t.message("Click", &MuiProbe::Click);
  t.message("MoveSlider", &MuiProbe::MoveSlider);
  t.message("ContentsChanged", &MuiProbe::ContentsChanged);
  t.message("Ping", &MuiProbe::Ping);
  t.message("TakeInt", &MuiProbe::TakeInt);
  t.message("TakeText", &MuiProbe::TakeText);
  t.message("TakeVec", &MuiProbe::TakeVec);
  t.message("TakeObject", &MuiProbe::TakeObject);
}

// The journal is cleared last, so anything noted during the other resets goes too.
void resetToolkitStatics() {
  MUI_Input::ResetStatics();
  ControllerSelectionWindow::ResetStatics();
  MUI_Screen::StopSimulation();
  MUI_setup_Scaler::currTestResolutionsIndex = -1;
  MUI_AutoRotation1::instance.reset();
  MUI_setup_LineBreak::dontRemoveLineBreaks = false;
  MUI_click_LoadScene_Fade::ResetStatics();
  MUI_data::resetStatics();
  GameConfig::resetStatics();
  Trl::resetStatics();
  eng::Physics::autoSyncTransforms = true;
  MUI_Sound::resetStatics();
  PauseManager::resetStatics();
  Platform::resetStatics();
  Fade::resetStatics();
  eng::system::setUrlOpener({});
  journal().clear();
}

UiTest::UiTest() { resetToolkitStatics(); }

// This body runs before the engine member is destroyed, so the statics are reset while its world
// still exists.
UiTest::~UiTest() { resetToolkitStatics(); }

eng::SceneObject* UiTest::makeUiCamera() {
  eng::SceneObject* cam = eng::SceneObject::create("MUI_Camera");
  cam->setLayer(eng::kLayerMUI);
  auto* c = cam->addComponent<eng::Camera>();
  c->orthographic = true;
  c->orthographicSize = 5;
  c->nearClip = 0.3f;
  c->farClip = 100;
  c->cullingMask = eng::layerMask({"MUI"});
  cam->addComponent<MUI_Input>();
  return cam;
}

// With a camera present, the position is relative to it; without one, the box stays a root and the
// position is in world space.
eng::SceneObject* UiTest::makeBox(const std::string& name, eng::Vec3 pos, eng::Vec2 size) {
  eng::SceneObject* o = eng::SceneObject::create(name);
  if (eng::SceneObject* cam = e.world().find("MUI_Camera")) o->transform().setParent(&cam->transform(), false);
  o->setLayer(eng::kLayerMUI);
  o->transform().setLocalPosition(pos);
  o->transform().setLocalScale({size.x, size.y, 0.1f});
  o->addComponent<eng::BoxCollider>();
  o->addComponent<MuiProbe>();
  return o;
}

eng::Vec2 UiTest::pixelOf(eng::Vec3 world) const {
  const eng::Camera* cam = MUI_Input::pCamera.get();
  // Without a camera the result is (0, 0), which a caller cannot tell from a real corner pixel.
  if (!cam) return {};
  const eng::Vec3 p = cam->worldToScreenPoint(world);
  return {p.x, p.y};
}

eng::Vec2 UiTest::pixelOf(const eng::SceneObject& o) const { return pixelOf(o.transform().position()); }

}  // namespace uitest
