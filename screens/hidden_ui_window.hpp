// HiddenUIWindow: the hide-interface overlay of the base and the mission screen.
//
// While the overlay is shown, every object of `hideWindows` is hidden and a hint box says how
// to bring the interface back; the hint hides by itself after 3 s of real time or in the next
// frame after a tap on it. A tap on the full-screen area (OnClickCollider) pauses or resumes a
// running mission; a second tap within 0.6 s closes the overlay. Closing it shows the windows
// again and resumes a paused game. All its timing runs on unscaled time, so it keeps working
// while the game is paused.
//
// The first overlay created is `instance` until it is removed; the flight controls ask
// IsVisible() to keep the pointer shown and to leave the pause notice to the overlay.
#pragma once

#include <vector>

#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class TextMesh;
}

class HiddenUIWindow : public eng::Component {
  ENG_COMPONENT(HiddenUIWindow, eng::Component)
 public:
  static constexpr float kInfoShowTime = 3.0f;   // seconds the hint box stays up by itself
  static constexpr float kDoubleTapTime = 0.6f;  // two taps closer than this close the overlay
  static constexpr float kNoTap = -1000.0f;      // clickTime before the first tap of a showing

  eng::Ref<eng::SceneObject> infoBox;                   // the hint box (optional)
  eng::Ref<eng::TextMesh> infoText;                     // the hint's text (optional)
  std::vector<eng::Ref<eng::SceneObject>> hideWindows;  // hidden while shown; entries may be missing
  float hideInfoTime = 0;                               // unscaled time the hint box hides at; 0 = none
  float clickTime = kNoTap;                             // unscaled time of the last tap

  static inline eng::Ref<HiddenUIWindow> instance;

  // True when an overlay exists and its object is shown.
  [[nodiscard]] static bool IsVisible();

  // The full-screen tap area: a double tap closes, a single tap pauses or resumes a mission.
  void OnClickCollider();
  // The hint box: it hides in the next frame.
  void OnClickHideInfoBox();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;
  void onDestroy() override;

  // Back to the program-start state (tests).
  static void resetStatics() { instance.reset(); }
};
