// Message: the one-line notice of a flight (out of ammunition, too high to drop a torpedo, how
// to start steering), shown on the in-flight interface and hidden after a given time.
//
// One notice sits in each flight scene and is reached through the static operations; each does
// nothing (IsVisible answers false) when the scene has none. Texts passed in are translated
// already. The background panel is fitted to the text after the frame's updates, so a text
// changed by several callers in one frame is measured once.
// In a night mission the text is a faint white, readable against the dark sky.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"

namespace eng {
class TextMesh;
}

class Message : public eng::Component {
  ENG_COMPONENT(Message, eng::Component)
 public:
  // Seconds a notice shown without a time stays (in practice: until hidden).
  static constexpr float kUntilHidden = 10000;

  eng::Ref<eng::TextMesh> text;    // the notice text
  eng::Ref<eng::SceneObject> bkg;  // the background panel
  // Run time: game time at which the notice hides itself, and whether the panel must be fitted.
  float time = 30000;
  bool updateBkg = false;

  static inline eng::Ref<Message> inst;

  // Shows t until hidden.
  static void Show(const std::string& t) { Show(t, kUntilHidden); }
  // Shows t for `delay` seconds of game time.
  static void Show(const std::string& t, float delay);
  static void Hide();
  // A notice exists and its text is shown.
  [[nodiscard]] static bool IsVisible();
  static void resetStatics() { inst = nullptr; }

  void awake() override;
  void lateUpdate() override;
  void onDestroy() override;

 private:
  void fitPanel();
};
