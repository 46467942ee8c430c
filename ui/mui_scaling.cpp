#include "ui/mui_scaling.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_clipped_scroll.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_screen.hpp"
#include "ui/mui_util.hpp"

// ---- MUI_setup_Scaler ------------------------------------------------------------------------

const std::vector<TestResolutionConfig> MUI_setup_Scaler::testResolutions = {
    {2560, 1440, 577, false, "Screen_Android_Phone_16_9_2560_x_1440"},
    {1920, 1200, 323, false, "Screen_Android_Tablet_16_10_1920_x_1200"},
    {2560, 1600, 300, false, "Screen_Android_Tablet_16_10_2560_x_1600"},
    {2208, 1242, 401, false, "Screen_iPhone_16_9_2208_x_1242"},
    {2688, 1242, 458, false, "Screen_iPhoneX_wide_2688_x_1242"},
    {2732, 2048, 264, false, "Screen_iPad_4_3_2732_x_2048"},
    {1920, 1080, 0, true, "Screen_PC_16_9_1920_x_1080"},
    {3840, 2160, 0, true, "Screen_PC_16_9_3840_x_2160"},
    {2560, 1600, 0, true, "Screen_Mac_16_10_2560_x_1600"},
};

namespace {
// Phones and tablets size the interface by the physical screen height; the editor does so
// only while it simulates a device.
bool usesMobileFormula() {
  if (Platform::editor()) return Platform::isDeviceSimulator;
  return Platform::android() || Platform::iOS();
}
}  // namespace

void MUI_setup_Scaler::UpdateScale() {
  eng::Transform& root = transform();
  if (myScale == eng::Vec3::zero()) myScale = root.localScale();
  root.setLocalScale(myScale);
  MUI_data::scale = 1;

  const int h = MUI_Screen::height();
  const int w = MUI_Screen::width();
  const float dpi = MUI_Screen::dpi();
  const float H = static_cast<float>(h);
  float a = 0;  // millimetres, or the computer formula's equivalent
  float b = 1;  // portrait factor
  if (usesMobileFormula()) {
    // A device that reports no density (0) has an unbounded height in millimetres, which the
    // clamp makes the largest size. Written out rather than divided, so that a screen without a
    // height (0 / 0) or a density that is not a number cannot carry a NaN past the clamp.
    const bool noDensity = dpi == 0 || std::isnan(dpi);
    const float mm = noDensity ? std::numeric_limits<float>::infinity() : H * 25.4f / dpi;
    a = std::clamp(mm, 40.0f, 150.0f);
    b = h < w ? 1.0f : 0.75f;
  } else {
    a = H * 90.0f / 480.0f;
    if (h > 1500)
      a *= 0.5f;
    else if (h > 1080)
      a *= 0.7f;
    else if (h > 950)
      a *= 0.8f;
  }
  oldH = h;
  oldW = w;
  if (a >= maxScreenHeightInMM) {
    MUI_data::scale = maxScreenHeightInMM / a;
    root.setLocalScale(myScale * MUI_data::scale);
  }
  if (b != 1.0f) {
    MUI_data::scale *= b;
    root.setLocalScale(root.localScale() * b);
  }
}

void MUI_setup_Scaler::awake() {
  if (myScale == eng::Vec3::zero()) myScale = transform().localScale();
  if (updateOnAwake) UpdateScale();
}

void MUI_setup_Scaler::start() {
  MUI_ClippedScroll::UpdateMaterialsForObjectsWithoutClippedScroll(object());
  if (!updateOnAwake) UpdateScale();
}

void MUI_setup_Scaler::update() {
  if (MUI_Screen::height() != oldH || MUI_Screen::width() != oldW) UpdateScale();
}

ENG_REFLECT(MUI_setup_Scaler) {
  t.field("updateOnAwake", &MUI_setup_Scaler::updateOnAwake);
  // Kept in copies, so a copy of a scaled interface starts from the authored scale.
  t.field("myScale", &MUI_setup_Scaler::myScale);
}

// ---- MUI_setup_Anchor ------------------------------------------------------------------------

namespace {
float aspectFactor() {
  const int h = MUI_Screen::height();
  return h > 0 ? static_cast<float>(MUI_Screen::width()) * 0.75f / static_cast<float>(h) : 1.0f;
}
bool sameRect(const eng::Rect& a, const eng::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
}  // namespace

void MUI_setup_Anchor::awake() {
  if (hideOnStart) {
    if (auto* r = getComponent<eng::Renderer>()) r->setEnabled(false);
    if (auto* s = getComponent<eng::SphereCollider>()) eng::destroy(s);
  }
  anchorX = 0;
  if (const eng::Camera* cam = object().getComponentInParent<eng::Camera>()) {
    const float dx = transform().position().x - cam->transform().position().x;
    const float s = cam->orthographicSize;
    // Standing on a side edge of the 4:3 layout: half its width (s / 0.75) from the centre.
    if (std::fabs(std::fabs(dx) - s / 0.75f) < 0.05f * s) anchorX = dx < 0 ? -1 : 1;
  }
  localPos = transform().localPosition();
  currRatio = aspectFactor();
  currSafeArea = MUI_Screen::safeArea();
  UpdatePos(false);
}

void MUI_setup_Anchor::UpdatePos(bool fromChanged) {
  float x = localPos.x;
  const float halfW = static_cast<float>(MUI_Screen::width()) / 2.0f;
  if (halfW > 0) {
    if (anchorX < 0 && currSafeArea.xMin() > 0)
      x *= 1.0f - currSafeArea.xMin() / halfW;
    else if (anchorX > 0 && currSafeArea.xMax() < static_cast<float>(MUI_Screen::width()))
      x *= currSafeArea.xMax() / halfW - 1.0f;
  }
  transform().setLocalPosition({x * currRatio, localPos.y, localPos.z});
  if (fromChanged) eng::broadcastMessage(object(), mui_msg::ContentsChanged.name);
}

void MUI_setup_Anchor::update() {
  if (++counter < kPollFrames) return;
  counter = 0;
  const float ratio = aspectFactor();
  const eng::Rect safe = MUI_Screen::safeArea();
  if (ratio != currRatio || !sameRect(safe, currSafeArea)) {
    // Seen a change: wait one more poll, so the object moves once the screen has settled.
    currRatio = ratio;
    currSafeArea = safe;
    delayUpdatePos = 1;
  } else if (delayUpdatePos > 0) {
    if (delayUpdatePos-- == 1) UpdatePos(true);
  }
}

std::string MUI_setup_Anchor::FullObjectPath(const eng::SceneObject& go) {
  // Gathered from the object up, then joined from the root down.
  std::vector<const std::string*> names{&go.name()};
  for (const eng::Transform* t = go.transform().parent(); t; t = t->parent()) names.push_back(&t->object().name());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (it != names.rbegin()) path += '/';
    path += **it;
  }
  return path;
}

ENG_REFLECT(MUI_setup_Anchor) { t.field("hideOnStart", &MUI_setup_Anchor::hideOnStart); }

// ---- MUI_zoom --------------------------------------------------------------------------------

void MUI_zoom::awake() {
  if (hideOnStart)
    if (auto* r = getComponent<eng::Renderer>()) r->setEnabled(false);
  scroll = mui::componentByName(object(), "MUI_Scroll");
}

void MUI_zoom::start() {
  if (mid != 1.0f) ApplyScale(std::clamp(mid, min, max));
}

void MUI_zoom::update() {
  if (!MUI_Input::zoom) return;
  ApplyScale(std::clamp(transform().localScale().x + MUI_Input::zoomVal * speed * 0.1f, min, max));
}

void MUI_zoom::ApplyScale(float s) {
  // Scaled about the parent's origin: the position scales with the object.
  eng::Transform& t = transform();
  const float current = t.localScale().x;
  eng::Vec3 p = t.localPosition();
  if (current != 0) p /= current;
  t.setLocalPosition(p * s);
  t.setLocalScale({s, s, s});
  if (eng::Component* sc = scroll.get()) mui::callOperation(*sc, "UpdateZoom");
}

ENG_REFLECT(MUI_zoom) {
  t.field("hideOnStart", &MUI_zoom::hideOnStart);
  t.field("min", &MUI_zoom::min);
  t.field("max", &MUI_zoom::max);
  t.field("mid", &MUI_zoom::mid);
  t.field("speed", &MUI_zoom::speed);
}

// ---- MUI_AutoRotation1 -----------------------------------------------------------------------

MUI_DeviceOrientation MUI_AutoRotation1::DeviceOrientation() {
  if (!eng::RawInput::accelerometerAvailable()) return MUI_DeviceOrientation::Unknown;
  const eng::Vec3 g = eng::RawInput::acceleration();
  const float ax = std::fabs(g.x), ay = std::fabs(g.y), az = std::fabs(g.z);
  const float m = std::max({ax, ay, az});
  if (!(m > 0.5f)) return MUI_DeviceOrientation::Unknown;  // free fall or a shaking hand
  if (az == m) return g.z < 0 ? MUI_DeviceOrientation::FaceUp : MUI_DeviceOrientation::FaceDown;
  if (ay == m) return g.y < 0 ? MUI_DeviceOrientation::Portrait : MUI_DeviceOrientation::PortraitUpsideDown;
  return g.x < 0 ? MUI_DeviceOrientation::LandscapeLeft : MUI_DeviceOrientation::LandscapeRight;
}

void MUI_AutoRotation1::AdjustOrientation() {
  orientation = DeviceOrientation();
  bool allowed = false;
  bool wantLandscape = false;
  switch (orientation) {
    case MUI_DeviceOrientation::Portrait: allowed = portrait; break;
    case MUI_DeviceOrientation::PortraitUpsideDown: allowed = portraitUpsideDown; break;
    case MUI_DeviceOrientation::LandscapeLeft:
      allowed = landscapeLeft;
      wantLandscape = true;
      break;
    case MUI_DeviceOrientation::LandscapeRight:
      allowed = landscapeRight;
      wantLandscape = true;
      break;
    default: return;  // face up, face down and unknown change nothing
  }
  if (!allowed) return;
  // The engine's screen knows its orientation by its shape only, so turning it means giving it
  // the other shape; a screen already of the wanted shape stays as it is.
  const bool isLandscape = eng::Screen::orientation() == eng::ScreenOrientation::LandscapeLeft ||
                           eng::Screen::orientation() == eng::ScreenOrientation::LandscapeRight;
  if (isLandscape != wantLandscape)
    eng::Screen::setResolution(eng::Screen::height(), eng::Screen::width(), eng::Screen::fullScreen());
}

void MUI_AutoRotation1::awake() {
  if (instance && instance.get() != this) {
    eng::destroy(&object());
    return;
  }
  instance = this;
}

void MUI_AutoRotation1::start() {
  eng::log::error("autoRotation on object {}", MUI_setup_Anchor::FullObjectPath(object()));
  eng::World::current().keepAcrossLoads(transform().root().object());
  AdjustOrientation();
}

void MUI_AutoRotation1::update() {
  if (DeviceOrientation() != orientation) AdjustOrientation();
}

void MUI_AutoRotation1::onDestroy() {
  if (instance.get() == this) instance.reset();
}

ENG_REFLECT(MUI_AutoRotation1) {
  t.field("landscapeRight", &MUI_AutoRotation1::landscapeRight);
  t.field("landscapeLeft", &MUI_AutoRotation1::landscapeLeft);
  t.field("portrait", &MUI_AutoRotation1::portrait);
  t.field("portraitUpsideDown", &MUI_AutoRotation1::portraitUpsideDown);
}
