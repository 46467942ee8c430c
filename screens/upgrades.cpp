/*
 * Shows and sells upgrade levels for the plane selected in PlayerPlanes. That plane is read from
 * two sides: `playerPlane` holds the levels and crew, `currentPlane` the scene object with its
 * body, hull and guns. UpgradesList notices a new scene plane and refreshes the buttons, and a
 * pressed button hands its kind and icon to UpgradeBuyWindow. The window derives price, currency
 * and figures from the current level. Paying with money or with a token passes canBuy first and
 * ends in applyUpgrade, which adds the level, redraws and saves.
 */
#include "screens/upgrades.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "core/economy.hpp"
#include "core/pilot.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "flight/cannon.hpp"
#include "flight/hull.hpp"
#include "flight/plane_body.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/menu_pilots.hpp"
#include "screens/message_box.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_selection_window.hpp"

namespace {

constexpr int kUpgrade20mm = static_cast<int>(eUpgrade::cannonAmmp20mm);
constexpr int kUpgradeCooling = static_cast<int>(eUpgrade::cannonCooling);
// Crew training has no upgrade kind of its own here: the value of `num` stands for it, and Print
// adds the crew list for that value.
constexpr int kUpgradeCrew = static_cast<int>(eUpgrade::num);

void textChanged(eng::TextMesh* t) {
  // A hidden text gets no message, so callers set its visibility before calling this.
  if (t && t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged", {}, eng::Receiver::Optional);
}

void setShown(const eng::Ref<eng::SceneObject>& o, bool shown) {
  if (eng::SceneObject* p = o.get()) p->setActive(shown);
}

// A number as the interface writes it (no trailing zeros: 5.5, 6).
std::string number(float v) {
  const std::array<TrlArg, 1> args{TrlArg(v)};
  return Trl::FormatPattern("{0}", args);
}

Cannon20mm* cannon20mmOf(const eng::SceneObject* plane) {
  return plane ? plane->getComponentInChildren<Cannon20mm>(true) : nullptr;
}

// The cannon-cooling upgrade acts on the data sheet's main gun, so that gun alone decides
// whether a plane can take it, for the panel, the window and the purchase alike.
bool hasMainGun(const PlaneBody* pb) { return pb && pb->HasCannon(); }

}  // namespace

void SetUpgradeLevelBar(eng::Renderer* bar, int level) {
  if (!bar) return;
  auto m = bar->material();
  if (!m) return;
  eng::Color c = m->color();
  // The level is shown as opacity, 0.2 for each step: level 0 is invisible and level 2 gives 0.4.
  // The clamp keeps levels outside the range from producing other values; red, green and blue stay
  // untouched.
  c.a = 0.2f * static_cast<float>(std::clamp(level, 0, PlayerPlane::kMaxUpgrade));
  m->setColor(c);
}

// ---- UpgradesList ----

void UpgradesList::update() {
  eng::SceneObject* current = PlayerPlanes::currentPlane.get();
  // Work is done only when the plane changes. A change to no plane also gets through and hides
  // both gun buttons.
  if (plane == current) return;
  plane = current;
  setShown(button20mm, cannon20mmOf(current) != nullptr);
  const PlaneBody* pb = current ? current->getComponent<PlaneBody>() : nullptr;
  setShown(buttonCannon, hasMainGun(pb));
  for (UpgradeButton* b : object().getComponentsInChildren<UpgradeButton>(true)) b->UpdatePlane();
}

// ---- UpgradeButton ----

void UpgradeButton::onEnable() { UpdatePlane(); }

void UpgradeButton::UpdatePlane() {
  playerPlane = PlayerPlanes::playerPlane;
  eng::SceneObject* current = PlayerPlanes::currentPlane.get();
  // Without a record or a scene plane the earlier body, gun and bar are left as they were.
  if (!playerPlane || !current) return;
  planeBody = current->getComponent<PlaneBody>();
  canon20mm = cannon20mmOf(current);
  Print();
}

void UpgradeButton::update() {
  // This follows the career record only and redraws the bar. The body and gun references are
  // renewed by UpdatePlane, which UpgradesList calls when the scene plane changes.
  if (PlayerPlanes::playerPlane == playerPlane) return;
  playerPlane = PlayerPlanes::playerPlane;
  if (playerPlane) Print();
}

void UpgradeButton::Print() { SetUpgradeLevelBar(progress.get(), playerPlane ? playerPlane->GetUpgrade(upgrade) : 0); }

void UpgradeButton::Click() {
  const int kind = static_cast<int>(upgrade);
  // The two gun upgrades do nothing on a plane that lacks the gun concerned; other kinds pass
  // straight on.
  if (kind == kUpgrade20mm && !canon20mm) return;
  if (kind == kUpgradeCooling && !hasMainGun(planeBody.get())) return;
  // Registers this button as the next first selection before SetUpgrade hides the hangar window.
  if (auto* w = object().getComponentInParent<ControllerSelectionWindow>(true))
    w->OneTimeChangeDefaultFirstSelected(&object());
  UpgradeBuyWindow* window = buyWindow.get();
  if (!window) {
    eng::log::warnOnce("UpgradeButton:noWindow", "UpgradeButton on \"{}\": no buy window", name());
    return;
  }
  eng::Renderer* r = icon.get();
  // A button without an icon passes null, and the window then keeps the material it already shows.
  window->SetUpgrade(upgrade, r ? r->sharedMaterial() : nullptr);
}

// ---- UpgradeBuyWindow ----

void UpgradeBuyWindow::SetUpgrade(eUpgrade u, const std::shared_ptr<eng::Material>& m) {
  // The kind must be stored before the window is activated, because onEnable takes the plane and
  // prints for this kind. The Print at the end covers a window that was already open, where
  // activating it again changes nothing.
  upgrade = u;
  if (eng::Renderer* r = icon.get(); r && m) r->setSharedMaterial(m);
  object().setActive(true);
  setShown(hangarWindow, false);
  Print();
}

void UpgradeBuyWindow::onEnable() {
  takePlane();
  if (playerPlane) Print();
}

void UpgradeBuyWindow::takePlane() {
  playerPlane = PlayerPlanes::playerPlane;
  // Without a record the older body, hull and gun references remain, but canBuy refuses because
  // `playerPlane` is empty.
  if (!playerPlane) return;
  eng::SceneObject* current = PlayerPlanes::currentPlane.get();
  planeBody = current ? current->getComponent<PlaneBody>() : nullptr;
  hull = current ? current->getComponent<Hull>() : nullptr;
  canon20mm = cannon20mmOf(current);
}

int UpgradeBuyWindow::level() const { return playerPlane ? playerPlane->GetUpgrade(upgrade) : 0; }

// Basic mode pays in gold at every level; otherwise gold starts at kFirstGoldLevel. Print and
// Click both ask here, so the currency shown is the one charged.
bool UpgradeBuyWindow::UseGold() const { return Player::basicMode || level() >= kFirstGoldLevel; }

int UpgradeBuyWindow::PriceSilver() const {
  const int l = level();
  if (l >= kFirstGoldLevel) return 0;
  // The mechanic booster halves the price and the fraction is cut off: 25 would become 12.
  const float m = Premium::HasBooster(static_cast<int>(eBooster::mechanic)) ? 0.5f : 1.0f;
  return eng::truncToInt(m * static_cast<float>(kSilverStep * l + kSilverBase));
}

int UpgradeBuyWindow::PriceGold() const {
  const int l = level();
  if (l >= kFirstGoldLevel) {
    const float m = Premium::HasBooster(static_cast<int>(eBooster::mechanic)) ? 0.5f : 1.0f;
    return eng::truncToInt(m * static_cast<float>(kGoldStep * l));
  }
  // Below the gold levels only basic mode has a gold price, derived from the silver one. The
  // booster's discount is already contained in PriceSilver and must not be applied again.
  return Player::basicMode ? PriceSilver() / kBasicGoldDivisor : 0;
}

bool UpgradeBuyWindow::canBuy() const {
  // Asked before anything is paid. The gun checks of UpgradeButton::Click are repeated because the
  // window keeps its kind when it is enabled again, possibly with another plane.
  if (!playerPlane || !playerPlane->CanUpgrade(static_cast<int>(upgrade))) return false;
  const int kind = static_cast<int>(upgrade);
  if (kind == kUpgrade20mm && !canon20mm) return false;
  if (kind == kUpgradeCooling && !hasMainGun(planeBody.get())) return false;
  return true;
}

std::string UpgradeBuyWindow::crewText() const {
  std::string out;
  if (!playerPlane) return out;
  const std::vector<ePilotSkill> seats = playerPlane->GetPilotTypes();
  bool gunnerListed = false;
  for (std::size_t i = 0; i < seats.size(); ++i) {
    const ePilotSkill seat = seats[i];
    // Gunners train alike: the first gunner seat speaks for all of them.
    if (seat == ePilotSkill::gunner) {
      if (gunnerListed) continue;
      gunnerListed = true;
    }
    // `i` must stay the seat's own number, as it also looks up the pilot; skipped gunners
    // therefore still count. A negative id means that nobody sits there.
    const int id = playerPlane->GetPilotID(static_cast<int>(i));
    const PilotPtr pilot = id >= 0 ? Player::GetPilot(id) : nullptr;
    if (!pilot) continue;
    if (i != 0) out += "\n";
    const int s = pilot->GetSkill(seat);
    out += Trl::Get("tUpgradeD_6_" + std::to_string(static_cast<int>(seat)));
    out += " ";
    // The skill is passed on one lower but not below 0: skill 3 asks for the text of 2, and skill
    // 0 for that of 0.
    out += TrainButton::GetSkillValueText(seat, std::max(s - 1, 0));
  }
  return out;
}

void UpgradeBuyWindow::Print() {
  const int kind = static_cast<int>(upgrade);
  const int l = level();
  // False without a plane or when the plane refuses this upgrade; then both buy buttons are hidden
  // and the figures are left out.
  const bool c = playerPlane && playerPlane->CanUpgrade(kind);
  setShown(buyForTokenButton, c && Premium::HasToken(eToken::upgrade));
  setShown(buyButton, c);
  SetUpgradeLevelBar(progress.get(), l);
  eng::TextMesh* title = tm.get();
  // The buttons and the bar are already up to date here, so a window without a title text loses
  // only its texts.
  if (!title) return;

  const std::string k = std::to_string(kind);
  std::string titleText = Trl::Get("tUpgrade_" + k);
  const std::string basicKey = "tUpgradeD_" + k + "_basicMode";
  // The basic mode wording is used only if a translation exists, else the common one. The line
  // break separates it from the figures added below.
  std::string desc = (Player::basicMode && Trl::Has(basicKey) ? Trl::Get(basicKey) : Trl::Get("tUpgradeD_" + k)) + "\n";

  const bool gold = UseGold();
  const std::string price = std::to_string(gold ? PriceGold() : PriceSilver());
  if (eng::TextMesh* p = tmP.get()) {
    p->setText(price);
    // Both price texts receive the same number and the currency decides which is visible. This
    // comes before textChanged, which ignores hidden texts.
    p->object().setActive(gold);
    textChanged(p);
  }
  if (eng::TextMesh* p = tmPs.get()) {
    p->setText(price);
    p->object().setActive(!gold);
    textChanged(p);
  }

  const PlaneBody* pb = planeBody.get();
  if (c && pb) {
    // The figures give the value at the present level, then what the next level adds. A climb of
    // 10 at level 2 reads "12m/s + 1m/s".
    switch (upgrade) {
      case eUpgrade::enginePower: desc += number(pb->climbing_ms + static_cast<float>(l)) + "m/s + 1m/s"; break;
      case eUpgrade::engineCooling: desc += std::to_string(eng::saturatingAdd(pb->overdrive, l)) + "s + 1s"; break;
      case eUpgrade::handling: {
        // The step is cut to a whole number before it is multiplied: a turnSpeed of 7 gives a step
        // of 3, and level 2 gives 35 + 6, shown as "41°/s + 3°/s".
        const int step = eng::truncToInt(0.5f * static_cast<float>(pb->turnSpeed));
        const int v = eng::saturatingAdd(eng::saturatingMul(5, pb->turnSpeed), eng::saturatingMul(l, step));
        desc += std::to_string(v) + "°/s + " + std::to_string(step) + "°/s";
        break;
      }
      case eUpgrade::armor:
        if (const Hull* h = hull.get()) {
          // Armor goes into the title, ten percent a point: 2 built in plus level 3 makes 50%.
          titleText += " " + std::to_string(eng::saturatingMul(eng::saturatingAdd(h->armor, l), 10)) + "%";
          desc += Trl::Get("tNextUpgrade") + " +10%";
        }
        break;
      case eUpgrade::cannonAmmp20mm:
        if (const Cannon20mm* g = canon20mm.get()) {
          // A step is three tenths of the basic load, cut to a whole number: 25 rounds give 7, so
          // level 2 shows "39 + 7".
          const int step = eng::truncToInt(0.3f * static_cast<float>(g->ammo));
          desc +=
              std::to_string(eng::saturatingAdd(g->ammo, eng::saturatingMul(l, step))) + " + " + std::to_string(step);
        }
        break;
      case eUpgrade::cannonCooling: {
        const Cannon* gun = pb->cannon.get();
        // The delay between shots times the shots in a series, plus one second a level: 0.5 s × 7
        // at level 2 is 5.5, shown as 5. Without a gun it is 0.
        const int v =
            gun ? eng::truncToInt(gun->shootDelay * static_cast<float>(gun->shotsInSeries) + static_cast<float>(l)) : 0;
        desc += std::to_string(v) + "s + 1s";
        break;
      }
      default: break;
    }
  }
  // Outside the check above, so the crew is listed even when the plane can take no further
  // upgrade.
  if (kind == kUpgradeCrew) desc += crewText();

  title->setText(titleText);
  textChanged(title);
  if (eng::TextMesh* d = tmD.get()) {
    d->setText(desc);
    textChanged(d);
  }
}

void UpgradeBuyWindow::Click() {
  if (!canBuy()) return;
  if (UseGold()) {
    const int price = PriceGold();
    // The balance is checked before anything is deducted, so a refused purchase leaves money and
    // level unchanged.
    if (Player::GetGold() < price) {
      Radio::MessageBase("NotEnoughGold");
      MessageBox::Show(Trl::Get("t_NotEnoughGold"));
      return;
    }
    Player::AddGold(-price);
  } else {
    const int price = PriceSilver();
    // The tutorial's upgrade must succeed: the player is handed the silver it costs.
    if (Tutorial::step == kTutorialUpgradeStep && Player::GetSilver() < price) Player::AddSilver(price);
    // Checked after the tutorial's gift, which is the full price and not the shortfall: 30 silver
    // and a price of 100 make 130, leaving 30 after payment.
    if (Player::GetSilver() < price) {
      Radio::MessageBase("NoSilver");
      MessageBox::Show(Trl::Get("t_NoSilver"));
      return;
    }
    Player::AddSilver(-price);
  }
  applyUpgrade();
}

void UpgradeBuyWindow::UpgradeByToken() {
  // Tested before the token is removed, so an upgrade the plane cannot take costs no token.
  if (!canBuy()) return;
  // The token button may still show from before the last token went elsewhere: no token, no level.
  if (!Premium::RemoveToken(eToken::upgrade)) return;
  applyUpgrade();
}

void UpgradeBuyWindow::applyUpgrade() {
  // `playerPlane` is used unchecked: callers must have passed canBuy and taken the payment. Adding
  // the level before Print makes the window show the next step, and saving last stores payment and
  // level together.
  playerPlane->AddUpgrade(static_cast<int>(upgrade));
  Radio::Message(eRadio::planeUpgraded);
  Print();
  Premium::MakeUpgrade();
  Player::Save();
}

ENG_REFLECT(UpgradesList) {
  t.field("button20mm", &UpgradesList::button20mm);
  t.field("buttonCannon", &UpgradesList::buttonCannon);
}

ENG_REFLECT(UpgradeButton) {
  t.field("upgrade", &UpgradeButton::upgrade);
  t.field("icon", &UpgradeButton::icon);
  t.field("progress", &UpgradeButton::progress);
  t.field("buyWindow", &UpgradeButton::buyWindow);
  t.message("UpdatePlane", &UpgradeButton::UpdatePlane);
  t.message("Print", &UpgradeButton::Print);
  t.message("Click", &UpgradeButton::Click);
}

// SetUpgrade is not listed: UpgradeButton calls it directly with the kind and the material.
ENG_REFLECT(UpgradeBuyWindow) {
  t.field("upgrade", &UpgradeBuyWindow::upgrade);
  t.field("icon", &UpgradeBuyWindow::icon);
  t.field("progress", &UpgradeBuyWindow::progress);
  t.field("tm", &UpgradeBuyWindow::tm);
  t.field("tmD", &UpgradeBuyWindow::tmD);
  t.field("tmP", &UpgradeBuyWindow::tmP);
  t.field("tmPs", &UpgradeBuyWindow::tmPs);
  t.field("hangarWindow", &UpgradeBuyWindow::hangarWindow);
  t.field("buyButton", &UpgradeBuyWindow::buyButton);
  t.field("buyForTokenButton", &UpgradeBuyWindow::buyForTokenButton);
  t.message("Print", &UpgradeBuyWindow::Print);
  t.message("Click", &UpgradeBuyWindow::Click);
  t.message("UpgradeByToken", &UpgradeBuyWindow::UpgradeByToken);
}
