/*
 * Lists the player's pilots and the candidates for hire as clickable tags, and handles assigning,
 * hiring and training them. Opening the window or changing its mode requests a refill;
 * FillPilotsNow then destroys the old tags and lays out new ones a frame later. A clicked tag acts
 * by its own mode, which can differ from the window's, and calls back into the window to refill or
 * leave. Selection travels through static state: PilotButton stores the seat and skill that the
 * assign list filters by, and StartTraining stores the pilot that the train buttons show and
 * improve.
 */
#include "screens/menu_pilots.hpp"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/economy.hpp"
#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "screens/message_box.hpp"
#include "screens/pilots_in_plane.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_clipped_scroll.hpp"

namespace {

void textChanged(eng::TextMesh* t) {
  if (t && t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged", {}, eng::Receiver::Optional);
}

void setShown(eng::SceneObject* o, bool shown) {
  if (o) o->setActive(shown);
}

// The button of a tag or a price: the object above the text.
eng::SceneObject* parentOf(const eng::Component* c) {
  if (!c) return nullptr;
  eng::Transform* p = c->object().transform().parent();
  return p ? &p->object() : nullptr;
}

void setText(eng::TextMesh* t, std::string s) {
  if (t) t->setText(std::move(s));
}

void setColor(eng::TextMesh* t, const eng::Color& c) {
  if (t) t->setColor(c);
}

// Tint of the tag's skill bars: green, its alpha the level.
constexpr eng::Color kSkillBarColor{0.0f, 1.0f, 0.0f, 0.0f};
constexpr eng::Color kCandidateNameColor{1.0f, 0.9f, 0.5f, 1.0f};
constexpr eng::Color kReadyColor{0.7f, 1.0f, 0.7f, 1.0f};
constexpr eng::Color kInPlaneColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr eng::Color kWoundedColor{1.0f, 0.8f, 0.8f, 1.0f};

// Each level adds 0.2 of opacity, so level 3 gives 0.6; negative levels count as 0 and give an
// invisible bar.
float levelAlpha(int level) { return 0.2f * static_cast<float>(std::clamp(level, 0, Pilot::kMaxSkill)); }

}  // namespace

// Only the alpha changes here, so the bar keeps the colour of its material. The tags' own bars are
// instead recoloured completely in UpdateSkills.
void SetPilotLevelBar(eng::Renderer* bar, int level) {
  if (!bar) return;
  auto m = bar->material();
  if (!m) return;
  eng::Color c = m->color();
  c.a = levelAlpha(level);
  m->setColor(c);
}

// ---- MenuPilots ----

void MenuPilots::awake() {
  instance = this;
  setShown(icon.get(), false);
  setShown(buttonShowRecruit.get(), false);
  // The panel's texts name their keys in the scene; the panel shows the first line of each.
  for (const auto& r : infoSkillsDescr)
    if (eng::TextMesh* t = r.get()) {
      std::string s = Trl::Get(t->text());
      if (const auto cut = s.find('\n'); cut != std::string::npos) s.resize(cut);
      t->setText(std::move(s));
    }
  // The starting place is remembered because each fill positions the hand relative to it; working
  // from the current place would add up the offsets.
  if (eng::SceneObject* hand = recruitTutorialHand.get())
    recruitTutorialHandDefaultLocation = hand->transform().localPosition();
}

void MenuPilots::onEnable() {
  if (PilotInfoTag* back = buttonOpenedTraining.get()) {
    // Back from training: only the trained pilot's bars changed.
    back->UpdateSkills();
    // The reference marks a return from training and is used once. Any later opening takes the
    // other branch and rebuilds the list.
    buttonOpenedTraining.reset();
  } else {
    fillPilots = true;
  }
  // During this tutorial step each opening draws a new set of candidates, even when some are left.
  if (Tutorial::step == kTutorialRecruitStep) InitPilotsToRecruit();
  showHideInAssignMode();
}

void MenuPilots::onDisable() {
  // An open skills panel is closed through its own back button, which also restores what it hid.
  // The window is already hidden here and a hidden button receives no messages, so the button's
  // show-and-hide actions are run directly.
  eng::SceneObject* back = infoSkillsBackButton.get();
  if (!back) return;
  const eng::Transform* p = back->transform().parent();
  // The panel's own flag is tested because its state in the hierarchy is already inactive while
  // the window is being disabled.
  if (!p || !p->object().ownActive()) return;
  for (MUI_click_ShowHideObjects* action : back->getComponents<MUI_click_ShowHideObjects>()) action->Click();
}

void MenuPilots::update() {
  if (!fillPilots) return;
  // Cleared before the fill is requested, so several mode changes within one frame lead to a
  // single refill.
  fillPilots = false;
  UpdatePilotsList(false);
}

void MenuPilots::onDestroy() {
  // Another window may have registered itself in awake meanwhile; its registration must survive
  // the destruction of this one.
  if (instance.get() == this) instance.reset();
}

void MenuPilots::setMode(int m) {
  mode = m;
  // A remembered training tag would make the next onEnable update only that tag's bars, while a
  // new mode needs the whole list rebuilt.
  buttonOpenedTraining.reset();
  fillPilots = true;
  showHideInAssignMode();
}

void MenuPilots::showHideInAssignMode() {
  for (const auto& r : hideInAssignMode) setShown(r.get(), mode != kModeAssign);
}

void MenuPilots::Assign() { setMode(kModeAssign); }
void MenuPilots::Train() { setMode(kModeTrain); }
void MenuPilots::Recruit() { setMode(kModeRecruit); }

// Leaving recruit mode stays in this window and falls back to training, with the list moved to the
// candidates. From the other modes the window closes, returning to the hangar after assigning and
// to the base otherwise.
void MenuPilots::GoBack() {
  if (mode == kModeRecruit) {
    mode = kModeTrain;
    UpdatePilotsList(true);
    return;
  }
  setShown(mode == kModeAssign ? hangarWindow.get() : baseWindow.get(), true);
  object().setActive(false);
}

void MenuPilots::StartTraining(PilotInfoTag* button, const PilotPtr& p) {
  if (mode != kModeTrain || !button) return;
  // Must be set before trainWindow is shown, because the train buttons print this pilot's name,
  // level and price as they are enabled.
  TrainButton::pilot = p;
  if (auto* w = object().getComponent<ControllerSelectionWindow>())
    w->OneTimeChangeDefaultFirstSelected(parentOf(button->tmB.get()));
  buttonOpenedTraining = button;
  setShown(trainWindow.get(), true);
  object().setActive(false);
}

void MenuPilots::RemovePilot(const PilotPtr& p) {
  if (!p) return;
  // The slot is emptied and not erased, so the remaining candidates keep their positions. When the
  // last one is gone, the next fill draws a new set.
  for (auto& c : pilotsToRecruit)
    if (c == p) c.reset();
  UpdatePilotsList(true);
}

void MenuPilots::UpdatePilotsList(bool afterRecruit) { startTask(fillTask(afterRecruit), "FillPilots"); }

eng::Task MenuPilots::fillTask(bool afterRecruit) {
  // The wait matters when a tag's own Click asked for the refill: filling destroys the tags, and
  // this lets the handler finish first.
  co_await eng::NextFrame{};
  FillPilotsNow(afterRecruit);
}

bool MenuPilots::candidatesLeft() const {
  return std::any_of(pilotsToRecruit.begin(), pilotsToRecruit.end(), [](const PilotPtr& p) { return p != nullptr; });
}

// Replaces the candidates with 4 to 6 new pilots whose skills cycle through the first three kinds.
// With 5 the slots get skills 0, 1, 2, 0, 1, so each of the three kinds is present at least once.
void MenuPilots::InitPilotsToRecruit() {
  const int n = eng::Random::global().rangeInclusive(4, 6);
  pilotsToRecruit.assign(static_cast<std::size_t>(n), nullptr);
  for (int k = n - 1; k >= 0; --k) {
    auto p = std::make_shared<Pilot>();
    p->Init(static_cast<ePilotSkill>(k % 3));
    pilotsToRecruit[static_cast<std::size_t>(k)] = std::move(p);
  }
}

MUI_ClippedScroll* MenuPilots::clippedScroll() const {
  return object().getComponentInChildren<MUI_ClippedScroll>(true);
}

// Copies the hidden template into one cell of the list. The position counts in units of
// buttonSize, with y growing downwards. Returns null, after a single warning, when the template or
// its PilotInfoTag is missing, and FillPilotsNow then gives up the fill.
PilotInfoTag* MenuPilots::createButton(const PilotPtr& p, int tagMode, float x, float y) {
  eng::SceneObject* tpl = icon.get();
  if (!tpl) {
    eng::log::warnOnce("MenuPilots:noIcon", "MenuPilots on \"{}\": no tag template", name());
    return nullptr;
  }
  // The template is shown while it is copied so that the copy comes out shown.
  tpl->setActive(true);
  const eng::Vec3 at = tpl->transform().position();
  const float s = MUI_data::scale;
  eng::SceneObject* copy = eng::World::current().instantiate(*tpl, tpl->transform().parent(), true);
  // These are world positions, so the cell offset is multiplied by the interface scale; y is
  // subtracted to place later rows lower.
  copy->transform().setPositionAndRotation({at.x + buttonSize.x * x * s, at.y - buttonSize.y * y * s, at.z},
                                           tpl->transform().rotation());
  tpl->setActive(false);
  auto* tag = copy->getComponent<PilotInfoTag>();
  if (!tag) {
    eng::log::warnOnce("MenuPilots:noTag", "MenuPilots on \"{}\": the tag template has no PilotInfoTag", name());
    return nullptr;
  }
  // Called directly: a copy made while the window is hidden cannot receive messages.
  tag->SetParentWnd(this);
  if (p) {
    // The mode goes first because SetPilot chooses the button label, the colours and the state
    // text by it.
    tag->SetMode(tagMode);
    tag->SetPilot(p);
  }
  return tag;
}

// Rebuilds the whole list: own pilots first, then candidates, in one continuous two-column grid.
// It ends by fitting the scroll area and, after a hire or in the recruit tutorial, moving to the
// candidates.
void MenuPilots::FillPilotsNow(bool afterRecruit) {
  if (!candidatesLeft()) InitPilotsToRecruit();

  for (const auto& r : buttons)
    if (PilotInfoTag* t = r.get()) {
      // Hidden at once, so the old tags do not show beside the new ones whenever the destruction
      // takes effect.
      t->object().setActive(false);
      eng::destroy(&t->object());
    }
  buttons.clear();
  firstButtonIdex = -1;
  const int own = Player::GetPilotsCount();
  // Each pilot has a fixed slot, whether or not a tag is made for it. With 6 own pilots and 5
  // candidates there are 11 slots, and candidate 2 is slot 8. Filtered pilots leave their slot
  // empty, and SelectFirstButton relies on this split.
  buttons.resize(static_cast<std::size_t>(own) + pilotsToRecruit.size());

  float x = -tagOffset.x;
  float y = 0.0f;
  auto advance = [&] {
    // With a positive tagOffset.x the cells run left, right, then left on the next row: (-x, 0),
    // (x, 0), (-x, y), (x, y). A new row starts only after the right column has been used.
    if (x > 0.0f) y += tagOffset.y;
    x = -x;
  };

  const ePilotSkill seatSkill = PilotsInPlane::pilotType;
  const PlayerPlane* shown = PlayerPlanes::playerPlane.get();
  // Recruit mode shows the own pilots for comparison; only candidates carry a price.
  const int ownTagMode = mode == kModeRecruit ? kModeTrain : mode;
  // One pass per state groups the tags as ready, in a plane, then wounded, while the slot index
  // still follows the player's own order.
  for (const ePilotState pass : {ePilotState::ready, ePilotState::inPlane, ePilotState::wounded}) {
    for (int i = 0; i < own; ++i) {
      const PilotPtr p = Player::GetPilot(i);
      if (!p || p->GetState() != pass) continue;
      if (mode == kModeAssign) {
        // A seat can be offered only to pilots with some level in its skill. Those already sitting
        // in the displayed plane are left out as well.
        if (p->GetSkill(seatSkill) <= 0) continue;
        const PlayerPlanePtr with = Player::GetPlayerPlaneWithPilot(p.get());
        if (with && with.get() == shown) continue;
      }
      PilotInfoTag* tag = createButton(p, ownTagMode, x, y);
      if (!tag) return;
      buttons[static_cast<std::size_t>(i)] = tag;
      // This is the first tag in display order, which need not be the lowest index: if pilot 0 is
      // wounded and pilot 2 is ready, it becomes 2.
      if (firstButtonIdex < 0) firstButtonIdex = i;
      advance();
    }
  }

  setShown(buttonShowRecruit.get(), false);
  showRecruitOffsetY = 0.0f;

  // Candidates are listed in the assign and train modes too, once the tutorial allows it. They
  // continue the grid, so the first one may stand beside the last own pilot.
  if (mode >= kModeAssign && Tutorial::ShowPilots()) {
    bool first = true;
    for (std::size_t k = 0; k < pilotsToRecruit.size(); ++k) {
      const PilotPtr& p = pilotsToRecruit[k];
      if (!p) continue;
      if (mode == kModeAssign && p->GetSkill(seatSkill) <= 0) continue;
      if (first) {
        // The row of the first candidate becomes the scroll target of OnShowRecruits. The hand
        // moves by the same cell offset in local coordinates, which is why the interface scale is
        // not applied here.
        showRecruitOffsetY = y * buttonSize.y;
        if (eng::SceneObject* hand = recruitTutorialHand.get())
          hand->transform().setLocalPosition(recruitTutorialHandDefaultLocation +
                                             eng::Vec3{x * buttonSize.x, -y * buttonSize.y, 0.0f});
        setShown(buttonShowRecruit.get(), true);
        first = false;
      }
      // Candidates get the recruit mode whatever the window's mode, so clicking one hires it even
      // from the assign list.
      PilotInfoTag* tag = createButton(p, kModeRecruit, x, y);
      if (!tag) return;
      buttons[static_cast<std::size_t>(own) + k] = tag;
      advance();
    }
  }

  // The scroll area has to know its new contents before anything scrolls to a candidate.
  if (MUI_ClippedScroll* scroll = clippedScroll()) scroll->AutoAdjustToContents(true);
  if (afterRecruit || Tutorial::step == kTutorialRecruitStep) showCandidatesOrFirst();
}

void MenuPilots::showCandidatesOrFirst() {
  // The button is active exactly when the last fill placed a candidate, so it also tells whether
  // there is a place to scroll to.
  const eng::SceneObject* b = buttonShowRecruit.get();
  if (b && b->ownActive())
    OnShowRecruits();
  else
    SelectFirstButton(true);
}

void MenuPilots::OnShowRecruits() {
  MUI_ClippedScroll* scroll = clippedScroll();
  if (!scroll) return;
  // Works as a toggle: at the candidates it goes back to the top, otherwise it goes to them. The
  // bottom counts as being there, because a short list may end before the target offset is
  // reached.
  if (scroll->IsScrolledToY(showRecruitOffsetY, 0.1f) || scroll->IsScrolledToBottom()) {
    scroll->ScrollToTop();
    // If nothing is clipped, the candidates are visible from the top as well and one of them is
    // selected; otherwise the selection goes to the first own pilot.
    SelectFirstButton(!scroll->HaveClippedContentsY());
  } else {
    scroll->ScrollTo(0.0f, showRecruitOffsetY);
    SelectFirstButton(true);
  }
}

// Selects the first candidate's button if asked to, falling back to the first own pilot when no
// candidate has a tag. The slot split uses the current pilot count, so it matches the list only
// until a pilot is added or removed.
void MenuPilots::SelectFirstButton(bool recruit) {
  int idx = firstButtonIdex;
  if (recruit) {
    const std::size_t own = static_cast<std::size_t>(std::max(Player::GetPilotsCount(), 0));
    for (std::size_t i = own; i < buttons.size(); ++i)
      if (buttons[i]) {
        idx = static_cast<int>(i);
        break;
      }
  }
  auto* w = object().getComponent<ControllerSelectionWindow>();
  if (!w || idx < 0 || static_cast<std::size_t>(idx) >= buttons.size()) return;
  if (PilotInfoTag* t = buttons[static_cast<std::size_t>(idx)].get())
    if (eng::SceneObject* b = parentOf(t->tmB.get())) w->SelectObject(b);
}

// ---- PilotInfoTag ----

void PilotInfoTag::awake() {
  // The spacing is measured from the first two bars as placed in the scene, before UpdateSkills
  // starts moving them. With fewer than two bars it keeps its initial value.
  if (progress.size() >= 2 && progress[0] && progress[1])
    progressDx =
        progress[1]->object().transform().localPosition().x - progress[0]->object().transform().localPosition().x;
}

void PilotInfoTag::SetParentWnd(MenuPilots* w) { parentWnd = w; }

void PilotInfoTag::SetMode(int m) {
  mode = m;
  if (eng::TextMesh* p = tmP.get()) p->object().setActive(m == MenuPilots::kModeRecruit);
}

void PilotInfoTag::SetPilot(PilotPtr p) {
  pilot = std::move(p);
  if (!pilot) return;
  static constexpr const char* kLabels[] = {"tAssign", "tTrainPilot", "tRecruit"};
  // The mode is clamped to index the three labels, so an unexpected value still yields a valid
  // one.
  setText(tmB.get(), Trl::Get(kLabels[std::clamp(mode, 0, 2)]));
  textChanged(tmB.get());
  if (eng::Renderer* r = portrait.get()) r->setSharedMaterial(pilot->GetMaterial(true));
  UpdateSkills();
  setText(tmP.get(), std::to_string(pilot->RecruitPrice()));
  textChanged(tmP.get());
  setText(tmN.get(), pilot->GetName());
  // A candidate has no state to report, so the state text is emptied and the name gets its own
  // colour. For own pilots both texts share the colour of the state, and for one in a plane the
  // text is that plane's short name.
  if (mode == MenuPilots::kModeRecruit) {
    setText(tmA.get(), "");
    setColor(tmN.get(), kCandidateNameColor);
  } else {
    const ePilotState state = pilot->GetState();
    if (state == ePilotState::inPlane) {
      const PlayerPlanePtr plane = Player::GetPlayerPlaneWithPilot(pilot.get());
      setText(tmA.get(), plane ? plane->GetNameShort() : std::string());
    } else {
      setText(tmA.get(), Trl::Get("tPilotState_" + std::to_string(static_cast<int>(state))));
    }
    textChanged(tmA.get());
    const eng::Color c = state == ePilotState::ready     ? kReadyColor
                         : state == ePilotState::inPlane ? kInPlaneColor
                                                         : kWoundedColor;
    setColor(tmN.get(), c);
    setColor(tmA.get(), c);
  }
  textChanged(tmN.get());
}

// Shows a bar for each skill above zero and closes the gaps. With levels 0, 3, 0, 2 the second bar
// moves to the first place and the fourth to the second. Without a pilot all levels count as zero.
void PilotInfoTag::UpdateSkills() {
  if (progress.empty() || !progress[0]) return;
  const float x0 = progress[0]->object().transform().localPosition().x;
  int shown = 0;
  for (std::size_t i = 0; i < progress.size() && i < static_cast<std::size_t>(Pilot::kSkillCount); ++i) {
    eng::Renderer* bar = progress[i].get();
    if (!bar) continue;
    const int level = pilot ? pilot->GetSkill(static_cast<int>(i)) : 0;
    if (level <= 0) {
      bar->object().setActive(false);
      continue;
    }
    bar->object().setActive(true);
    if (auto m = bar->material()) {
      eng::Color c = kSkillBarColor;
      c.a = levelAlpha(level);
      m->setColor(c);
    }
    eng::Transform& tr = bar->object().transform();
    eng::Vec3 at = tr.localPosition();
    // The first bar, when shown, always takes place 0, so it never leaves x0 and the value read on
    // the next call is the same.
    at.x = x0 + progressDx * static_cast<float>(shown);
    tr.setLocalPosition(at);
    ++shown;
  }
}

void PilotInfoTag::Click() {
  if (!pilot) return;
  MenuPilots* wnd = parentWnd.get();
  switch (mode) {
    case MenuPilots::kModeRecruit: {
      const int price = pilot->RecruitPrice();
      // In this tutorial step a missing sum is granted as the full price, so the player cannot get
      // stuck: 5 gold and a price of 20 become 25, leaving 5 after the hire.
      if (Tutorial::step == MenuPilots::kTutorialRecruitStep && Player::GetGold() < price) Player::AddGold(price);
      if (Player::GetGold() < price) {
        Radio::MessageBase("NotEnoughGold");
        MessageBox::Show(Trl::Get("t_NotEnoughGold"));
        return;
      }
      // A structure list too short to hold the barracks counts as 0, which leaves no room and
      // refuses the hire.
      const int barracks = static_cast<std::size_t>(eBuilding::barracks) < Player::structures.size()
                               ? Player::structures[static_cast<std::size_t>(eBuilding::barracks)]
                               : 0;
      // Capacity is the barracks value times pilotsInBarrack: 2 times 4 allows 8, so a player with
      // 8 pilots is refused. The product is computed in long long to avoid overflow with large
      // values.
      if (static_cast<long long>(Player::GetPilotsCount()) >=
          static_cast<long long>(barracks) * static_cast<long long>(Player::pilotsInBarrack)) {
        Radio::MessageBase("NotEnoughBarracks");
        MessageBox::Show(Trl::Get("t_NotEnoughBarracks"));
        return;
      }
      Player::AddGold(-price);
      Player::AddPilot(pilot);
      // Gold was spent: the hire must survive a crash before the next save.
      Player::Save();
      Radio::Message(eRadio::pilotRecruited);
      // Comes after AddPilot, so the refill finds the pilot among the player's own and no longer
      // among the candidates.
      if (wnd) wnd->RemovePilot(pilot);
      break;
    }
    case MenuPilots::kModeTrain:
      // The recruit mode lists the own pilots with this mode for comparison only.
      if (!wnd || wnd->mode != MenuPilots::kModeTrain) return;
      wnd->StartTraining(this, pilot);
      break;
    // Assignment puts the pilot into the seat chosen earlier by PilotButton. Wounded pilots stay
    // in the list but clicking them does nothing.
    default: {
      if (pilot->GetState() == ePilotState::wounded) return;
      const PlayerPlanePtr plane = PlayerPlanes::playerPlane;
      if (!plane) return;
      // The pilot leaves any former plane before taking the new seat, so he is not left in two
      // planes.
      pilot->RemoveFromPlane();
      plane->SetPilot(PilotsInPlane::seat, Player::GetPilotIndex(pilot.get()));
      SetPilot(pilot);
      Radio::Message(eRadio::pilotAssignedToPlane);
      PlayerPlanes::PrintState();
      if (wnd) {
        // Requested before GoBack, which in assign mode hides this window and shows the hangar.
        wnd->UpdatePilotsList(false);
        wnd->GoBack();
      }
      break;
    }
  }
}

// ---- PilotButton ----

void PilotButton::SetType(ePilotSkill s) {
  const int row = std::clamp(static_cast<int>(s), 0, Pilot::kSkillCount - 1);
  // The icon texture is read as four rows counted from the bottom: skill 0 uses offset 0.75, skill
  // 1 uses 0.5 and skill 3 uses 0.
  if (eng::Renderer* r = icon.get())
    if (auto m = r->material()) m->setTextureOffset("_MainTex", {0.0f, static_cast<float>(3 - row) * 0.25f});
  pilotType = s;
  setShown(hand.get(), true);
}

void PilotButton::SetSeat(int s) { seat = s; }

void PilotButton::SetMaterial(std::shared_ptr<eng::Material> m) {
  if (auto* r = object().getComponent<eng::Renderer>()) r->setSharedMaterial(std::move(m));
  // A seat showing its skill icon has the hand visible; giving it a material hides the hand again.
  setShown(hand.get(), false);
}

// Records which seat is being filled and which skill it needs. MenuPilots filters the assign list
// by pilotType, and a tag's Click places the pilot into seat.
void PilotButton::Click() {
  PilotsInPlane::selectSeatAfterFill = seat;
  PilotsInPlane::seat = seat;
  PilotsInPlane::pilotType = pilotType;
}

// ---- TrainButton ----

std::string TrainButton::GetSkillValueText(ePilotSkill skill, int skillVal) {
  int a = 0;
  int b = 0;
  switch (skill) {
    case ePilotSkill::fighterPilot: a = 15, b = 10; break;
    case ePilotSkill::bomberPilot: a = 14, b = 0; break;
    case ePilotSkill::gunner: a = 13, b = 20; break;
    case ePilotSkill::bombardier: a = 12, b = 7; break;
    default: return {};
  }
  // The bonus is a per level plus b, so a fighter pilot at level 3 shows 15 * 3 + 10 = 55%. Level
  // 0 shows 0% and not the bare b. Saturating arithmetic keeps extreme levels from overflowing.
  const int n = skillVal <= 0 ? 0 : eng::saturatingAdd(eng::saturatingMul(a, skillVal), b);
  return std::to_string(n) + "%";
}

int TrainButton::level() const { return pilot ? pilot->GetSkill(skill) : 0; }

// The first level costs 200, later ones 20 per current level plus 20: 40 from level 1, 100 from
// level 4. Above level 4 the price is 0, meaning there is nothing more to buy.
int TrainButton::Price() const {
  const int l = level();
  if (l > 4) return 0;
  const int base = l <= 0 ? 200 : 20 * l + 20;
  const int t = Player::GetSkill(eSkills::trainingCosts);
  // Each point of trainingCosts takes off 5%. From level 2 with 3 points, 60 becomes 51; the coach
  // booster then halves that to 25.5, cut to 25.
  int price = eng::truncToInt((100.0f - 5.0f * static_cast<float>(t)) / 100.0f * static_cast<float>(base));
  if (Premium::HasBooster(static_cast<int>(eBooster::coach))) price = eng::truncToInt(static_cast<float>(price) * 0.5f);
  return price;
}

void TrainButton::onEnable() { Print(); }

void TrainButton::Print() {
  const int l = level();
  if (pilot) setText(tn.get(), pilot->GetName());
  textChanged(tn.get());
  SetPilotLevelBar(progress.get(), l);
  const std::string k = std::to_string(static_cast<int>(skill));
  setText(tm.get(), Trl::Get("tSkill_" + k));
  setText(tmD.get(), Trl::Get("tSkill_" + k + "_D") + " " + GetSkillValueText(skill, l));
  const int price = Price();
  setText(tmP.get(), std::to_string(price));
  // A price of 0 hides the whole object above the price text, so a fully trained skill offers no
  // purchase.
  setShown(parentOf(tmP.get()), price > 0);
  textChanged(tm.get());
  textChanged(tmD.get());
}

void TrainButton::Click() {
  // The same limit as in Price: without it a finished skill would be raised for its price of 0.
  if (!pilot || level() > 4) return;
  const int price = Price();
  if (Tutorial::step == kTutorialTrainingStep && Player::GetSilver() < price) Player::AddSilver(price);
  if (Player::GetSilver() < price) {
    Radio::MessageBase("NoSilver");
    MessageBox::Show(Trl::Get("t_NoSilver"));
    return;
  }
  Player::AddSilver(-price);
  pilot->AddSkill(static_cast<int>(skill));
  // Printed after the skill has risen, so the bar, the percentage and the cost of the next level
  // are current. The pilot's tag in the list catches up when MenuPilots is enabled again.
  Print();
  Radio::Message(eRadio::pilotTrained);
  Player::Save();
}

ENG_REFLECT(MenuPilots) {
  t.field("mode", &MenuPilots::mode);
  t.field("icon", &MenuPilots::icon);
  t.field("tagOffset", &MenuPilots::tagOffset);
  t.field("buttonShowRecruit", &MenuPilots::buttonShowRecruit);
  t.field("recruitTutorialHand", &MenuPilots::recruitTutorialHand);
  t.field("hideInAssignMode", &MenuPilots::hideInAssignMode);
  t.field("trainWindow", &MenuPilots::trainWindow);
  t.field("hangarWindow", &MenuPilots::hangarWindow);
  t.field("baseWindow", &MenuPilots::baseWindow);
  t.field("infoSkillsDescr", &MenuPilots::infoSkillsDescr);
  t.field("infoSkillsBackButton", &MenuPilots::infoSkillsBackButton);
  t.message("Assign", &MenuPilots::Assign);
  t.message("Train", &MenuPilots::Train);
  t.message("Recruit", &MenuPilots::Recruit);
  t.message("GoBack", &MenuPilots::GoBack);
  t.message("OnShowRecruits", &MenuPilots::OnShowRecruits);
  t.message("UpdatePilotsList", &MenuPilots::UpdatePilotsList);
}

ENG_REFLECT(PilotInfoTag) {
  t.field("tmN", &PilotInfoTag::tmN);
  t.field("tmA", &PilotInfoTag::tmA);
  t.field("tmP", &PilotInfoTag::tmP);
  t.field("tmB", &PilotInfoTag::tmB);
  t.field("progress", &PilotInfoTag::progress);
  t.field("portrait", &PilotInfoTag::portrait);
  t.message("SetParentWnd", &PilotInfoTag::SetParentWnd);
  t.message("SetMode", &PilotInfoTag::SetMode);
  t.message("SetPilot", &PilotInfoTag::SetPilot);
  t.message("Click", &PilotInfoTag::Click);
}

ENG_REFLECT(PilotButton) {
  t.field("icon", &PilotButton::icon);
  t.field("hand", &PilotButton::hand);
  t.message("SetSeat", &PilotButton::SetSeat);
  t.message("SetType", &PilotButton::SetType);
  t.message("SetMaterial", &PilotButton::SetMaterial);
  t.message("Click", &PilotButton::Click);
}

// The skill is set per button in the scene, while the pilot is shared by all train buttons and
// comes from MenuPilots::StartTraining, so it is not listed here.
ENG_REFLECT(TrainButton) {
  t.field("skill", &TrainButton::skill);
  t.field("tn", &TrainButton::tn);
  t.field("tm", &TrainButton::tm);
  t.field("tmD", &TrainButton::tmD);
  t.field("tmP", &TrainButton::tmP);
  t.field("progress", &TrainButton::progress);
  t.message("Print", &TrainButton::Print);
  t.message("Click", &TrainButton::Click);
}
