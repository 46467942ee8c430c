// The planes list of the flight screen: one tag per plane of the player's roster (the flown plane
// and the wingmen flown by computer pilots) with its name, picture, damage bar, a status or
// ammunition line and a row of order buttons, and below the tags the call-bombers token while
// the career holds one.
//
// `PlanesList` builds the tags from a hidden template in the scene. It is built once ten frames
// after creation and again every time its panel is shown. The list sits on a shown object of
// its own: the planes-list buttons (and through them the planes-list action) send it "Click",
// which opens or closes the panel; a panel shown or hidden any other way is noticed in the next
// frame. A tag shows the state of the moment it was built or last pressed: the reload countdown
// does not tick by itself.
//
// `PlaneTag` is one tag. Its buttons send "PressButton" with a `WingmanOrder`; the scene decides
// which button carries which order. In the flight screen: 0 to 3 the attack and reload orders,
// 4 the take-over, 5 closes the list (and is clicked after a take-over), 6 sends the wingman home
// and 7 is a mark shown on kamikaze planes only.
#pragma once

#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng
class AIPilot;
class PlaneBody;

// The index a tag's button hands to PlaneTag::PressButton.
enum class WingmanOrder : int {
  attackPlanes = 0,
  attackVehicles = 1,
  attackStructures = 2,
  reload = 3,
  takeControl = 4,
  flyHome = 5,
};

class PlaneTag : public eng::Component {
  ENG_COMPONENT(PlaneTag, eng::Component)
 public:
  // A plane this far from the world origin or farther is still on its way to the fight (m).
  static constexpr float kMissionDistance = 4000;
  // An order that is on, and one that is off.
  static constexpr eng::Color green{0.6f, 1, 0.6f, 1};
  static constexpr eng::Color grey{0.7f, 0.7f, 0.7f, 1};
  // The take-over button of the flown plane, and of every other plane.
  static constexpr eng::Color activeColor{0.933f, 0.843f, 0.702f, 0.847f};
  static constexpr eng::Color inactiveColor{1, 1, 1, 0.6f};
  // The selection frame sits this far in front of the take-over button it marks.
  static constexpr float kSelectorShiftZ = -0.2f;
  // Entries the button list needs; a missing entry counts as absent.
  static constexpr int kButtons = 8;

  // ---- set in the scene ----
  eng::Ref<eng::TextMesh> tn;        // plane name
  eng::Ref<eng::TextMesh> ts;        // status or ammunition line
  eng::Ref<eng::Renderer> hp;        // damage bar: its material's "_progress" is the damage 0..1
  eng::Ref<eng::Renderer> portrait;  // plane picture ("_MainTex")
  eng::Ref<eng::SceneObject> selector;
  std::vector<eng::Ref<eng::SceneObject>> buttons;

  // ---- run time ----
  eng::Ref<PlaneBody> planeBody;
  eng::Ref<AIPilot> aiPilot;
  bool isPlayer = false;  // the player flew this plane when the tag was set up

  // "SetPlane": fills the tag for pb (none leaves an empty tag).
  void SetPlane(PlaneBody* pb);
  // An order from one of the tag's buttons (a WingmanOrder number); ignored for a tag without a
  // computer pilot or one the player could not take over now. The tag is refreshed afterwards.
  void PressButton(int i);
  // Status line and which buttons show, for the plane's state now.
  void UpdateColors();
  // One line per store: the 20 mm rounds whenever the plane has that gun, rockets, bombs and
  // torpedoes only while some are left.
  [[nodiscard]] std::string AmmoText() const;

 private:
  [[nodiscard]] eng::SceneObject* button(int i) const;
  void showButton(int i, bool show) const;
  void colorButton(int i, const eng::Color& c) const;
  void setStatus(const std::string& s) const;
};

class PlanesList : public eng::Component {
  ENG_COMPONENT(PlanesList, eng::Component)
 public:
  // Rows are this many interface units apart (times the interface scale).
  static constexpr float kRowStep = 2.2f;
  // Frames after creation until the first build, so that the roster has been filled.
  static constexpr int kStepsToBeReady = 10;

  // ---- set in the scene ----
  // The panel the planes-list buttons show and hide; the own object when not set.
  eng::Ref<eng::SceneObject> panel;
  eng::Ref<eng::SceneObject> planeTag;  // the tag template, kept hidden
  eng::Ref<eng::SceneObject> bomberToken;
  eng::Ref<eng::TextMesh> bomberTokenName;
  eng::Ref<eng::Renderer> bomberTokenIcon;
  eng::Ref<eng::SceneObject> bomberTokenUseButton;

  // ---- run time ----
  std::vector<eng::Ref<eng::SceneObject>> buttons;  // the tags made from the template
  bool haveBomberToken = false;
  bool ready = false;
  int stepsToBeReady = kStepsToBeReady;

  // Makes the tags again for the roster as it is now (nothing until ready).
  void BuildButtons();
  // Calls the bomber squadron with the career's token: once per mission.
  void OnUseBomberToken();
  // The panel was shown: the wingmen report and the list is built again.
  void OnShown();
  // "Click": opens the panel when it is hidden, closes it when it shows.
  void Click();
  // Hides the panel (the tags' close button).
  void Close();

  void awake() override;
  void update() override;

 private:
  [[nodiscard]] eng::SceneObject* panelObject();
  void writeTokenLabel() const;
  eng::Task announceBombingRun();
  bool panelShown_ = false;
};
