// ControllerShortcut: a button prompt of the in-flight interface. It sits on a text of the head-
// up display and shows which control triggers one action: the key text in that text mesh, or,
// when the control is a gamepad element with a glyph font, a glyph icon (a copy of
// "INPUT/GlyphText_Mission") in its place.
//
// A prompt shows only while the player's setting eCheck::showControlsHelpers is on and the
// flight controls say helpers may show (PlaneSteering::CanShowControlsHelpers: not while the
// player steers by touch or tilt). Each prompt belongs to one side layout (forSwitchedSide) and
// shows only while the in-flight controls are, or are not, switched to the other side
// (SwitchInterfaceSides::IsCheckSwitchSides).
//
// It refreshes one frame after it is enabled, when the flight controls' answer changes, shortly
// after a gamepad is attached or removed (a poll every half second, shared by all prompts), and
// when the controls switch sides. Other visibility rules of the head-up display (the dive-mode
// one) keep the last word: after this prompt shows a renderer it lets them hide it again, and
// they ask it (UpdateVisibleItem) before they show one of its items. All timers are unscaled.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/math/color.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/ref.hpp"
#include "engine/scene/reflect.hpp"
#include "ui/controller_input.hpp"

namespace eng {
class Collider;
class Renderer;
class Template;
class TextMesh;
}  // namespace eng

class ControllerShortcut : public eng::Component {
  ENG_COMPONENT(ControllerShortcut, eng::Component)
 public:
  static constexpr std::string_view kTemplate = "INPUT/GlyphText_Mission";

  // ---- set in the scene ----
  ControllerInput::eAction action = ControllerInput::eAction::none;
  bool forSwitchedSide = false;           // the prompt of the mirrored layout
  bool affectedByUiTransparency = false;  // the glyph's opacity follows eSlider::UItransparency

  // ---- run time ----
  eng::Ref<eng::TextMesh> tm;                 // the text mesh on this object; without one the prompt does nothing
  eng::Ref<eng::Renderer> r;                  // its renderer
  int delayedUpdate = 0;                      // frames left before the next refresh
  eng::Ref<eng::SceneObject> glyphSubobject;  // the glyph icon, made on first need
  bool canShowControlsHelpers = false;        // the flight controls' answer at the last refresh
  bool rendererEnabled = false;               // the prompt (text or glyph) is shown

  // ---- shared by every prompt ----
  static inline std::shared_ptr<eng::Template> iconTemplate;    // loaded on first use
  static inline eng::Color defaultColor = eng::Color::white();  // the template text's colour
  static inline float lastCheckAttachedJoystickTime = 0;        // unscaled; 0: poll not started
  static inline bool lastHaveJoystick = false;
  static inline std::int64_t lastHaveJoystickChangedFrame = 0;

  // Shows the key text or the glyph of `action`, or hides the prompt.
  void UpdateText();
  // Shows or hides `renderer` (the text's or the glyph's) and remembers it as the prompt's
  // state; when showing, the dive-mode rule on this object or its parent may hide it again.
  void SetEnabled(eng::Renderer* renderer, bool e);
  // The veto the other visibility rules ask before they show an item: a hidden prompt keeps
  // the item hidden.
  void UpdateVisibleItem(eng::Renderer* renderer);
  void UpdateVisibleItem(eng::Collider* collider);
  // The reflected form of both: a renderer or a collider.
  void UpdateVisibleItemOf(eng::Component* item);

  // Back to the program-start state of the shared fields (tests).
  static void resetStatics();

  void awake() override;
  void onEnable() override;
  void update() override;
  void onDestroy() override;

 private:
  // The glyph icon, made when missing; nullptr when the template cannot give one.
  eng::SceneObject* glyphIcon();
  void hideGlyph();
};
