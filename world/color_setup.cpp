/*
 * Draws the world into a shared texture and shows it on a quad through a style material,
 * rebuilding that chain when the screen settings change. onEnable makes a component the active one
 * and rebuilds; update then compares the settings and feeds the gain to the quad's material. Style
 * number, materials and texture are static and outlive a component, so Set works with none active
 * and the next rebuild with the pass on shows the choice. The camera's own clear flags must be
 * read before rebuild overwrites them.
 */
#include "world/color_setup.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/testing_helper.hpp"
#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/transform.hpp"
#include "flight/plane_camera.hpp"
#include "ui/mui_screen.hpp"
#include "world/weather.hpp"

ENG_REFLECT(ColorSetup) {
  t.field("quad", &ColorSetup::quad);
  t.field("cam", &ColorSetup::cam);
  t.field("cam2", &ColorSetup::cam2);
}
ENG_REFLECT(UI_Transparency) {}

namespace {

std::string stylePath(int n) { return "COLOR_STYLE/COLOR_STYLE_" + std::to_string(n); }

}  // namespace

void ColorSetup::Set(int i) {
  if (i < 0 || i >= kStyles) {
    eng::log::warn("ColorSetup - no colour style {}; keeping style {}", i, style_);
    return;
  }
  Init();
  style_ = i;
  if (ColorSetup* c = instance.get()) c->showStyle();
}

void ColorSetup::Init() {
  // One loaded entry is enough to stop further loading, so a partly found set is not completed
  // later. Even when nothing is found the list gets kStyles entries, which keeps indexing by
  // style_ in range.
  const bool anyLoaded = std::any_of(materials_.begin(), materials_.end(), [](const auto& m) { return m != nullptr; });
  if (anyLoaded) return;
  materials_.assign(kStyles, nullptr);
  eng::Resources& res = eng::Resources::current();
  for (int n = 0; n < kStyles; ++n) {
    const std::string path = stylePath(n);
    if (res.exists<eng::Material>(path)) materials_[static_cast<std::size_t>(n)] = res.load<eng::Material>(path);
  }
  // The same texture may already have been made for the scene before the materials came.
  if (renderTexture_) {
    for (const auto& m : materials_)
      if (m) m->setMainTexture(renderTexture_);
  }
}

bool ColorSetup::Change() {
  if (ColorSetup* c = instance.get()) {
    c->rebuild();
  } else {
    Init();
  }
  return true;
}

bool ColorSetup::IsEnabled() { return !TestingHelper::IsColorSetupOff(); }

std::string ColorSetup::GetResolutionText() {
  const ColorSetup* c = instance.get();
  if (!c) return {};
  int w = MUI_Screen::width();
  int h = MUI_Screen::height();
  if (c->resolution < 1) {
    w = Scaled(c->resolution, w);
    h = Scaled(c->resolution, h);
  }
  return std::to_string(w) + "x" + std::to_string(h);
}

float ColorSetup::ResolutionFor(int uiHeight, float dpi) {
  // A density the system does not know, or a nonsense one, keeps the full size.
  if (uiHeight <= kDenseUiHeight || !(dpi > 0) || !std::isfinite(dpi)) return 1;
  // At 400 dpi this gives 300 / 400 = 0.75; from 600 dpi up it stays at 0.5, and below 300 the
  // quotient exceeds 1 and is cut to full size.
  return std::clamp(kDenseDpi / dpi, kMinResolution, 1.0f);
}

int ColorSetup::Scaled(float fraction, int size) {
  // A NaN would pass through std::clamp, and converting it to int is undefined, so it is replaced
  // first. 0.75 of 1081 is 810.75 and becomes 810.
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 1.0f;
  // Both factors are at most what an int holds, so the product truncates back into range.
  const auto scaled = static_cast<int>(f * static_cast<float>(std::max(size, 0)));
  return std::max(scaled, 1);
}

float ColorSetup::SunGain(const eng::Vec3& sunForward, const eng::Vec3& cameraForward) {
  const float dot = eng::Vec3::dot(sunForward, cameraForward);
  if (!std::isfinite(dot)) return kFullGain;
  // Positive dots, with the sun behind the viewer, become 0 and keep the full gain. A dot of -0.5
  // gives 3 - 0.6 * 0.25 = 2.85, and -1 gives 2.4.
  const float d = std::clamp(dot, -1.0f, 0.0f);
  return kFullGain - kSunGainDrop * d * d;
}

ColorSetup::Settings ColorSetup::CurrentScreenSettings() {
  return {IsEnabled(), MUI_Screen::width(), MUI_Screen::height()};
}

void ColorSetup::resetStatics() {
  style_ = kHangar;
  instance = nullptr;
  materials_.clear();
  renderTexture_.reset();
}

void ColorSetup::awake() {
  if (eng::SceneObject* q = quad.get()) quadr = q->getComponent<eng::Renderer>();
  // Taken once only: rebuild sets this camera to SolidColor, so a second reading would lose the
  // scene's own setting.
  if (const eng::Camera* c = cam.get(); c && !screenClearTaken_) {
    screenClear_ = c->clearFlags;
    screenClearTaken_ = true;
  }
}

void ColorSetup::onEnable() {
  instance = this;
  resolution = -1;
  if (!quadr.get() || !screenClearTaken_) awake();
  if (eng::SceneObject* q = quad.get()) q->setActive(IsEnabled());
  rebuild();
}

void ColorSetup::onDisable() {
  // If another component was enabled before this one went inactive, it is already the instance and
  // must stay so.
  if (instance.get() == this) instance = nullptr;
}

void ColorSetup::update() {
  if (CurrentScreenSettings() != currentSettings) rebuild();

  const eng::Transform* view = PlaneCamera::t();
  const eng::SceneObject* sun = Weather::sun.get();
  eng::Renderer* r = quadr.get();
  if (!view || !sun || !r) return;
  if (const std::shared_ptr<eng::Material> m = r->sharedMaterial())
    m->setFloat("_gain", SunGain(sun->transform().forward(), view->forward()));
}

void ColorSetup::showStyle() const {
  eng::Renderer* r = quadr.get();
  if (!r || materials_.empty()) return;
  r->setSharedMaterial(materials_[static_cast<std::size_t>(style_)]);
}

void ColorSetup::rebuild() {
  Init();
  currentSettings = CurrentScreenSettings();
  const int w = currentSettings.width;
  const int h = currentSettings.height;
  resolution = ResolutionFor(h, MUI_Screen::dpi());

  // The old texture goes first: the materials and cameras that still point at it would keep
  // its GPU image alive next to the new one.
  if (renderTexture_) {
    // Only links to the old texture are cut; a different texture set meanwhile stays.
    for (const auto& m : materials_)
      if (m && m->mainTexture() == renderTexture_) m->setMainTexture(nullptr);
    for (eng::Camera* c : {cam.get(), cam2.get()})
      if (c && c->targetTexture == renderTexture_) c->targetTexture = nullptr;
    renderTexture_.reset();
  }

  eng::Camera* world = cam.get();
  eng::SceneObject* q = quad.get();
  // The loops above have already taken the old texture off cam2 and the materials, so the world
  // camera and the quad remain. A resolution of 1 makes GetResolutionText report the full screen
  // size.
  if (!currentSettings.enabled) {
    resolution = 1;
    // Nothing else clears the screen under the world, so the camera keeps the clearing its
    // scene gave it; clearing depth only would leave last frame's picture wherever no
    // geometry is drawn.
    if (world) {
      world->targetTexture = nullptr;
      world->clearFlags = screenClear_;
    }
    if (q) q->setActive(false);
    return;
  }

  renderTexture_ = std::make_shared<eng::RenderTexture>(Scaled(resolution, w), Scaled(resolution, h), true);
  renderTexture_->filter = eng::FilterMode::Bilinear;
  renderTexture_->wrap = eng::WrapMode::Clamp;
  for (const auto& m : materials_)
    if (m) m->setMainTexture(renderTexture_);
  if (world) {
    world->targetTexture = renderTexture_;
    world->clearFlags = eng::CameraClearFlags::SolidColor;
  } else {
    eng::log::warnOnce("ColorSetup.cam", "ColorSetup \"{}\": no world camera to draw into the style texture", name());
  }
  if (eng::Camera* second = cam2.get()) second->targetTexture = renderTexture_;
  if (q) {
    q->setActive(true);
    const float height = static_cast<float>(std::max(h, 1));
    eng::Transform& t = q->transform();
    // The quad is 10 units high and as wide as the screen's aspect asks: 1920 by 1080 gives 17.78
    // by 10. The full size is used because the texture's cut-off fractions could shift the ratio
    // slightly.
    t.setLocalScale({static_cast<float>(w) * 10.0f / height, 10.0f, t.localScale().z});
  }
  showStyle();
  // The gain stays on the shared material between set-ups, so an earlier sunward value is replaced
  // here; update writes a new one only while a plane camera and a sun exist.
  if (const auto& m = materials_[static_cast<std::size_t>(style_)]) m->setFloat("_gain", kFullGain);
}

void UI_Transparency::onEnable() { eng::Shader::setGlobalFloat("_buttonAlpha", kButtonAlpha); }
