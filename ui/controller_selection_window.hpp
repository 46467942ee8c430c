// Gamepad navigation: every window of the interface can be worked with a gamepad instead of the
// pointer.
//
// `ControllerSelectionWindow` sits on the root of a window. While the interface is driven by the
// gamepad (ControllerInput::HaveUIInputFromJoystick, the JoystickUI mode) it keeps one selected
// control, draws a frame around it (a copy of "INPUT/Selection"), moves the selection the way the
// pad or stick is pushed, scrolls the selected control into view, moves a selected slider's knob,
// scrolls a list when nothing lies further that way, and sends the click when the click action is
// pressed. Of all enabled windows only the focus window (the one whose object has the smallest
// world z) moves, scrolls and clicks; the others keep showing their selection.
//
// `ControllerSelectable` gives a control its gamepad options: never selectable, blockers that
// cover it, parts left out of its bounds, a look of its own while selected, and an optional
// shortcut action that clicks it directly and shows its glyph beside it.
// `ControllerNextSelection` fixes a control's neighbours for the four directions.
//
// A control is any interface object carrying a ControllerSelectable, a press effect, a check
// box, a text field, a slider or an address button. Its bounds are the boxes of its drawn
// renderers in world units, texts a little larger, centred at z 0.
//
// All timing is on unscaled time, so a paused game can still be worked. Within a frame the
// direction, slider and scroll work and the controls' shortcut clicks run in the update pass,
// the window's click in the late pass: a shortcut pressed in the same frame as the click action
// wins, and the shared ControllerSelectable::lastActionClickTime lets only one gamepad click
// through per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/bounds.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "ui/controller_action_icon.hpp"
#include "ui/controller_input.hpp"

class MUI_Scroll;
class MUI_ClippedScroll;

class ControllerSelectionWindow : public eng::Component {
  ENG_COMPONENT(ControllerSelectionWindow, eng::Component)
 public:
  // A screen's own direction search: the control to select from `selected` going `dir`, or null
  // to leave the choice to the window.
  using NextControlFromDir = std::function<eng::SceneObject*(eng::SceneObject* selected, eng::Vec2 dir)>;

  static constexpr std::string_view kSelectionTemplate = "INPUT/Selection";
  // Growth of a text's box (half-size, times MUI_data::scale), of the frame around the
  // selection and of the box kept in view when scrolling to the selection.
  static constexpr float extendTextX = 0.08f;
  static constexpr float extendTextY = 0.05f;
  static constexpr float extendSelection = 0.05f;
  static constexpr float extendEnsureVisible = 0.3f;
  // The stick moves the selection once past axisPressedMargin and again only after it has come
  // back below axisReleasedMargin.
  static constexpr float axisPressedMargin = 0.7f;
  static constexpr float axisReleasedMargin = 0.2f;
  static constexpr float sliderSpeed = 0.75f;    // slider value per second of hold
  static constexpr float scrollerSpeed = 10.0f;  // scroll units per second of full push
  // For the base camera: degrees per second of stick, and zoom speed.
  static constexpr float cameraSpeedX = 90.0f;
  static constexpr float cameraSpeedY = 90.0f;
  static constexpr float cameraSpeedZoom = 2.0f;
  // Added to a candidate's score once for each scroll area of the selection that does not hold
  // it, so the selection leaves a list only when nothing inside it lies that way.
  static constexpr float selectNextOutsideScrollPenalty = 1000000.0f;

  // ---- settings (content) ----
  eng::Ref<eng::SceneObject> defaultFirstSelected;  // selected first when selectable
  int selectNextAngleMargin = 60;                   // largest angle, degrees, between a move and a candidate
  int selectNextPriorDistanceMul = 20;              // weight of the gap in a candidate's score
  bool selectDirOnlyRightAngles = false;            // snap every move to its dominant axis
  // Driven when neither the selection nor the window lies inside a scroll area.
  eng::Ref<MUI_ClippedScroll> scrollClippedScroll;
  ControllerInput::eAction uiClickAction = ControllerInput::eAction::UI_Action_OK;
  bool showActionIconOnSelection = false;  // the glyph of uiClickAction beside the selection

  // ---- run-time state ----
  bool haveJoystickUI = false;                          // the JoystickUI state this window last saw
  std::vector<eng::Ref<eng::SceneObject>> selControls;  // selectable controls of the last walk
  eng::Ref<eng::SceneObject> selectionFrame;            // this window's copy of kSelectionTemplate
  eng::Ref<eng::SceneObject> selectionActionIcon;       // glyph icon beside the selection
  eng::Ref<eng::SceneObject> selected;
  bool selectionVectorPressed = false;              // the stick is past the press margin, waiting for release
  bool afterSelectedFirstControl = false;           // a first control was selected since enabling
  eng::Ref<eng::SceneObject> oneTimeFirstSelected;  // selected first once, then cleared
  // The scroll area being driven by a held direction (at most one of them), the direction that
  // started it (one component zero) and whether the stick (true) or a button started it.
  eng::Ref<MUI_Scroll> scrollingScroller;
  eng::Ref<MUI_ClippedScroll> scrollingClippedScroll;
  eng::Vec2 scrollingDir{};
  bool scrollingInputType = false;
  NextControlFromDir callbackNextControlFromDir;  // asked first by the direction search

  // ---- shared state ----
  // No window sends its click in the frame with this number.
  static inline std::int64_t ignoreActionClickInThisFrame = 0;
  // The enabled windows, in the order they were enabled.
  static inline std::vector<eng::Ref<ControllerSelectionWindow>> activeWindows;

  // ---- static queries ----
  // The enabled window with the smallest world z (the first enabled on equal z), or null.
  [[nodiscard]] static ControllerSelectionWindow* GetFocusWindow();
  [[nodiscard]] bool IsFocusWindow() const { return GetFocusWindow() == this; }
  // The object is active itself, not switched off by its options or a blocker, drawn (or
  // allowed to be undrawn), pressable (or clipped out of a scroll area's view) and carries a
  // control component. Inactive ancestors are not looked at here: the walk skips them.
  [[nodiscard]] static bool IsSelectableObject(const eng::SceneObject* go);
  // The control's interface bounds; with forEnsureVisible including the objects its options add
  // for scrolling it into view. The centre's z is 0.
  [[nodiscard]] static eng::Bounds GetBounds(const eng::SceneObject& go, bool forEnsureVisible);
  // No window sends its click for the rest of this frame.
  static void IgnoreActionClickInThisFrame();
  // Back to the program-start state (tests).
  static void ResetStatics();

  // ---- selection ----
  // Selects `go` (null clears) with frame, icon and scrolling into view; nothing is checked but
  // the mode.
  void SetSelection(eng::SceneObject* go);
  // The checked form for screens: ignored outside JoystickUI mode, and for an object that is
  // not selectable or lies outside this window.
  void SelectObject(eng::SceneObject* go);
  // Selects the first control when nothing is selected, or always with `force`.
  void SelectFirstControl(bool force);
  // oneTimeFirstSelected (cleared when taken), else defaultFirstSelected, else the control
  // standing highest; null when there is none.
  [[nodiscard]] eng::SceneObject* GetFirstSelectControl();
  // Moves the selection the way `dir` points (the first control when nothing is selected).
  void SelectNextObjectInDirection(eng::Vec2 dir);
  // The control to go to from the selection along `dir`, or null.
  [[nodiscard]] eng::SceneObject* GetNextControlFromDir(eng::Vec2 dir);
  // Selects the control farthest from the selection.
  void SelectFurthermostControl();
  // A screen rebuilt the window's contents: a selection that is gone is replaced.
  void OnChangedContents();
  // Walks the window again and returns the selectable controls in walk order.
  const std::vector<eng::Ref<eng::SceneObject>>& GetSelectableControls();

  // ---- plain accessors ----
  [[nodiscard]] eng::SceneObject* GetSelectedObject() const { return selected.get(); }
  void SetDefaultFirstSelected(eng::SceneObject* go) { defaultFirstSelected = go; }
  void OneTimeChangeDefaultFirstSelected(eng::SceneObject* go) { oneTimeFirstSelected = go; }
  void OneTimeChangeCurrentAsDefaultFirstSelected() { oneTimeFirstSelected = selected; }
  void SetUIClickAction(ControllerInput::eAction action) { uiClickAction = action; }
  void SetShowActionIconOnSelection(bool show) { showActionIconOnSelection = show; }
  void SetCallbackNextControlFromDir(NextControlFromDir callback) { callbackNextControlFromDir = std::move(callback); }

  // ---- steps (public for tests and benchmarks) ----
  // A selection that is no longer selectable (or a frame left showing without one) gives way to
  // the first control.
  void UpdateSelectedValid();
  // The window's click, run by the late pass.
  void StepClick();

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;
  void lateUpdate() override;

 private:
  [[nodiscard]] bool inWindow(const eng::SceneObject& go) const;
  void hideSelectionDecor();
  void placeFrame(eng::SceneObject& go, const eng::Bounds& b);
  void dropScrolling();
  // One frame of scrolling mode; false when it ended.
  bool stepScrolling();
  // Starts scrolling mode for a push along d that found no control; false when nothing scrolls.
  bool startScrolling(eng::Vec2 d, bool stick);
  void stepSlider(eng::Vec2& d);
  eng::Task firstSelectionTask();

  bool hadSelection_ = false;  // `selected` was set: a Ref that reads none now means it was destroyed
};

// The gamepad options of one control.
class ControllerSelectable : public eng::Component {
  ENG_COMPONENT(ControllerSelectable, eng::Component)
 public:
  using IconCreated = std::function<void(eng::SceneObject& icon)>;

  // ---- settings (content) ----
  bool disableSelection = false;                                     // never selectable
  ControllerInput::eAction action = ControllerInput::eAction::none;  // shortcut; none = no shortcut
  bool showActionIcon = true;                                        // show the shortcut's glyph
  eIconLocation iconLocation = eIconLocation::Default;               // Default: ControllerActionIcon::defIconLocation
  eng::Ref<eng::SceneObject> customSelection;                        // shown instead of the frame while selected
  // Parts left out of the bounds, each with everything below it (a combo box's list, say).
  std::vector<eng::Ref<eng::SceneObject>> excludeSubobjectsFromBounds;
  // Their own renderers are added to the box kept in view when the control is scrolled to.
  std::vector<eng::Ref<eng::SceneObject>> includeObjectsInVisibilityBounds;
  // While one of these is shown with an enabled collider (an overlay covers the control), the
  // control can be neither selected nor clicked by its shortcut.
  std::vector<eng::Ref<eng::SceneObject>> disableSelectionIfColliderVisible;
  bool enabledIfRendererDisabled = false;  // stays selectable while its own renderer is off

  // ---- run-time state ----
  eng::Ref<ControllerSelectionWindow> parentWindow;  // nearest window on this object or above
  eng::Ref<eng::SceneObject> iconSubobject;          // the shortcut's glyph icon
  int delayedUpdateIcon = 0;                         // frames left before the icon refresh
  bool haveJoystickUI = false;                       // the mode at the last icon refresh

  // Unscaled time of the last gamepad click (window or shortcut), shared by all.
  static inline float lastActionClickTime = 0;

  // The glyph icon of `action` beside `onObject` (see ControllerActionIcon::CreateActionIcon).
  static eng::SceneObject* CreateActionIcon(eng::SceneObject& onObject, ControllerInput::eAction action,
                                            eIconLocation iconLocation, eng::SceneObject* currIcon,
                                            bool checkIsOnScreen, float addCornerOffset) {
    return ControllerActionIcon::CreateActionIcon(onObject, action, iconLocation, currIcon, checkIsOnScreen,
                                                  addCornerOffset);
  }
  static void ResetStatics() { lastActionClickTime = 0; }

  // The shortcut: clicks the control when its action was pressed this frame.
  void StepClick();
  [[nodiscard]] bool IsDisabledIfColliderVisible() const;
  // Shows, moves or removes the shortcut's icon for the current mode.
  void UpdateActionIcon();
  void DestroyActionIcon();
  void UpdateParentWindow();
  [[nodiscard]] eng::SceneObject* GetIconSubobject() const { return iconSubobject.get(); }
  void SetEnabledIfRendererDisabled(bool e) { enabledIfRendererDisabled = e; }
  [[nodiscard]] bool IsEnabledIfRendererDisabled() const { return enabledIfRendererDisabled; }
  // Told every glyph icon this control creates or refreshes; returns the id for unsubscribing.
  int SubscribeActionIconCreated(IconCreated callback);
  void UnsubscribeActionIconCreated(int id);

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;

 private:
  std::vector<std::pair<int, IconCreated>> iconCreated_;
  int nextSubscription_ = 0;
};

// Fixed neighbours of a control; a control may carry several, asked in component order.
class ControllerNextSelection : public eng::Component {
  ENG_COMPONENT(ControllerNextSelection, eng::Component)
 public:
  eng::Ref<eng::SceneObject> left;
  eng::Ref<eng::SceneObject> right;
  eng::Ref<eng::SceneObject> top;
  eng::Ref<eng::SceneObject> bottom;

  // The neighbour for the dominant axis of `dir`; may be null.
  [[nodiscard]] eng::SceneObject* NeighbourFor(eng::Vec2 dir) const;
};
