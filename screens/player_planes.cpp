/*
 * Puts one plane at a time on the hangar floor, either the owned plane at pIndex or the shop
 * template at sIndex, and carries out what the buttons ask of it. LoadPlayerPlane and
 * LoadShopPlane both remove the previous object, spawn the new one and refill the statics
 * currentPlane and planeBody, from which the text, price and loadout methods then read. The flag
 * inShop decides which of the two lists is paged and which button set is visible. playerPlane is
 * set by LoadPlayerPlane and by a purchase, so paging through the shop leaves it as it was.
 * StartUp has to register the instance and choose the nation's list before the premium planes or
 * the shop can use them.
 */
#include "screens/player_planes.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/game_config.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/missile_kinds.hpp"
#include "flight/plane_body.hpp"
#include "missions/base_structures.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/base_camera.hpp"
#include "screens/base_menu.hpp"
#include "screens/building_tag.hpp"
#include "screens/message_box.hpp"
#include "ui/controller_input.hpp"
#include "ui/mui_widgets.hpp"

namespace {

// Used when the basic mode is off; the basic mode has its own cap, which the configuration can
// change. The cap is inclusive: a price of 150 still qualifies, 151 does not.
constexpr int kAdvancedFreePlaneMaxPrice = 150;
constexpr int kFreePlaneTutorialStep = 56;
// Compared with <=, so a career with two non-premium planes can still get its third one free, but
// not a fourth.
constexpr int kFreePlaneMaxOwned = 2;
// The check box of the default plane shows this stored flag, which nothing else uses; the hangar
// keeps it equal to the shown plane's default mark.
constexpr eCheck kDefaultPlaneFlag = eCheck::_showSelectModeInfo_unused;

// One row per nation that has premium planes. The us and jap nations have no row, so
// AddPremiumPlanes adds nothing for them.
struct PremiumPlanes {
  eNation nation;
  std::array<std::string_view, 4> templates;
};
constexpr std::array<PremiumPlanes, 3> kPremiumPlanes = {{
    {eNation::en, {"Af__SE5", "Af__Triplane", "Af__Airco_DH4", "Ab__HP400"}},
    {eNation::rus, {"Af__Sopwith_Snipe", "Af__Airco_DH5", "Af__Airco_DH9", "Ab__Sikorsky"}},
    {eNation::ger, {"Cf__Junkers_DI", "Cf__Fokker_DrI", "Cf__Fokker_DVIII", "Cb__Staaken"}},
}};

// Four names per nation, by nation number (us, en, rus, ger, jap).
constexpr std::array<std::string_view, 20> kBombName = {
    "100 lbs",      "250 lbs",       "500 lbs",        "1000 lbs",         //
    "100 lbs",      "250 lbs",       "500 lbs",        "1000 lbs",         //
    "FAB-100",      "FAB-250",       "FAB-500",        "FAB-1000",         //
    "SC 100",       "SC 250",        "SC 500",         "SC 1000",          //
    "No.3 (70 lb)", "No.6 (139 lb)", "No.25 (550 lb)", "No.50 (1100 lb)",  //
};

// An unset reference is skipped, so callers need not check which texts the scene provides. The
// text is stored on a hidden object too, but TextChanged is sent only to one that is active.
void setText(const eng::Ref<eng::TextMesh>& tm, const std::string& text) {
  eng::TextMesh* t = tm.get();
  if (!t) return;
  t->setText(text);
  if (t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged");
}

void show(const eng::Ref<eng::SceneObject>& o, bool shown) {
  if (eng::SceneObject* p = o.get()) p->setActive(shown);
}

void showAll(const std::vector<eng::Ref<eng::SceneObject>>& objects, bool shown) {
  for (const auto& o : objects) show(o, shown);
}

// The id a template is known by in the career: its file name without the extension.
std::string templateIdOf(const eng::Template& t) {
  // Both kinds of slash are accepted and the name is cut at its first dot, so "a/Af__SE5.x.y"
  // gives "Af__SE5". The root object's name stands in when the path leaves nothing.
  std::string p = t.path();
  if (const auto slash = p.find_last_of("/\\"); slash != std::string::npos) p.erase(0, slash + 1);
  if (const auto dot = p.find('.'); dot != std::string::npos) p.erase(dot);
  if (p.empty() && !t.roots().empty()) p = t.root().name();
  return p;
}

int ownedPlanesCount() { return Player::GetNonPremiumPlanesCount(); }

// Three hangars with room for two planes each would give 6. The product saturates, so a huge
// building count cannot wrap to a negative number of places.
int planePlaces() { return eng::saturatingMul(Player::GetBuildingsCount(eBuilding::hangar), Player::planesInHangar); }

void removeCurrentPlane() {
  eng::SceneObject* o = PlayerPlanes::currentPlane.get();
  if (o) {
    if (eng::World* w = o->world()) w->destroy(o);
  }
  // Both references are dropped together, even when no object was left to destroy, so planeBody is
  // not left describing a plane that is gone.
  PlayerPlanes::currentPlane.reset();
  PlayerPlanes::planeBody.reset();
}

void clickPlanesMenu() {
  BaseMenu* menu = BaseMenu::instance.get();
  if (eng::SceneObject* b = menu ? menu->menuButtonPlanes.get() : nullptr) eng::sendMessage(*b, "Click");
}

bool allSeatsFilled(const PlayerPlane& pp) { return pp.HasPilots(); }

}  // namespace

// ---------------------------------------------------------------- shared interface

int PlayerPlanes::GetShopPlanesCount() { return static_cast<int>(plane.size()); }

// Null means either an index outside the list or an empty entry in it, so callers must test the
// result in both cases.
eng::Template* PlayerPlanes::GetShopPlane(int i) {
  if (i < 0 || i >= GetShopPlanesCount()) return nullptr;
  return plane[static_cast<std::size_t>(i)].get();
}

void PlayerPlanes::LoadPlane(const eng::Template* t) {
  if (!t) return;
  // Walking down from the end is what makes the highest index win among several planes of one
  // template. Templates are compared by address, not by name.
  for (int i = Player::GetPlanesCount() - 1; i >= 0; --i) {
    const PlayerPlanePtr& pp = Player::planes[static_cast<std::size_t>(i)];
    if (pp && pp->GetTemplate().get() == t) {
      LoadPlane(i);
      return;
    }
  }
}

void PlayerPlanes::LoadPlane(int index) {
  PlayerPlanes* h = instance.get();
  if (!h) return;
  // The index is stored without a range check. LoadPlayerPlane blanks the texts when the career
  // yields no plane for it.
  h->pIndex = index;
  h->LoadPlayerPlane();
}

void PlayerPlanes::StartPlaneShop(const eng::Template* t) {
  // A null template, or one that is not in the nation's list, opens the shop at the first entry.
  sIndex = 0;
  for (int i = 0; i < GetShopPlanesCount(); ++i) {
    if (t && GetShopPlane(i) == t) {
      sIndex = i;
      break;
    }
  }
  // Has to be set before the load, because UpdateModeButtons reads it there to swap the hangar
  // buttons for the shop buttons.
  inShop = true;
  LoadShopPlane();
}

void PlayerPlanes::PrintState() {
  if (PlayerPlanes* h = instance.get()) h->PrintName();
}

// The label and the purchase both take the price from here, so the amount shown is the amount
// charged. The merchant booster halves it in whole numbers, so 75 becomes 37. With no plane on the
// floor it is 0.
int PlayerPlanes::Price() const {
  const PlaneBody* pb = planeBody.get();
  if (!pb) return 0;
  const int price = pb->GetPrice();
  return Premium::HasBooster(static_cast<int>(eBooster::merchant)) ? price / 2 : price;
}

int PlayerPlanes::GetTutorialFreePlanePurchaseMaxPrice() {
  return Player::basicMode ? tutorialFreePlaneMaxPrice_basicMode : kAdvancedFreePlaneMaxPrice;
}

// Callers pass the price after the booster, so a plane listed at 300 costs 150 with the merchant
// and meets the advanced cap. The tutorial step and the number of owned planes must fit as well.
bool PlayerPlanes::IsFreePlanePurchaseNow(int price) {
  return price <= GetTutorialFreePlanePurchaseMaxPrice() && Tutorial::GetStep() == kFreePlaneTutorialStep &&
         Player::GetNonPremiumPlanesCount() <= kFreePlaneMaxOwned;
}

// Hangar, fuel tank and barracks are requested for each new plane, while aa and baloon are
// requested only until their total is reached. Outside the basic mode nothing happens. The
// template id serves the log only.
void PlayerPlanes::BasicMode_UpdateBuildingsForNewPlane(const std::string& templateID) {
  if (!Player::basicMode) return;
  eng::log::info("PlayerPlanes: buildings for the new plane {}", templateID);
  BuildingTag::BasicMode_Build(eBuilding::hangar);
  BuildingTag::BasicMode_Build(eBuilding::fuelTank);
  BuildingTag::BasicMode_Build(eBuilding::barracks);
  if (Player::GetBuildingsCount(eBuilding::aa) < BaseStructures::GetTotalBuildingsCount(eBuilding::aa))
    BuildingTag::BasicMode_Build(eBuilding::aa);
  if (Player::GetBuildingsCount(eBuilding::baloon) < BaseStructures::GetTotalBuildingsCount(eBuilding::baloon))
    BuildingTag::BasicMode_Build(eBuilding::baloon);
}

std::string PlayerPlanes::GetBombName(int nation, int kind) {
  if (kind == static_cast<int>(eMissile::torpedo)) return Trl::Get("tTorpedo");
  // Column 0 is also the fallback for a kind that is not listed below, so an unknown kind reads as
  // the smallest bomb.
  int column = 0;
  if (kind == static_cast<int>(eMissile::bombMed)) column = 1;
  if (kind == static_cast<int>(eMissile::bombBig)) column = 2;
  if (kind == static_cast<int>(eMissile::bombHuge)) column = 3;
  // A nation outside the table (a career not begun) reads as the en row, like its shop list.
  if (nation < 0 || nation >= static_cast<int>(eNation::num)) nation = static_cast<int>(eNation::en);
  // The table is flat with four names per row. For rus (2) and bombBig (column 2) the index is 4 *
  // 2 + 2 = 10, which is "FAB-500".
  return std::string(kBombName[(4 * static_cast<std::size_t>(nation)) + static_cast<std::size_t>(column)]);
}

std::string PlayerPlanes::GetBombName(int kind) { return GetBombName(static_cast<int>(Player::nation), kind); }

void PlayerPlanes::AddPremiumPlanes() {
  for (const PremiumPlanes& row : kPremiumPlanes) {
    if (row.nation != Player::nation) continue;
    for (std::string_view id : row.templates) {
      const std::string templateID(id);
      // This test makes repeated calls harmless: a plane added on an earlier base load is skipped,
      // along with its buildings.
      if (Player::GetPlayerPlane(templateID)) continue;
      BasicMode_UpdateBuildingsForNewPlane(templateID);
      auto pp = std::make_shared<PlayerPlane>(templateID);
      // Outside a base (no hangar) the career's preset stands in: the nation's climate presets
      // are not reachable from here.
      const PlayerPlanes* h = instance.get();
      pp->colorID = h ? h->newPlaneColorID : 0;
      Player::AddPlayerPlane(pp);
      if (Player::basicMode)
        pp->FillAllPilots();
      else
        pp->InitPilots();
      pp->InitUpgrades();
      pp->InitHP();
      // The plane arrives parked. It joins the flying ones only when the player switches its
      // state.
      pp->state = ePlaneState::stayInBase;
      eng::log::info("PlayerPlanes: premium plane {} added", templateID);
      if (Player::advancedMode && ownedPlanesCount() > planePlaces()) BuildingTag::BasicMode_Build(eBuilding::hangar);
    }
  }
}

// ---------------------------------------------------------------- start-up

void PlayerPlanes::start() { startTask(StartUp(), "PlayerPlanesStartUp"); }

void PlayerPlanes::onDestroy() {
  // Clears the shared reference only while it still points here, so destroying an old hangar does
  // not unregister a newer one.
  if (instance.get() == this) instance.reset();
}

void PlayerPlanes::ReadConfiguration() {
  // A value that is not a whole number keeps the cap (the free plane must not become every plane).
  if (GameConfig::HaveConfigValue("tutorialFreePlaneMaxPrice_basicMode")) {
    const std::string v = GameConfig::GetConfigValue("tutorialFreePlaneMaxPrice_basicMode");
    int cap = 0;
    // The end pointer must reach the end of the text: "230" is taken, while "230.5" stops at the
    // dot and " 230" fails on the space, and both leave the default in place.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), cap);
    if (ec == std::errc() && end == v.data() + v.size())
      tutorialFreePlaneMaxPrice_basicMode = cap;
    else
      eng::log::warn("PlayerPlanes: tutorialFreePlaneMaxPrice_basicMode is not a whole number: {}", v);
  }
  // Held for the basic mode's price bands; no price rule applies them.
  auto readFloat = [](std::string_view key, float& into) {
    if (!GameConfig::HaveConfigValue(key)) return;
    // The invariant notation, whole text; a value no float holds keeps the default.
    const std::string v = GameConfig::GetConfigValue(key);
    float f = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), f);
    // from_chars also accepts "inf" and "nan", so the finite check is needed to keep them out of
    // the multipliers.
    if (ec == std::errc() && end == v.data() + v.size() && std::isfinite(f))
      into = f;
    else
      eng::log::warn("PlayerPlanes: configuration value {} is not a number: {}", key, v);
  };

  readFloat("priceMultiply1_basicMode", priceMultiply1_basicMode);
  readFloat("priceMultiply2_basicMode", priceMultiply2_basicMode);
  readFloat("priceMultiply3_basicMode", priceMultiply3_basicMode);
}

// Copies the nation's list into the shared one and replaces the livery preset set in the scene. An
// unknown nation gets the en list but preset 100 instead of 30.
void PlayerPlanes::ChooseNationList() {
  switch (Player::nation) {
    case eNation::us:
      plane = planeUS;
      newPlaneColorID = 0;
      break;
    case eNation::en:
      plane = planeEN;
      newPlaneColorID = 30;
      break;
    case eNation::rus:
      plane = planeRUS;
      newPlaneColorID = 10;
      break;
    case eNation::ger:
      plane = planeGER;
      newPlaneColorID = 50;
      break;
    case eNation::jap:
      plane = planeJAP;
      newPlaneColorID = 0;
      break;
    default:
      plane = planeEN;
      newPlaneColorID = 100;
      break;
  }
}

eng::Task PlayerPlanes::StartUp() {
  // Registered first because AddPremiumPlanes reads the livery preset through the instance.
  // ChooseNationList must come before it too, or the premium planes would get the scene's preset
  // instead of the nation's.
  instance = this;
  ReadConfiguration();
  ChooseNationList();
  UpdateModeButtons();
  if (!Player::communityMode && Player::IsInitialized()) AddPremiumPlanes();
  co_await eng::Frames{3};
  // The count is read after the wait, so it includes premium planes added above. In community mode
  // the list and buttons are prepared but no plane is put on the floor.
  if (!Player::communityMode && Player::GetPlanesCount() > 0) LoadPlayerPlane();
}

void PlayerPlanes::update() {
  const eng::TextMesh* t = tm.get();
  // The visible name text serves as the sign that the hangar screen is open. Despite their names,
  // the two calls below page the owned planes when the shop is closed.
  if (!t || !t->object().activeInHierarchy() || ControllerInput::HaveUIInputFromJoystick()) return;
  if (ControllerInput::GetUIActionPrev()) ShowPrewShopPlane();
  if (ControllerInput::GetUIActionNext()) ShowNextShopPlane();
}

void PlayerPlanes::UpdateModeButtons() {
  showAll(shopButtons, inShop);
  showAll(hangarButtons, !inShop);
}

// ---------------------------------------------------------------- owned planes

void PlayerPlanes::LoadPlayerPlane() {
  // The old plane goes first, so each early return below leaves an empty floor rather than a plane
  // that does not match pIndex.
  removeCurrentPlane();
  UpdateModeButtons();
  playerPlane = Player::GetPlayerPlane(pIndex);
  PlayerPlane* pp = playerPlane.get();
  if (!pp) {
    // Nothing to show: the texts must not keep describing the plane that stood here.
    setText(tm, "");
    setText(tmState, "");
    setText(paramsTM, "");
    showAll(bombButtons, false);
    show(buttonInfo, false);
    if (MUI_Checkbox* cb = checkboxDefaultPlane.get()) cb->object().setActive(false);
    return;
  }
  auto tpl = pp->GetTemplate();
  eng::World* w = object().world();
  if (!tpl || !w) return;
  currentPlane = Spawn(*tpl);
  eng::SceneObject* o = currentPlane.get();
  if (!o) return;
  // A colour number of zero or more selects a preset. A negative one means the plane's own colour
  // setup, passed as a bare pointer that the plane record still owns. With neither, the spawned
  // object keeps the look of its template.
  if (pp->colorID >= 0)
    eng::sendMessage(*o, "SetColorID", pp->colorID);
  else if (pp->colorSetup)
    eng::sendMessage(*o, "SetColorSetup", std::any(pp->colorSetup.get()));
  planeBody = o->getComponent<PlaneBody>();
  if (o->getComponent<BombBay>()) eng::sendMessage(*o, "LoadBombs", pp->loadoutID);
  // Needs planeBody from above. Outside the shop this call also refreshes the loadout buttons and
  // their marker.
  setText(paramsTM, GetPlaneParamText(planeBody.get(), pp));
  PrintName();
  BaseCamera::UpdateViewParams();
  startTask(ShowDamage(currentPlane, playerPlane), "PlayerPlanesShowDamage");
}

// Both arguments are taken by value, so they survive the wait. If the player pages on meanwhile,
// the hit points still belong to the plane they were started for and are not applied to the next
// one.
eng::Task PlayerPlanes::ShowDamage(eng::Ref<eng::SceneObject> shown, PlayerPlanePtr pp) {
  co_await eng::NextFrame{};
  eng::SceneObject* o = shown.get();
  Hull* h = o ? o->getComponent<Hull>() : nullptr;
  if (h && pp) h->SetHP(pp->HP);
}

eng::SceneObject* PlayerPlanes::Spawn(const eng::Template& t) {
  eng::World* w = object().world();
  if (!w) return nullptr;
  eng::SceneObject* at = hangarPos.get();
  if (!at) {
    eng::log::warnOnce("PlayerPlanes.hangarPos",
                       "PlayerPlanes: hangarPos is not set; the plane stands at its own pose");
    return w->instantiate(t);
  }
  // Position and rotation are copied to locals because instantiate takes pointers to them.
  const eng::Vec3 pos = at->transform().position();
  const eng::Quat rot = at->transform().rotation();
  return w->instantiate(t, &pos, &rot);
}

void PlayerPlanes::PrintInfoButton() {
  const PlaneBody* pb = planeBody.get();
  // The description is found under the plane's internal name plus "_D". Without a translation the
  // button is hidden, and ShowPlaneInfo applies the same test.
  show(buttonInfo, pb && Trl::HasTranslated(pb->myName + "_D"));
}

void PlayerPlanes::PrintName() {
  // Without a name text the whole method is skipped, including the state text and the
  // default-plane switch.
  if (!tm) return;
  const PlaneBody* pb = planeBody.get();
  setText(tm, pb ? pb->GetPlaneName() : "");
  PrintInfoButton();
  PlayerPlane* pp = playerPlane.get();
  // A shop plane has no career record, so the state text and the switch apply to owned planes
  // only.
  if (inShop || !pp) return;

  // Damage outranks missing pilots: a damaged plane with empty seats shows its damage and repair
  // cost, while an undamaged one with empty seats shows the no-pilots text.
  const bool seated = allSeatsFilled(*pp);
  const bool damaged = pp->state == ePlaneState::damaged;
  if (eng::TextMesh* s = tmState.get()) {
    if (seated || damaged)
      setText(tmState, Trl::GetFormat("tPlaneState_" + std::to_string(static_cast<int>(pp->state)), pp->RepairCost()));
    else
      setText(tmState, Trl::Get("tPlaneState_noPilots"));
    // This yellow stays for an undamaged plane without its full crew. Otherwise damaged is pale
    // red, flying pale green and parked white.
    eng::Color c{1, 0.9f, 0.5f, 1};
    if (seated || damaged) {
      if (damaged)
        c = {1, 0.7f, 0.7f, 1};
      else if (pp->state == ePlaneState::fly)
        c = {0.7f, 1, 0.7f, 1};
      else
        c = {1, 1, 1, 1};
    }
    s->setColor(c);
  }
  if (MUI_Checkbox* cb = checkboxDefaultPlane.get()) {
    const bool shown = pp->state == ePlaneState::fly && seated && Tutorial::IsFinished();
    // The flag is written before UpdateState runs, so that the box is refreshed with this plane's
    // mark and not with that of the plane shown before.
    MUI_data::Set(kDefaultPlaneFlag, pp->isDefaultPlane);
    cb->object().setActive(shown);
    cb->UpdateState();
  }
}

void PlayerPlanes::ShowNextPlane() {
  if (Player::GetPlanesCount() == 0) return;
  pIndex = (pIndex + 1) % Player::GetPlanesCount();
  LoadPlayerPlane();
}

void PlayerPlanes::ShowPrewPlane() {
  const int n = Player::GetPlanesCount();
  if (n == 0) return;
  // The remainder keeps the sign in C++, so n is added before the second one. From index 0 with n
  // = 5, -1 becomes 4.
  pIndex = ((pIndex - 1) % n + n) % n;
  LoadPlayerPlane();
}

void PlayerPlanes::ShowNextReadyToFlyPlane(int dir) {
  const int n = Player::GetPlanesCount();
  if (n == 0) return;
  // Only the sign of dir counts, and 0 goes forward.
  const int step = dir < 0 ? -1 : 1;
  int i = pIndex;
  // The n steps end on the starting plane. With n = 4 and pIndex 3 going forward, the order is 0,
  // 1, 2, 3. If no plane is ready, pIndex and the floor stay as they are.
  for (int k = 0; k < n; ++k) {
    i = ((i + step) % n + n) % n;
    const PlayerPlanePtr& pp = Player::planes[static_cast<std::size_t>(i)];
    if (pp && pp->state == ePlaneState::fly && pp->HasPilots()) {
      pIndex = i;
      LoadPlayerPlane();
      return;
    }
  }
}

void PlayerPlanes::ChangePlaneState() {
  PlayerPlane* pp = playerPlane.get();
  if (inShop || !pp) return;
  switch (pp->state) {
    case ePlaneState::damaged: TryStartRepair(); break;
    case ePlaneState::fly: pp->state = ePlaneState::stayInBase; break;
    default: TrySetFly(); break;
  }
  // Printed after the switch because the new state is not certain: repair and take-off can both be
  // refused.
  PrintName();
}

void PlayerPlanes::TrySetFly() {
  PlayerPlane* pp = playerPlane.get();
  if (!pp) return;
  if (!pp->HasPilots()) {
    MessageBox::Show(Trl::Get("t_NoPilots"));
    return;
  }
  // The state is set before the fuel is checked and is put back when the fuel falls short. If the
  // planes need 120 and 100 is in store, the shortage of 20 goes into the message and the plane
  // stays in the base.
  pp->state = ePlaneState::fly;
  if (!Player::advancedMode) return;
  const int shortage = eng::saturatingSub(Player::GetFuelAmountForPlanes(), Player::GetFuel());
  if (shortage > 0) {
    MessageBox::ShowMechanic(Trl::GetFormat("t_MechanicNoFuelForPlane", shortage));
    pp->state = ePlaneState::stayInBase;
  }
}

void PlayerPlanes::TryStartRepair() {
  PlayerPlane* pp = playerPlane.get();
  if (!pp) return;
  // Both refusals come before the payment, so a refused repair costs nothing and changes nothing.
  if (!Player::HasFreeWorkshops()) {
    MessageBox::ShowMechanic(Trl::Get("t_NoFreeWorkshops"));
    return;
  }
  const int cost = pp->RepairCost();
  if (Player::GetSilver() < cost) {
    MessageBox::ShowMechanic(Trl::Get("t_NoSilverForRepairs"));
    return;
  }
  Player::AddSilver(-cost);
  Player::repairsDone = eng::saturatingAdd(Player::repairsDone, 1);
  // The repair is complete at once, with no waiting time. This updates the career's record; the
  // object on the floor has its own hull and is told separately at the end.
  pp->FinishRepair();
  // The silver is gone: the repair must not be lost with an unsaved career.
  Player::Save();
  MessageBox::ShowMechanic(Trl::Get("t_MechanicPlaneRepaired"));
  Radio::Message(eRadio::planeRepaired);
  if (eng::SceneObject* o = currentPlane.get()) eng::sendMessage(*o, "RepairHull");
}

void PlayerPlanes::OnSwitchIsDefaultPlane() {
  PlayerPlane* pp = playerPlane.get();
  if (!pp) return;
  if (pp->isDefaultPlane) {
    pp->isDefaultPlane = false;
  } else {
    // Clearing the others first keeps at most one default plane. Switching off the marked plane
    // leaves the career with none.
    for (const PlayerPlanePtr& p : Player::planes)
      if (p) p->isDefaultPlane = false;
    pp->isDefaultPlane = true;
  }
  PrintName();
}

void PlayerPlanes::Loadout(int id) {
  PlayerPlane* pp = playerPlane.get();
  eng::SceneObject* o = currentPlane.get();
  if (inShop || !pp || !o) return;
  // The radio speaks only when the choice changes, but bombs and rockets are loaded again even for
  // the same id.
  if (id != pp->loadoutID) Radio::Message(eRadio::bombsLoaded);
  pp->loadoutID = id;
  eng::sendMessage(*o, "LoadBombs", id);
  eng::sendMessage(*o, "FillRockets");
  // Must follow LoadBombs, since the data sheet reads its bomb count from the bomb bay of the
  // shown object.
  PrintStats();
}

void PlayerPlanes::SaveGameNow() { Player::Save(); }

void PlayerPlanes::ShowPlaneInfo() {
  const PlaneBody* pb = planeBody.get();
  if (pb && Trl::HasTranslated(pb->myName + "_D")) MessageBox::Show(Trl::Get(pb->myName + "_D"));
}

// ---------------------------------------------------------------- shop

void PlayerPlanes::StepShop(int dir) {
  if (!inShop) {
    if (dir > 0)
      ShowNextPlane();
    else
      ShowPrewPlane();
    return;
  }
  const int n = GetShopPlanesCount();
  if (n == 0) return;
  // Every other entry is looked at once; when all of them are empty or owned, the plane shown
  // stays (the shop has nothing else to offer).
  int i = sIndex;
  for (int k = 1; k < n; ++k) {
    // Going back from entry 0 in a list of three tries 2, then 1. Entry 0 itself is not tried
    // again.
    i = ((i + dir) % n + n) % n;
    const eng::Template* t = GetShopPlane(i);
    if (t && !Player::GetPlayerPlane(t)) {
      sIndex = i;
      LoadShopPlane();
      return;
    }
  }
}

void PlayerPlanes::ShowNextShopPlane() { StepShop(1); }
void PlayerPlanes::ShowPrewShopPlane() { StepShop(-1); }

void PlayerPlanes::LoadShopPlane() {
  removeCurrentPlane();
  UpdateModeButtons();
  showAll(bombButtons, false);
  if (MUI_Checkbox* cb = checkboxDefaultPlane.get()) cb->object().setActive(false);
  const eng::Template* t = GetShopPlane(sIndex);
  if (!t) return;
  currentPlane = Spawn(*t);
  eng::SceneObject* o = currentPlane.get();
  if (!o) return;
  // The same preset is given to the plane when it is bought, so the shop shows the livery the
  // player will get.
  eng::sendMessage(*o, "SetColorID", newPlaneColorID);
  planeBody = o->getComponent<PlaneBody>();
  if (o->getComponent<BombBay>()) eng::sendMessage(*o, "LoadBombs", 0);
  const PlaneBody* pb = planeBody.get();
  setText(tm, pb ? pb->GetPlaneName() : "");
  PrintInfoButton();
  PrintPrice();
  // With no career record the sheet shows plain values without upgrades or damage and leaves the
  // loadout buttons hidden.
  setText(paramsTM, GetPlaneParamText(pb, nullptr));
  BaseCamera::UpdateViewParams();
}

void PlayerPlanes::PrintPrice() {
  const int price = Price();
  setText(tmP, IsFreePlanePurchaseNow(price) ? Trl::Get("tPlanePriceFree") : std::to_string(price));
}

void PlayerPlanes::TryPurchasePlane() {
  const eng::Template* t = GetShopPlane(sIndex);
  const PlaneBody* pb = planeBody.get();
  if (!inShop || !t || !currentPlane || !pb) return;
  const std::string name = pb->GetPlaneName();
  setText(tm, name);
  PrintInfoButton();
  const int price = Price();
  // Decided once, before anything is paid or added. The purchase raises the number of owned
  // planes, so asking again later could give another answer for the same sale.
  const bool free = IsFreePlanePurchaseNow(price);
  if (!free && Player::GetGold() < price) {
    MessageBox::Show(Trl::GetFormat("t_NotEnoughGoldToBuyPlane", name, price));
    return;
  }
  const std::string templateID = templateIdOf(*t);
  // Comes before the count of places, so a hangar built for this plane already counts as room for
  // it.
  if (Player::basicMode) BasicMode_UpdateBuildingsForNewPlane(templateID);
  // Strictly less: with 6 places, the sixth plane fits and a seventh is refused. Gold is taken
  // only inside this branch.
  if (ownedPlanesCount() < planePlaces()) {
    if (!free) Player::AddGold(-price);
    auto pp = std::make_shared<PlayerPlane>(templateID);
    pp->colorID = newPlaneColorID;
    pp->InitPilots();
    if (Player::basicMode) pp->FillAllPilots();
    pp->InitUpgrades();
    pp->InitHP();
    // The record joins the career once its pilots, upgrades and hit points are set.
    Player::AddPlayerPlane(pp);
    playerPlane = pp;
    MessageBox::Show(Trl::GetFormat(Player::basicMode ? "t_PlanePurchased_basicMode" : "t_PlanePurchased", name));
    Radio::Message(eRadio::planePurchased);
    if (free) Tutorial::AfterPurchasedFreePlane();
    // Saved after the gold, the plane and the tutorial have changed, so the stored career holds
    // them together.
    Player::Save();
    // Printed again because the free offer may have ended with this purchase.
    PrintPrice();
  } else {
    MessageBox::Show(Trl::Get("t_NotEnoughHangars"));
  }
  // Reached both after a purchase and when room is lacking, but not when the gold falls short.
  clickPlanesMenu();
}

void PlayerPlanes::EndPlaneShop() {
  if (!inShop) return;
  // Cleared before the load, since the buttons, the state text and the loadout row all depend on
  // it.
  inShop = false;
  // Goes to the owned plane with the highest index. The max keeps the index at 0 for a career
  // without planes.
  pIndex = std::max(0, Player::GetPlanesCount() - 1);
  LoadPlayerPlane();
}

// ---------------------------------------------------------------- data sheet

std::string PlayerPlanes::GetPlaneParamText(const PlaneBody* pb, const PlayerPlane* pp) const {
  // Labels and values are two separate texts. The line breaks below, blank rows included, decide
  // which value stands beside which label, so a change of rows has to be made in both.
  if (eng::TextMesh* l = paramsListTM.get())
    l->setText(Trl::Get(Player::basicMode ? "tPlaneParamsKZ3_simple" : "tPlaneParamsKZ3"));
  const eng::SceneObject* o = pb ? &pb->object() : nullptr;
  const Hull* hull = o ? o->getComponent<Hull>() : nullptr;
  // An empty result blanks the sheet when the plane has no body or no hull.
  if (!pb || !hull) return {};
  PlayerPlane* owned = const_cast<PlayerPlane*>(pp);  // NOLINT: GetFuel caches the template only
  // Gives 0 without a career record, which drops the upgrade parts from a shop plane's sheet.
  auto level = [pp](eUpgrade u) { return pp ? pp->GetUpgrade(u) : 0; };

  std::string s = std::to_string(pb->pilotType.size()) + "\n";
  if (Player::advancedMode) s += std::to_string(owned ? owned->GetFuel(*pb) : pb->GetFuel(0)) + "\n";
  s += "\n";
  s += std::to_string(pb->maxSpeed_kmh) + " km/h\n";
  s += std::to_string(pb->turnSpeed) + "\n";
  // The format call writes a floating value in its shortest form, 3.5 where to_string would give
  // 3.500000. An engine upgrade of level 2 then reads "3.5 m/s+2 m/s".
  s += fmt::format("{}", pb->climbing_ms) + " m/s";
  if (level(eUpgrade::enginePower) > 0) s += "+" + std::to_string(level(eUpgrade::enginePower)) + " m/s";
  s += "\n";
  s += std::to_string(pb->overdrive);
  if (level(eUpgrade::engineCooling) > 0) s += "+" + std::to_string(level(eUpgrade::engineCooling));
  s += "s\n";
  // Damaged planes show both numbers, such as "80/100"; an undamaged or shop plane shows just the
  // maximum.
  if (pp && pp->HP < hull->maxHP)
    s += std::to_string(pp->HP) + "/" + std::to_string(hull->maxHP);
  else
    s += std::to_string(hull->maxHP);
  s += "\n";
  // Armour counts in tens of percent, written by appending "0%". Armour 2 with upgrade level 1
  // gives "20%+10%", armour 0 with level 1 gives "10%", and neither gives "-".
  const int armorLevel = level(eUpgrade::armor);
  if (armorLevel > 0)
    s += (hull->armor > 0 ? std::to_string(hull->armor) + "0%+" : std::string()) + std::to_string(armorLevel) + "0%";
  else
    s += hull->armor <= 0 ? std::string("-") : std::to_string(hull->armor) + "0%";
  s += "\n\n";

  // A cannon set on the body speaks for the whole plane. Without one, the barrels of the cannons
  // found below the object are added up, so one and two barrels read "3x".
  if (const Cannon* c = pb->cannon.get()) {
    s += std::to_string(c->barrelsCount) + "x";
  } else {
    int sum = 0;
    for (const Cannon* g : o->getComponentsInChildren<Cannon>(true)) sum = eng::saturatingAdd(sum, g->barrelsCount);
    s += sum > 0 ? std::to_string(sum) + "x" : std::string("-");
  }
  s += "\n";
  const BombBay* bay = o->getComponent<BombBay>();
  s += bay && bay->bombs > 0 ? std::to_string(bay->bombs) + "x" : std::string("-");

  // Building the text also has a side effect: the loadout buttons on screen are updated, for an
  // owned plane outside the shop.
  if (!inShop && pp) PrintLoadoutButtons(bay, *pp);
  return s;
}

void PlayerPlanes::PrintLoadoutButtons(const BombBay* bay, const PlayerPlane& pp) const {
  showAll(bombButtons, false);
  // The check for an empty button list must come before the subtraction below, because an unsigned
  // zero minus one would wrap to a huge count.
  if (!bay || bay->loadout.empty() || bombButtons.empty()) return;
  const std::size_t buttons = bombButtons.size() - 1;  // the last one is the marker
  for (std::size_t i = 0; i < buttons && i < bay->loadout.size(); ++i) {
    eng::SceneObject* b = bombButtons[i].get();
    if (!b) continue;
    // The leading colons are needed: inside this class the plain name means the Loadout method,
    // not the type.
    const ::Loadout& l = bay->loadout[i];
    std::string text;
    // Four bombs and two rockets give two lines, bombs first. With only one of the two there is no
    // line break.
    if (l.bombs > 0) text = std::to_string(l.bombs) + "x " + GetBombName(static_cast<int>(l.bombType));
    if (l.bombs > 0 && l.rockets > 0) text += "\n";
    if (l.rockets > 0) text += std::to_string(l.rockets) + "x " + Trl::Get("tRocket");
    // Activated before the text is set, since TextChanged is sent only when the text's object is
    // active.
    b->setActive(true);
    if (eng::TextMesh* t = b->getComponentInChildren<eng::TextMesh>(true)) {
      t->setText(text);
      if (t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged");
    }
  }
  // A negative loadout id counts as the first loadout. An id beyond the buttons or the bay's
  // loadouts leaves the marker hidden, as it was set at the top.
  const auto chosen = static_cast<std::size_t>(std::max(pp.loadoutID, 0));
  eng::SceneObject* marker = bombButtons.back().get();
  eng::SceneObject* at = chosen < buttons && chosen < bay->loadout.size() ? bombButtons[chosen].get() : nullptr;
  if (!marker || !at) return;
  eng::Vec3 p = at->transform().position();
  // The marker takes the chosen button's place, shifted by 0.2 along z so that the two do not
  // coincide.
  p.z -= 0.2f;
  marker->transform().setPosition(p);
  marker->setActive(true);
}

void PlayerPlanes::PrintStats() { setText(paramsTM, GetPlaneParamText(planeBody.get(), playerPlane.get())); }

// The scene finds fields and button operations by these strings, so changing one breaks the
// binding even though the code still compiles.
ENG_REFLECT(PlayerPlanes) {
  t.field("newPlaneColorID", &PlayerPlanes::newPlaneColorID);
  t.field("hangarPos", &PlayerPlanes::hangarPos);
  t.field("planeEN", &PlayerPlanes::planeEN);
  t.field("planeGER", &PlayerPlanes::planeGER);
  t.field("planeRUS", &PlayerPlanes::planeRUS);
  t.field("planeUS", &PlayerPlanes::planeUS);
  t.field("planeJAP", &PlayerPlanes::planeJAP);
  t.field("tm", &PlayerPlanes::tm);
  t.field("tmState", &PlayerPlanes::tmState);
  t.field("checkboxDefaultPlane", &PlayerPlanes::checkboxDefaultPlane);
  t.field("paramsTM", &PlayerPlanes::paramsTM);
  t.field("paramsListTM", &PlayerPlanes::paramsListTM);
  t.field("buttonInfo", &PlayerPlanes::buttonInfo);
  t.field("tmP", &PlayerPlanes::tmP);
  t.field("bombButtons", &PlayerPlanes::bombButtons);
  t.field("shopButtons", &PlayerPlanes::shopButtons);
  t.field("hangarButtons", &PlayerPlanes::hangarButtons);
  // The indices and the shop flag can be set from the scene too, so the first plane loaded at
  // start-up is the one at this value, not necessarily the first owned.
  t.field("pIndex", &PlayerPlanes::pIndex);
  t.field("sIndex", &PlayerPlanes::sIndex);
  t.field("inShop", &PlayerPlanes::inShop);
  t.message("ShowNextPlane", &PlayerPlanes::ShowNextPlane);
  t.message("ShowPrewPlane", &PlayerPlanes::ShowPrewPlane);
  t.message("ShowNextReadyToFlyPlane", &PlayerPlanes::ShowNextReadyToFlyPlane);
  t.message("ShowNextShopPlane", &PlayerPlanes::ShowNextShopPlane);
  t.message("ShowPrewShopPlane", &PlayerPlanes::ShowPrewShopPlane);
  t.message("ChangePlaneState", &PlayerPlanes::ChangePlaneState);
  t.message("TryPurchasePlane", &PlayerPlanes::TryPurchasePlane);
  t.message("EndPlaneShop", &PlayerPlanes::EndPlaneShop);
  // Unlike EndPlaneShop, this only clears the flag: the plane on the floor and the buttons stay
  // until the next load.
  t.message("ResetIsShop", &PlayerPlanes::ResetIsShop);
  t.message("Loadout", &PlayerPlanes::Loadout);
  t.message("OnSwitchIsDefaultPlane", &PlayerPlanes::OnSwitchIsDefaultPlane);
  t.message("SaveGameNow", &PlayerPlanes::SaveGameNow);
  t.message("ShowPlaneInfo", &PlayerPlanes::ShowPlaneInfo);
}
