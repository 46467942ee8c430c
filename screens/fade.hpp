// The full-screen fade that covers every scene change: a fade from black when a scene starts
// and a fade to black, with a new loading hint, before a scene is left.
//
// One fade sits on the interface camera object of a scene and is reached through the static
// operations. Pop-ups that appear on their own wait while IsFadingIn() is true, so nothing
// opens while a scene is still appearing. The hint chosen when a scene is left stays in the
// static `text`, so the next scene's fade-in shows the same hint until it has cleared.
//
// `HintText` shows the current hint on a text of its own (a loading panel, a help page).
#pragma once

#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng

class Fade : public eng::Component {
  ENG_COMPONENT(Fade, eng::Component)
 public:
  // Frames held at full black before a fade-in ramps.
  static constexpr int kBlackFramesBeforeFadeIn = 15;

  eng::Ref<eng::Renderer> screen;  // the full-screen quad; its object is shown only while visible
  // The hint text and its shadow, both optional; they fade with the screen.
  eng::Ref<eng::TextMesh> textM;
  eng::Ref<eng::TextMesh> textS;
  bool fadeInWhenCreated = true;
  eng::Color color{0.5f, 0.5f, 0.5f, 1.0f};  // its alpha is the current fade value

  // Run-time state.
  bool fade = false;      // a fade is running
  bool fadeIn = false;    // the running fade goes from black to clear
  double StartTime = -2;  // game time at which the current ramp began
  float duration = 1;     // ramp length in seconds
  int black = 0;          // frames still to hold at full black
  // The texts' own colours, taken when created; their alpha follows the fade.
  eng::Color textColor{1, 1, 1, 1};
  eng::Color textShadowColor{0, 0, 0, 1};

  static inline eng::Ref<Fade> instance;
  // The current loading hint, kept across scene loads.
  static inline std::string text;
  // Hint numbers the translation table has, collected once.
  static inline std::vector<int> hintsNums;
  // Hints that only make sense in the advanced mode; the basic mode skips them.
  static constexpr int advancedMode_hints[] = {3, 6, 8, 15, 20, 21, 23};

  // Fade to black over `time` seconds with a new hint.
  static void Out(float time);
  // Hold 15 frames at black, then clear over `time` seconds.
  static void In(float time);
  [[nodiscard]] static bool IsFadingOut();
  // True from the first black frame of a fade-in until its ramp ends.
  [[nodiscard]] static bool IsFadingIn();
  // The current opacity while the fade is visible, else 0.
  [[nodiscard]] static float GetVal();
  // Chooses a new hint into `text`: among the first finished-missions hints, skipping the
  // advanced-mode hints in the basic mode.
  static void ChangeHint();
  static void resetStatics();

  void awake() override;
  void update() override;

 private:
  void UpdateScreen();
  void SetShown(bool shown);
  // Puts the current hint into both texts.
  void ShowHint();
  bool shown_ = false;
};

class HintText : public eng::Component {
  ENG_COMPONENT(HintText, eng::Component)
 public:
  bool changeWhenShown = false;  // choose a new hint each time the text is shown again

  void awake() override;
  void onEnable() override;

 private:
  bool created_ = false;
};
