// ColorSetup: the full-screen colour style of the current view, one for the whole game.
//
// Styles by number: 0 the hangar, 1 to 5 the five climates, 8 the message box, 9 night (6 and 7
// are loaded but nobody picks them). Screens pick a style when they open; the style stays until
// another screen picks one, across scene loads.
//
// How the picture is tinted: each scene's camera set-up holds one ColorSetup component. Its
// world camera (`cam`, and `cam2` when set) draws into a style texture instead of the screen,
// and a screen-filling quad under the interface camera shows that texture through the style
// material "COLOR_STYLE/COLOR_STYLE_<n>" of the current style. The interface camera draws the
// quad first (its material sits in an early queue) and the interface over it, so the buttons
// and texts stay sharp whatever the style texture's size. The style's "_gain" drops a little
// while the viewer looks toward the sun.
//
// On dense screens (above 300 dots per inch with an interface taller than 768 pixels) the world
// is drawn at reduced size, down to half, and the quad's bilinear filter scales it back up.
// The texture is rebuilt only when the screen size or the testing helper's switch changes.
// While the testing helper switches the pass off, the world camera draws straight to the screen
// and clears it as its scene set it up, and the quad is hidden.
//
// UI_Transparency: sets the interface images' global "_buttonAlpha" to 0.8 when it becomes
// active (the scenes that want see-through buttons carry it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
class Renderer;
class RenderTexture;
}  // namespace eng

class ColorSetup : public eng::Component {
  ENG_COMPONENT(ColorSetup, eng::Component)
 public:
  static constexpr int kHangar = 0;
  static constexpr int kFirstClimate = 1;
  static constexpr int kLastClimate = 5;
  static constexpr int kMessageBox = 8;
  static constexpr int kNight = 9;
  static constexpr int kStyles = 10;  // numbers 0 to kStyles - 1

  static constexpr float kFullGain = 3.0f;       // "_gain" looking away from the sun
  static constexpr float kSunGainDrop = 0.6f;    // taken off at d = -1 (looking into the sun)
  static constexpr int kDenseUiHeight = 768;     // interfaces up to this height draw at full size
  static constexpr float kDenseDpi = 300.0f;     // above this density the world is drawn smaller
  static constexpr float kMinResolution = 0.5f;  // the smallest fraction of the screen size

  // What the style texture was made for; the texture is rebuilt when this changes. The three
  // values are compared themselves: a sum of weighted sizes would call different screens equal.
  struct Settings {
    bool enabled = false;
    int width = 0;
    int height = 0;
    friend bool operator==(const Settings&, const Settings&) = default;
  };

  // ---- content fields ----
  eng::Ref<eng::SceneObject> quad;  // the screen-filling quad that shows the style
  eng::Ref<eng::Camera> cam;        // the world camera that draws into the style texture
  eng::Ref<eng::Camera> cam2;       // optional: a second camera drawing into the same texture
  eng::Ref<eng::Renderer> quadr;    // the quad's renderer, taken from `quad` on creation

  // ---- state ----
  float resolution = -1;  // fraction of the screen size the texture has (0.5 to 1), -1 before
  Settings currentSettings;

  // ---- process-wide ----
  static inline eng::Ref<ColorSetup> instance;  // the active colour-style component
  // Switches to style i and shows it on the active quad. A number outside 0 to 9 is refused
  // with a warning and the style stays.
  static void Set(int i);
  // The style last set (the hangar style until a screen picks one).
  [[nodiscard]] static int GetStyle() { return style_; }
  // Loads the ten style materials; a missing one stays empty. Loading is tried again while not
  // one of them could be found (the content may not have been mounted yet).
  static void Init();
  // The style materials by number (empty before Init; entries may be null).
  [[nodiscard]] static const std::vector<std::shared_ptr<eng::Material>>& Materials() { return materials_; }
  // The style texture the world is drawn into, or null (pass off, or no set-up yet).
  [[nodiscard]] static const std::shared_ptr<eng::RenderTexture>& StyleTexture() { return renderTexture_; }
  // Rebuilds the style texture of the active set-up for the current screen and switch; true.
  static bool Change();
  // The colour style pass runs: false while the testing helper's dontUseColorSetup is set.
  [[nodiscard]] static bool IsEnabled();
  // "<width>x<height>" of the style texture; "" without an active set-up.
  [[nodiscard]] static std::string GetResolutionText();

  // ---- the sums behind the pass (pure, for the component and its tests) ----
  // The texture's fraction of the screen size for an interface `uiHeight` pixels tall on a
  // screen of `dpi` dots per inch (0: unknown).
  [[nodiscard]] static float ResolutionFor(int uiHeight, float dpi);
  // Whole-number pixels of `size` scaled by `fraction`, fractions cut off, at least 1.
  [[nodiscard]] static int Scaled(float fraction, int size);
  // "_gain" for a camera looking along `cameraForward` with the sun's disc facing `sunForward`
  // (both unit vectors; the disc faces along the light, so looking into the sun is dot -1).
  [[nodiscard]] static float SunGain(const eng::Vec3& sunForward, const eng::Vec3& cameraForward);
  // The settings of the screen as the interface sees it now.
  [[nodiscard]] static Settings CurrentScreenSettings();

  static void resetStatics();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 private:
  // Rebuilds this set-up's texture (Change on the active instance).
  void rebuild();
  // Gives the quad the current style's material (none when that entry is empty).
  void showStyle() const;

  // How the world camera clears when it draws to the screen itself (its content setting).
  eng::CameraClearFlags screenClear_ = eng::CameraClearFlags::SolidColor;
  bool screenClearTaken_ = false;

  static inline int style_ = kHangar;
  static inline std::vector<std::shared_ptr<eng::Material>> materials_;
  static inline std::shared_ptr<eng::RenderTexture> renderTexture_;
};

class UI_Transparency : public eng::Component {
  ENG_COMPONENT(UI_Transparency, eng::Component)
 public:
  static constexpr float kButtonAlpha = 0.8f;
  void onEnable() override;
};
