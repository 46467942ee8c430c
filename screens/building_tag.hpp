// The structures window of the base: one BuildingTag per kind of structure with the owned count,
// the price of the next one, a fill bar of how full the kind is and the build button.
//
// A build pays, raises the structure, counts for the daily challenge, saves at once and shows
// the new building on the base. The basic-mode plane purchase and the tutorial raise a building
// without payment through `BasicMode_Build`. `StructuresMenu` and `ResourcesMenu` only mark their
// windows as open, for the tutorial that waits on them.
#pragma once

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class TextMesh;
class Renderer;
}  // namespace eng

class BuildingTag : public eng::Component {
  ENG_COMPONENT(BuildingTag, eng::Component)
 public:
  static constexpr int kDefaultPrice = 50;

  // ---- set in the scene ----
  // The kind shown. Named buildingType: a component's type() is its class record.
  eBuilding buildingType = eBuilding::hangar;
  eng::Ref<eng::TextMesh> tmN;       // count and name
  eng::Ref<eng::TextMesh> tmP;       // price
  eng::Ref<eng::SceneObject> btn;    // the build button; may be absent
  eng::Ref<eng::Renderer> progress;  // the fill bar; its material's "_progress"
  int price = kDefaultPrice;         // base price of the kind
  bool useGold = false;              // paid in gold, else in silver

  // Draws count, price and fill bar. Balloons and guns owned above the places of the base are
  // cut down to the places here (not saved) and the build button goes at the limit.
  void Print();
  // The price of the next building of this kind: it grows by a fifth of the base price per owned
  // building, the commander's structure skill takes 5 % per level off and the builder booster
  // halves it.
  [[nodiscard]] int Price() const;
  // Pays the price (or says that the gold or silver is missing and stops) and raises one.
  void Build();
  // How full the kind is, 0..1 and above when overfull; 0 without a building of the kind.
  [[nodiscard]] float Fill() const;

  // Raises one structure of kind t without payment and without a redraw.
  static void BasicMode_Build(eBuilding t);

  void onEnable() override;
};

// Marks the structures window as open while it is shown.
class StructuresMenu : public eng::Component {
  ENG_COMPONENT(StructuresMenu, eng::Component)
 public:
  static inline bool isOpen = false;

  void onEnable() override { isOpen = true; }
  void onDisable() override { isOpen = false; }

  static void resetStatics() { isOpen = false; }
};

// Marks the resources window as open while it is shown; the window itself belongs to the base
// services.
class ResourcesMenu : public eng::Component {
  ENG_COMPONENT(ResourcesMenu, eng::Component)
 public:
  static inline bool isOpen = false;

  void onEnable() override { isOpen = true; }
  void onDisable() override { isOpen = false; }

  static void resetStatics() { isOpen = false; }
};
