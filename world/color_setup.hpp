// ColorSetup: the full-screen colour style of the current view, one for the whole game.
//
// Styles by number: 0 the hangar, 1 to 5 the five climates, 8 the message box, 9 night (6 and 7
// are free). Screens pick a style when they open; the style stays until another screen picks
// one, across scene loads. The pass that tints the picture reads `GetStyle()`; it is off while
// the testing helper switches it off.
#pragma once

class ColorSetup {
 public:
  static constexpr int kHangar = 0;
  static constexpr int kFirstClimate = 1;
  static constexpr int kLastClimate = 5;
  static constexpr int kMessageBox = 8;
  static constexpr int kNight = 9;
  static constexpr int kStyles = 10;  // numbers 0 to kStyles - 1

  // Switches to style i. A number outside 0 to 9 is refused with a warning and the style stays.
  static void Set(int i);
  // The style last set (the hangar style until a screen picks one).
  [[nodiscard]] static int GetStyle() { return style_; }
  // The colour style pass runs: false while the testing helper's dontUseColorSetup is set.
  [[nodiscard]] static bool IsEnabled();

  static void resetStatics() { style_ = kHangar; }

 private:
  static inline int style_ = kHangar;
};
