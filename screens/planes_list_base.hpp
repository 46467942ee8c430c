// The plane grid of the hangar window: one tag per plane of the current nation's shop list, the
// planes the career owns and the planes it may buy, three tags a row.
//
// `PlanesListBase` copies its hidden template tag once per plane. It is built ten frames after
// creation (the hangar fills the shop list in its start-up task) and again every time the grid
// is shown. A slot of the shop list without a template or without a data sheet is left out
// without leaving a gap.
//
// `PlaneTagBase` is one tag: the short name, the picture, the gold price of a plane for sale or
// the state of an owned plane (with the icon of a 2 x 2 atlas). Clicking it shows an owned plane
// in the hangar, or opens the plane shop at a plane for sale; the click then goes up the tree to
// the window content that closes the grid.
#pragma once

#include <string>
#include <vector>

#include "core/player_plane.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Renderer;
class Template;
class TextMesh;
}  // namespace eng
class PlaneBody;

class PlaneTagBase : public eng::Component {
  ENG_COMPONENT(PlaneTagBase, eng::Component)
 public:
  // Portrait tint of an owned plane and of a plane for sale.
  static constexpr eng::Color kOwnedTint{238.0f / 255, 215.0f / 255, 179.0f / 255, 216.0f / 255};
  static constexpr eng::Color kShopTint{1, 1, 1, 0.6f};
  // Name colour of a plane for sale.
  static constexpr eng::Color kShopNameColor{0.8f, 0.8f, 0.8f, 0.8f};
  // State text colour of an owned plane with an empty seat.
  static constexpr eng::Color kNoPilotsColor{1, 0.9f, 0.5f, 1};
  // State colours and state-icon offsets in the atlas, by ePlaneState.
  static constexpr eng::Color kStateColor[3] = {{1, 1, 1, 0.5f}, {1, 1, 1, 1}, {1, 0.7f, 0.7f, 1}};
  static constexpr eng::Vec2 kStateIcon[3] = {{0, 0.5f}, {0.5f, 0.5f}, {0, 0}};
  static constexpr eng::Vec2 kNoPilotsIcon{0.5f, 0};

  // ---- set in the scene ----
  eng::Ref<eng::TextMesh> tn;          // plane name
  eng::Ref<eng::TextMesh> tp;          // price of a plane for sale
  eng::Ref<eng::TextMesh> ts;          // state of an owned plane
  eng::Ref<eng::Renderer> portrait;    // the plane's picture ("_MainTex")
  eng::Ref<eng::Renderer> planeState;  // state icon: one quarter of the atlas by texture offset

  // ---- run time ----
  // The template of this tag; the shop list keeps it loaded while the tag lives.
  const eng::Template* planeTemplate = nullptr;
  PlayerPlanePtr playerPlane;  // the owned plane made from that template, or none

  // Fills the tag; pp is the owned plane or none.
  void SetPlane(PlayerPlanePtr pp, const eng::Template* pref);
  // The gold price shown on a tag: the shop price, halved while the merchant booster runs.
  [[nodiscard]] static int Price(const PlaneBody& pb);
  // Bound to the tag's button.
  void Click();

 private:
  [[nodiscard]] const PlaneBody* body() const;
};

class PlanesListBase : public eng::Component {
  ENG_COMPONENT(PlanesListBase, eng::Component)
 public:
  // Frames after creation until the first build.
  static constexpr int kStepsToBeReady = 10;
  // Tags are this far apart (times the interface scale); a row ends once the column offset
  // passes kRowEnd, which gives three tags a row.
  static constexpr float kColumnStep = 4.44f;
  static constexpr float kRowStep = 2.8f;
  static constexpr float kRowEnd = 9;

  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> planeTag;  // the tag template, kept hidden

  // ---- run time ----
  bool ready = false;
  int stepsToBeReady = kStepsToBeReady;
  // One slot per entry of the shop list; slots of planes left out stay empty.
  std::vector<eng::Ref<eng::SceneObject>> buttons;

  // Makes the tags again for the shop list as it is now (nothing until ready).
  void BuildButtons();

  void awake() override;
  void onEnable() override;
  void update() override;
};
