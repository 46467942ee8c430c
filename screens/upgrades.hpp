// The upgrades of the plane the hangar shows: the panel of upgrade buttons beside it, and the
// window that shows one kind's current value, the step of the next level and its price, and
// buys it for silver, gold or an upgrade token.
//
// `UpgradesList` shows the weapon buttons only for a plane that has the weapon: the 20 mm
// ammunition for a plane carrying a 20 mm cannon, the cannon cooling for a plane whose data
// sheet names a main gun. `UpgradeButton` is one kind with its level bar; a click opens the
// shared `UpgradeBuyWindow` on that kind. The kind eUpgrade::num stands for the crew skill of
// the basic mode: its level is that of the first seat's pilot, and buying it trains the crew.
//
// Prices: the first three levels cost silver in the advanced mode (50, 70, 90), the last two
// gold (15, 20); the basic mode pays everything in gold (a tenth of the silver price for the
// first three). The mechanic booster halves every price. A paid level is saved at once.
#pragma once

#include <memory>
#include <string>

#include "core/player_plane.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
class Renderer;
class TextMesh;
}  // namespace eng
class Cannon20mm;
class Hull;
class PlaneBody;
class UpgradeBuyWindow;

// A level bar shows level 0..5 as the alpha of its tint, 0.2 a level.
void SetUpgradeLevelBar(eng::Renderer* bar, int level);

class UpgradesList : public eng::Component {
  ENG_COMPONENT(UpgradesList, eng::Component)
 public:
  // ---- set in the scene ----
  eng::Ref<eng::SceneObject> button20mm;    // the button of the 20 mm ammunition
  eng::Ref<eng::SceneObject> buttonCannon;  // the button of the cannon cooling

  // ---- run time ----
  eng::Ref<eng::SceneObject> plane;  // the hangar's plane object last seen

  void update() override;
};

class UpgradeButton : public eng::Component {
  ENG_COMPONENT(UpgradeButton, eng::Component)
 public:
  // ---- set in the scene ----
  eUpgrade upgrade = eUpgrade::enginePower;
  eng::Ref<eng::Renderer> icon;      // its material goes to the buy window
  eng::Ref<eng::Renderer> progress;  // the level bar
  eng::Ref<UpgradeBuyWindow> buyWindow;

  // ---- run time: the plane shown ----
  PlayerPlanePtr playerPlane;
  eng::Ref<PlaneBody> planeBody;
  eng::Ref<Cannon20mm> canon20mm;

  // Takes the hangar's plane and prints.
  void UpdatePlane();
  void Print();
  // Bound to the button: opens the buy window on this kind (nothing for a weapon the plane lacks).
  void Click();

  void onEnable() override;
  void update() override;
};

class UpgradeBuyWindow : public eng::Component {
  ENG_COMPONENT(UpgradeBuyWindow, eng::Component)
 public:
  // Prices of level L below kFirstGoldLevel (advanced mode): kSilverBase + kSilverStep x L.
  static constexpr int kSilverBase = 50;
  static constexpr int kSilverStep = 20;
  // From this level on the advanced mode pays gold: kGoldStep x L.
  static constexpr int kFirstGoldLevel = 3;
  static constexpr int kGoldStep = 5;
  // The basic mode pays a tenth of the silver price in gold.
  static constexpr int kBasicGoldDivisor = 10;
  // During this tutorial step the player is given the silver of the upgrade it asks for.
  static constexpr int kTutorialUpgradeStep = 55;

  // ---- set in the scene ----
  eUpgrade upgrade = eUpgrade::enginePower;
  eng::Ref<eng::Renderer> icon;             // the kind's icon
  eng::Ref<eng::Renderer> progress;         // the level bar
  eng::Ref<eng::TextMesh> tm;               // title
  eng::Ref<eng::TextMesh> tmD;              // description
  eng::Ref<eng::TextMesh> tmP;              // gold price
  eng::Ref<eng::TextMesh> tmPs;             // silver price
  eng::Ref<eng::SceneObject> hangarWindow;  // hidden while this window is open
  eng::Ref<eng::SceneObject> buyButton;
  eng::Ref<eng::SceneObject> buyForTokenButton;

  // ---- run time: the plane shown ----
  PlayerPlanePtr playerPlane;
  eng::Ref<PlaneBody> planeBody;
  eng::Ref<Hull> hull;
  eng::Ref<Cannon20mm> canon20mm;

  // Opens the window on one kind with that kind's icon.
  void SetUpgrade(eUpgrade u, const std::shared_ptr<eng::Material>& m);
  void Print();
  // The level is paid in gold: always in the basic mode, from kFirstGoldLevel on otherwise.
  [[nodiscard]] bool UseGold() const;
  [[nodiscard]] int PriceSilver() const;
  [[nodiscard]] int PriceGold() const;
  // The buy button: pays the price and raises the level.
  void Click();
  // The token button: spends an upgrade token instead of paying.
  void UpgradeByToken();

  void onEnable() override;

 private:
  [[nodiscard]] int level() const;
  // The kind is below level 5 and the plane has what it improves.
  [[nodiscard]] bool canBuy() const;
  // The level rises, is announced, counted for the daily challenge and saved.
  void applyUpgrade();
  void takePlane();
  [[nodiscard]] std::string crewText() const;
};
