#include "screens/hidden_ui_window.hpp"

#include <algorithm>
#include <limits>
#include <string_view>

#include "core/pause_manager.hpp"
#include "core/player.hpp"
#include "core/trl.hpp"
#include "engine/core/time.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "missions/mission.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_message.hpp"

ENG_REFLECT(HiddenUIWindow) {
  t.field("infoBox", &HiddenUIWindow::infoBox);
  t.field("infoText", &HiddenUIWindow::infoText);
  t.field("hideWindows", &HiddenUIWindow::hideWindows);
  t.message("OnClickCollider", &HiddenUIWindow::OnClickCollider);
  t.message("OnClickHideInfoBox", &HiddenUIWindow::OnClickHideInfoBox);
}

namespace {

float now() { return static_cast<float>(eng::Time::unscaledTime()); }

void showAll(const std::vector<eng::Ref<eng::SceneObject>>& list, bool show) {
  for (const eng::Ref<eng::SceneObject>& r : list)
    if (eng::SceneObject* o = r.get()) o->setActive(show);
}

std::string_view hintKey() {
  const bool pad = ControllerInput::HaveUIInputFromJoystick();
  if (Player::IsInBase()) return pad ? "tSettingsHideUIInfoBase_Pad" : "tSettingsHideUIInfoBase";
  return pad ? "tSettingsHideUIInfoMission_Pad" : "tSettingsHideUIInfoMission";
}

}  // namespace

bool HiddenUIWindow::IsVisible() {
  const HiddenUIWindow* w = instance.get();
  return w && w->object().activeInHierarchy();
}

void HiddenUIWindow::awake() {
  if (!instance) instance = this;
}

void HiddenUIWindow::onDestroy() {
  if (instance.get() == this) instance.reset();
}

void HiddenUIWindow::onEnable() {
  // Each showing starts without a previous tap, so the first tap of a new showing never counts as
  // the second half of a double tap that closed the previous one.
  clickTime = kNoTap;
  if (eng::SceneObject* box = infoBox.get()) {
    box->setActive(true);
    hideInfoTime = now() + kInfoShowTime;
  }
  if (eng::TextMesh* text = infoText.get()) {
    text->setText(Trl::Get(hintKey()));
    eng::sendMessage(text->object(), mui_msg::TextChanged);
  }
  showAll(hideWindows, false);
}

void HiddenUIWindow::onDisable() {
  // Removed with its scene: the windows go with it and must not be woken up on the way out.
  if (!object().isBeingDestroyed()) showAll(hideWindows, true);
  // The time scale outlives the scene, so a pause the overlay made never carries over.
  if (eng::Time::timeScale() == 0) PauseManager::SetTimeScale(1);
}

void HiddenUIWindow::update() {
  if (hideInfoTime > 0 && now() > hideInfoTime) {
    hideInfoTime = 0;
    if (eng::SceneObject* box = infoBox.get()) box->setActive(false);
  }
}

void HiddenUIWindow::OnClickCollider() {
  const float t = now();
  if (t - clickTime < kDoubleTapTime) {
    object().setActive(false);
    return;
  }
  clickTime = t;
  if (Mission::on) PauseManager::SetTimeScale(eng::Time::timeScale() != 0 ? 0.0f : 1.0f);
}

void HiddenUIWindow::OnClickHideInfoBox() {
  // A tap in the first tenth of a second of the run still needs a time above 0, which means "none".
  hideInfoTime = std::max(now() - 0.1f, std::numeric_limits<float>::min());
}
