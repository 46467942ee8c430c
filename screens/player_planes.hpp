// PlayerPlanes: the hangar of the home base. It puts one plane on the hangar floor (an owned plane
// with its livery, bombs, data sheet, state and repair cost, or, with the plane shop open, a
// plane of the nation the career does not own yet) and runs what the player does with it:
// parked or flying, repairs for silver, the bomb loadout, the default plane, buying for gold.
//
// The plane grid, the seat icons, the upgrade and pilot windows read the plane shown from the
// statics below; the hangar's buttons are bound to the operations by name in the scene.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/player_plane.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

class BombBay;
class PlaneBody;
class MUI_Checkbox;

namespace eng {
class Template;
class TextMesh;
}  // namespace eng

class PlayerPlanes : public eng::Component {
  ENG_COMPONENT(PlayerPlanes, eng::Component)
 public:
  // ---- set in the scene ----
  int newPlaneColorID = 0;               // livery preset of planes bought in this career
  eng::Ref<eng::SceneObject> hangarPos;  // where the shown plane stands
  std::vector<std::shared_ptr<eng::Template>> planeEN, planeGER, planeRUS, planeUS, planeJAP;  // shop lists
  eng::Ref<eng::TextMesh> tm;                                                                  // plane name
  eng::Ref<eng::TextMesh> tmState;                                                             // state text
  eng::Ref<MUI_Checkbox> checkboxDefaultPlane;
  eng::Ref<eng::TextMesh> paramsTM;                       // data sheet values
  eng::Ref<eng::TextMesh> paramsListTM;                   // data sheet labels
  eng::Ref<eng::SceneObject> buttonInfo;                  // plane description button
  eng::Ref<eng::TextMesh> tmP;                            // shop price
  std::vector<eng::Ref<eng::SceneObject>> bombButtons;    // one per loadout, then the marker
  std::vector<eng::Ref<eng::SceneObject>> shopButtons;    // shown only while the shop is open
  std::vector<eng::Ref<eng::SceneObject>> hangarButtons;  // shown only while it is not
  int pIndex = 0;
  int sIndex = 0;
  bool inShop = false;

  // ---- shared (the interface other components read) ----
  static inline std::vector<std::shared_ptr<eng::Template>> plane;  // the current nation's shop list
  static inline eng::Ref<eng::SceneObject> currentPlane;            // the plane object in the hangar
  static inline PlayerPlanePtr playerPlane;                         // the owned plane shown (or just bought)
  static inline eng::Ref<PlaneBody> planeBody;                      // data sheet of currentPlane
  static inline eng::Ref<PlayerPlanes> instance;
  static inline int tutorialFreePlaneMaxPrice_basicMode = 230;
  static inline float priceMultiply1_basicMode = 1.5f;
  static inline float priceMultiply2_basicMode = 1.35f;
  static inline float priceMultiply3_basicMode = 1.2f;

  [[nodiscard]] static int GetShopPlanesCount();
  [[nodiscard]] static eng::Template* GetShopPlane(int i);
  // Shows the owned plane of that template with the highest index; nothing when none is owned.
  static void LoadPlane(const eng::Template* t);
  static void LoadPlane(int index);
  void StartPlaneShop(const eng::Template* t);
  static void PrintState();
  [[nodiscard]] int Price() const;
  [[nodiscard]] static int GetTutorialFreePlanePurchaseMaxPrice();
  [[nodiscard]] static bool IsFreePlanePurchaseNow(int price);
  static void BasicMode_UpdateBuildingsForNewPlane(const std::string& templateID);
  [[nodiscard]] static std::string GetBombName(int nation, int kind);
  [[nodiscard]] static std::string GetBombName(int kind);
  [[nodiscard]] std::string GetPlaneParamText(const PlaneBody* pb, const PlayerPlane* pp) const;
  void PrintStats();

  // Bound to the hangar's buttons.
  void ShowNextPlane();
  void ShowPrewPlane();
  void ShowNextReadyToFlyPlane(int dir);
  void ShowNextShopPlane();
  void ShowPrewShopPlane();
  void ChangePlaneState();
  void TryPurchasePlane();
  void EndPlaneShop();
  void ResetIsShop() { inShop = false; }
  void Loadout(int id);
  void OnSwitchIsDefaultPlane();
  void SaveGameNow();
  // The description of the plane shown, in the message box (the info button).
  void ShowPlaneInfo();

  // Each premium plane of the career's nation that it does not own joins it (every base load).
  static void AddPremiumPlanes();
  // The owned plane at pIndex on the hangar floor, with its livery, bombs, texts and damage.
  void LoadPlayerPlane();
  // The shop plane at sIndex on the hangar floor, with its price.
  void LoadShopPlane();
  // Name, info button, state text and colour and the default-plane switch of the shown plane.
  void PrintName();
  void TrySetFly();
  void TryStartRepair();

  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  eng::Task StartUp();
  eng::Task ShowDamage(eng::Ref<eng::SceneObject> shown, PlayerPlanePtr pp);
  void ReadConfiguration();
  void ChooseNationList();
  void UpdateModeButtons();
  eng::SceneObject* Spawn(const eng::Template& t);
  void PrintInfoButton();
  void PrintPrice();
  void PrintLoadoutButtons(const BombBay* bay, const PlayerPlane& pp) const;
  // One page of the shop forward (+1) or back (-1); the owned planes page outside the shop.
  void StepShop(int dir);

 public:
  static void resetStatics() {
    plane.clear();
    currentPlane.reset();
    playerPlane.reset();
    planeBody.reset();
    instance.reset();
    tutorialFreePlaneMaxPrice_basicMode = 230;
    priceMultiply1_basicMode = 1.5f;
    priceMultiply2_basicMode = 1.35f;
    priceMultiply3_basicMode = 1.2f;
  }
};
