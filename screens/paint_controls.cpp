/*
 * Lets the player paint the owned plane in the hangar. A slot button hands its slot id to the
 * choice list, which fills two rows with copies of a hidden template, one for each palette colour
 * or picture id. A click on a copy is sent to its parent, the list, which writes the choice into
 * the plane's own colour record, passes that record to the shown model and saves. A preset button
 * works the other way: it drops the own record and stores a preset id. The parts find each other
 * through static instances.
 */
#include "screens/paint_controls.hpp"

#include <algorithm>
#include <any>
#include <charconv>
#include <cstddef>
#include <string_view>

#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "engine/core/log.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/world.hpp"
#include "missions/current_mission.hpp"
#include "screens/base_menu.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_input.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_scroll.hpp"
#include "world/airplane_material_manager.hpp"
#include "world/change_material.hpp"
#include "world/plane_color_setup.hpp"

ENG_REFLECT(ColorSchemeButton) {
  t.field("schemeType", &ColorSchemeButton::schemeType);
  t.message("Click", &ColorSchemeButton::Click);
}

ENG_REFLECT(ColorTypePick) {
  t.field("slotType", &ColorTypePick::slotType);
  t.field("color", &ColorTypePick::color);
  t.message("Click", &ColorTypePick::Click);
}

ENG_REFLECT(PaintDecalList) {
  t.field("helpText", &PaintDecalList::helpText);
  // The scene data calls this field "template"; the member cannot bear that name because it is a
  // C++ keyword.
  t.field("template", &PaintDecalList::buttonPrefab);
  t.field("distY", &PaintDecalList::distY);
  t.field("decals", &PaintDecalList::decals);
  // ColorButton::Click sends "PaintColor" and "SetDecal" by these strings, so a rename has to be
  // made in both places.
  t.message("PaintColor", &PaintDecalList::PaintColor);
  t.message("SetDecal", &PaintDecalList::SetDecal);
  t.message("SetID", &PaintDecalList::SetID);
  t.message("Reset", &PaintDecalList::Reset);
}

ENG_REFLECT(ColorButton) {
  t.field("colorR", &ColorButton::colorR);
  t.field("decalR", &ColorButton::decalR);
  t.field("planeR", &ColorButton::planeR);
  t.field("planeBkg", &ColorButton::planeBkg);
  t.field("padlock", &ColorButton::padlock);
  // PaintDecalList::Setup fills a fresh copy through these messages: SetPaintColor alone for a
  // colour, SetTextureName and then SetDecal for a picture.
  t.message("SetPaintColor", &ColorButton::SetPaintColor);
  t.message("SetTextureName", &ColorButton::SetTextureName);
  t.message("SetDecal", &ColorButton::SetDecal);
  t.message("Locked", &ColorButton::Locked);
  t.message("Click", &ColorButton::Click);
}

ENG_REFLECT(ColorsList) {
  t.field("colors", &ColorsList::colors);
  t.field("colorsB", &ColorsList::colorsB);
  t.field("buttonsSelector1", &ColorsList::buttonsSelector1);
  t.field("buttonsSelector2", &ColorsList::buttonsSelector2);
  t.field("controllerWindowTypePicks", &ColorsList::controllerWindowTypePicks);
  t.field("controllerWindowColorsList", &ColorsList::controllerWindowColorsList);
  t.field("openSelectSchemesButton", &ColorsList::openSelectSchemesButton);
  t.message("SetColorsAlpha", &ColorsList::SetColorsAlpha);
  t.message("SetColorsBrightness", &ColorsList::SetColorsBrightness);
  t.message("OnPickButtonSelection", &ColorsList::OnPickButtonSelection);
  t.message("OnOpenSchemesSelection", &ColorsList::OnOpenSchemesSelection);
  t.message("OnCloseColorsList", &ColorsList::OnCloseColorsList);
}

namespace {

constexpr int kColorSlots = 6;  // slot ids 0..5 are colours
constexpr int kShapeA = 6;      // then the two masks
constexpr int kShapeB = 7;
constexpr int kFirstDecalSlot = 8;   // then the six decal slots
constexpr float kAlphaOnOpen = 128;  // the palette's alpha when the window is made
// A colour slot past the end of a record's colours is padded with what the mask shader shows
// for a missing colour, so the slots in between keep looking as they did.
const eng::Color kUnpaintedColor{0.5f, 0.5f, 0.5f, 1.0f};

constexpr std::string_view kMaskAPrefix = "PlaneMapA_";
constexpr std::string_view kMaskBPrefix = "PlaneMapB_";
constexpr std::string_view kDecalPrefix = "PlaneDecal_";

void show(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (eng::SceneObject* s = o.get()) s->setActive(on);
}

// A missing renderer or material is skipped, so callers can pass optional scene references without
// a check.
void setColor(eng::Renderer* r, const eng::Color& c) {
  if (!r) return;
  if (const std::shared_ptr<eng::Material> m = r->material()) m->setColor(c);
}

// Folds A to Z and compares other characters exactly. The size test has to come first, because
// std::equal reads b for as long as a lasts.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The record the shown plane wears: its own, else its preset's (read-only), else none.
std::shared_ptr<const PlaneColorSetup> wornRecord(const PlayerPlane& pp) {
  if (pp.colorSetup) return pp.colorSetup;
  if (pp.colorID >= 0) return AirplaneMaterialManager::GetSetupByID(pp.colorID);
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- preset button

void ColorSchemeButton::Click() {
  PlayerPlane* pp = PlayerPlanes::playerPlane.get();
  if (!pp) {
    eng::log::warn("ColorSchemeButton \"{}\": no owned plane in the hangar", name());
    return;
  }
  const int id = ChangeMaterial::GetNationAreaColor(Player::nation, static_cast<eCondition>(schemeType));
  pp->colorID = id;
  // wornRecord prefers an own record to a preset id, so the own record must go or it would hide
  // the preset just chosen. The plane gives up its custom paint here.
  pp->colorSetup.reset();
  if (eng::SceneObject* model = PlayerPlanes::currentPlane.get()) eng::sendMessage(*model, "SetColorID", id);
  Player::Save();
}

// ---------------------------------------------------------------- slot buttons

void ColorTypePick::SetColor() {
  const int slot = static_cast<int>(slotType);
  if (slot < 0 || slot >= kColorSlots) return;
  const PlayerPlane* pp = PlayerPlanes::playerPlane.get();
  if (!pp) return;
  const std::shared_ptr<const PlaneColorSetup> s = wornRecord(*pp);
  // A record may have no colours or fewer than the slot needs; the button then keeps the tint it
  // has.
  if (!s || !s->colors || static_cast<std::size_t>(slot) >= s->colors->size()) return;
  setColor(color.get(), (*s->colors)[static_cast<std::size_t>(slot)]);
}

// Tints the slot button clicked last, so that it follows the colour just chosen from the list
// without reading the record again.
void ColorTypePick::SetColor(const eng::Color& c) {
  if (ColorTypePick* pick = instance.get()) setColor(pick->color.get(), c);
}

void ColorTypePick::Click() {
  // Set before the list is told, because a later click on a choice finds the slot button to update
  // through this reference.
  instance = this;
  if (PaintDecalList* list = PaintDecalList::instance.get()) list->SetID(static_cast<int>(slotType));
}

void ColorTypePick::onEnable() { SetColor(); }

// ---------------------------------------------------------------- choice list

void PaintDecalList::start() {
  instance = this;
  show(buttonPrefab, false);
}

void PaintDecalList::onEnable() {
  // The list is found before its first start too: the slot buttons may be clicked in the frame
  // the window opens.
  instance = this;
  // Each opening starts with no slot picked, so the first click on a slot differs from currentId
  // and builds its choices.
  currentId = -1;
  show(helpText, true);
}

void PaintDecalList::onDisable() {
  ClearButtons();
  currentId = -1;
}

void PaintDecalList::SetID(int id) {
  // A second click on the same slot keeps the row and its scroll position. Refresh calls Setup
  // directly, past this test, because there the slot is the same but the palette has changed.
  if (id == currentId) return;
  currentId = id;
  Setup(id);
}

void PaintDecalList::Refresh() {
  PaintDecalList* list = instance.get();
  // With no slot picked there is nothing to rebuild; the help text stays.
  if (!list || list->currentId < 0) return;
  list->Setup(list->currentId);
}

int PaintDecalList::GetCurrentID() {
  const PaintDecalList* list = instance.get();
  return list ? list->currentId : -1;
}

eng::Vec3 PaintDecalList::ButtonOffset(int i, int n, float distY) {
  // Whole columns: choices i and i + 1 share one for even i.
  const int column = i / 2;
  // Fills two rows column by column and shifts them left by half the width of n / 2 columns. With
  // n = 8 and distY = 2 the shift is 4, so the columns stand at x = -4, -2, 0 and 2, and the rows
  // at y = 0 and 2.
  return {distY * static_cast<float>(column) - distY * static_cast<float>(n) * 0.25f, distY * static_cast<float>(i % 2),
          0};
}

std::vector<int> PaintDecalList::ParseIds(const std::string& list, bool partnerEdition, std::string* bad) {
  std::vector<int> ids;
  const auto& restricted = PlaneColorSetup::restrictedDecalsQuarnel();
  std::string_view rest = list;
  // Splits at commas. "3, 7,x" gives 3 and 7 and reports "x"; an empty piece between two commas is
  // reported as well, while a comma at the very end adds nothing.
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view piece = rest.substr(0, comma);
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    int id = 0;
    const char* end = piece.data() + piece.size();
    // The whole piece must be a number: "12a" stops before its end and is refused, as is a number
    // too large for an int.
    const auto [at, ec] = std::from_chars(piece.data(), end, id);
    if (piece.empty() || ec != std::errc{} || at != end) {
      if (bad) *bad += (bad->empty() ? "\"" : ", \"") + std::string(piece) + "\"";
      continue;
    }
    // Restricted ids are left out without being added to bad, since they are valid entries of the
    // list.
    if (partnerEdition && restricted.contains(id)) continue;
    ids.push_back(id);
  }
  return ids;
}

void PaintDecalList::ClearButtons() {
  for (const eng::Ref<eng::SceneObject>& b : buttons)
    if (eng::SceneObject* o = b.get()) {
      // Hidden at once: the removal waits for the end of the frame, and a rebuilt row must not
      // be clicked or selected through the old one.
      o->setActive(false);
      if (eng::World* w = o->world()) w->destroy(o);
    }
  buttons.clear();
}

void PaintDecalList::Reset() {
  ClearButtons();
  // Forgetting the slot lets the same slot button open its choices again; SetID would otherwise
  // ignore it.
  currentId = -1;
  show(helpText, true);
}

void PaintDecalList::Setup(int id) {
  show(helpText, false);
  if (auto* scroll = object().getComponent<MUI_Scroll>()) scroll->ResetScroll();

  // Splits the slot id in two. Slot 4 gives colorID 4; slots 6 and 7 give decalID -1 and -2
  // through 5 - id; slot 10 gives decalID 2. A colorID of -1 means that the slot takes a picture,
  // and PaintColor relies on that.
  colorID = -1;
  decalID = 0;
  if (id >= 0 && id < kColorSlots)
    colorID = id;
  else if (id == kShapeA || id == kShapeB)
    decalID = 5 - id;
  else if (id >= kFirstDecalSlot)
    decalID = id - kFirstDecalSlot;

  ClearButtons();
  eng::SceneObject* tpl = buttonPrefab.get();
  eng::World* world = object().world();
  if (!tpl || !world) {
    eng::log::warnOnce("PaintDecalList.noTemplate", "PaintDecalList \"{}\": no choice template", name());
    return;
  }
  // The template is shown while it is copied so that the copies come out shown.
  tpl->setActive(true);
  const eng::Vec3 at = tpl->transform().position();
  const eng::Quat rotation = tpl->transform().rotation();
  const auto make = [&](int i, int n) {
    // The copy becomes a child of the list because ColorButton::Click sends the choice to its
    // parent object.
    eng::SceneObject* b = world->instantiate(*tpl, &object().transform(), true);
    // The place is set in world space from the template's own position, so moving the template in
    // the scene moves the whole row.
    b->transform().setPositionAndRotation(at + ButtonOffset(i, n, distY), rotation);
    buttons.emplace_back(b);
    return b;
  };

  if (colorID >= 0) {
    // Takes a copy of the palette with its current alpha and brightness; a later change arrives
    // through Refresh, which builds the row anew.
    colors = ColorsList::GetList();
    const int n = static_cast<int>(colors.size());
    for (int i = 0; i < n; ++i) eng::sendMessage(*make(i, n), "SetPaintColor", colors[static_cast<std::size_t>(i)]);
  } else {
    // decalID is -2 .. 5 here, so the entry is 0 .. 7.
    const int list = decalID + kDecalList;
    const auto entry = static_cast<std::size_t>(list);
    std::string bad;
    const std::vector<int> ids =
        entry < decals.size() ? ParseIds(decals[entry], Platform::quarnel(), &bad) : std::vector<int>{};
    // Said once per list: the row is rebuilt at every pick and the list does not change.
    if (entry >= decals.size())
      eng::log::warnOnce("PaintDecalList.noList:" + std::to_string(entry), "PaintDecalList \"{}\": no choice list {}",
                         name(), entry);
    else if (!bad.empty())
      eng::log::warnOnce("PaintDecalList.ids:" + std::to_string(entry),
                         "PaintDecalList \"{}\": choice list {} (\"{}\") has pieces that are not ids: {}", name(),
                         entry, decals[entry], bad);
    // Mask A is decalID -1 and mask B is -2; the decal slots, 0 and up, share one set of pictures.
    const std::string_view prefix = decalID == -1 ? kMaskAPrefix : decalID == -2 ? kMaskBPrefix : kDecalPrefix;
    const bool mask = decalID < 0;
    const int n = static_cast<int>(ids.size());
    for (int i = 0; i < n; ++i) {
      eng::SceneObject* b = make(i, n);
      // The name prefix must arrive before SetDecal, which joins it with the id to find the
      // picture and also reads from it whether this is a mask.
      eng::sendMessage(*b, "SetTextureName", std::string(prefix));
      const int d = ids[static_cast<std::size_t>(i)];
      // The minus sign marks a mask: mask 3 is sent as -3, decal 3 as 3. The button drops the sign
      // again.
      eng::sendMessage(*b, "SetDecal", mask ? -d : d);
    }
  }
  tpl->setActive(false);

  if (auto* window = object().getComponentInParent<ControllerSelectionWindow>(true)) {
    if (!buttons.empty()) {
      if (!window->enabled()) window->setEnabled(true);
      // Selection starts at the middle of the new row; with 8 choices that is index 4, the first
      // of the third column. The old selection may be one of the buttons just cleared.
      window->SelectObject(buttons[buttons.size() / 2].get());
    } else {
      window->OnChangedContents();
    }
  }
  // Done last, when the new copies are in place.
  if (auto* scroll = object().getComponent<MUI_Scroll>()) scroll->AutoCalculateSize();
}

void PaintDecalList::InitializePlaneColorSetup() {
  PlayerPlane* pp = PlayerPlanes::playerPlane.get();
  // A plane that already has its own record keeps it, so repeated painting adds to the same
  // record.
  if (!pp || pp->colorSetup) return;
  auto own = std::make_shared<PlaneColorSetup>();
  // Presets are shared and read-only, so the first stroke works on a copy: the plane keeps the
  // preset's look apart from the slot being changed.
  if (const std::shared_ptr<const PlaneColorSetup> preset = AirplaneMaterialManager::GetSetupByID(pp->colorID))
    own->CopyFrom(*preset);
  else
    own->CopyFrom(PlaneColorSetup{});  // no preset at all: empty masks, six empty decal slots
  pp->colorSetup = std::move(own);
  // A plane wears either an own record or a preset id; -1 says that the id no longer counts.
  pp->colorID = -1;
}

void PaintDecalList::applyRecord() {
  PlayerPlane* pp = PlayerPlanes::playerPlane.get();
  if (!pp || !pp->colorSetup) return;
  pp->colorID = -1;
  // std::any is read back by its exact type, so the pointer is turned into one to a const record
  // first; passing pp->colorSetup as it is would store a different type.
  if (eng::SceneObject* model = PlayerPlanes::currentPlane.get())
    eng::sendMessage(*model, "SetColorSetup", std::any(std::shared_ptr<const PlaneColorSetup>(pp->colorSetup)));
  // Every change is stored at once: paint waiting for the next save is lost when the app is killed.
  Player::Save();
}

void PaintDecalList::PaintColor(const eng::Color& c) {
  if (!PlayerPlanes::playerPlane) {
    eng::log::warn("PaintDecalList \"{}\": no owned plane in the hangar to paint", name());
    return;
  }
  // With a mask or decal slot picked, or none yet, there is no colour slot to write to.
  if (colorID < 0) return;
  InitializePlaneColorSetup();
  PlaneColorSetup& s = *PlayerPlanes::playerPlane->colorSetup;
  if (!s.colors) s.colors.emplace();
  const auto slot = static_cast<std::size_t>(colorID);
  // Painting slot 4 of a record with two colours grows it to five; slots 2 and 3 get the grey and
  // slot 4 is written next.
  if (s.colors->size() <= slot) s.colors->resize(slot + 1, kUnpaintedColor);
  (*s.colors)[slot] = c;
  applyRecord();
}

void PaintDecalList::SetDecal(int d) {
  if (!PlayerPlanes::playerPlane) {
    eng::log::warn("PaintDecalList \"{}\": no owned plane in the hangar to paint", name());
    return;
  }
  InitializePlaneColorSetup();
  PlaneColorSetup& s = *PlayerPlanes::playerPlane->colorSetup;
  // The id comes without its sign, so the target follows from the picked slot: mask A, mask B or
  // one of the decal entries. Unlike the colours, the decal entries are not extended here.
  if (decalID == -1) {
    s.texAid = d;
  } else if (decalID == -2) {
    s.texBid = d;
  } else if (decalID >= 0 && s.decals && static_cast<std::size_t>(decalID) < s.decals->size()) {
    (*s.decals)[static_cast<std::size_t>(decalID)].id = d;
  }
  applyRecord();
}

// ---------------------------------------------------------------- choice buttons

void ColorButton::awake() { show(padlock, false); }

bool ColorButton::IsLocked() const {
  const eng::SceneObject* p = padlock.get();
  // The padlock's own active flag is the lock state itself, so there is no second flag to keep in
  // step. It is read without regard to hidden parents, and a button without a padlock counts as
  // unlocked.
  return p && p->ownActive();
}

void ColorButton::Locked(bool b) { show(padlock, b); }

bool ColorButton::IsMask() const {
  const std::string_view n = textureName;
  return n.starts_with(kMaskAPrefix) || n.starts_with(kMaskBPrefix);
}

void ColorButton::SetPaintColor(const eng::Color& c) {
  // color points to whichever of the three renderers this choice uses; the colour, mask and decal
  // choices each have their own.
  color = colorR;
  if (eng::Renderer* r = color.get()) r->setEnabled(true);
  currColor = c;
  setColor(color.get(), c);
}

void ColorButton::SetDecal(int d) {
  // A mask by its sign or by its picture name: mask 0 comes as -0.
  if (d < 0 || IsMask()) {
    color = planeR;
    if (eng::SceneObject* bkg = planeBkg.get())
      if (auto* r = bkg->getComponent<eng::Renderer>()) r->setEnabled(true);
    d = d < 0 ? -d : d;
  } else {
    color = decalR;
  }
  eng::Renderer* r = color.get();
  if (r) r->setEnabled(true);
  // Stored before the picture is looked up, so a choice whose picture is missing still passes on
  // its id when clicked.
  decal = d;
  std::string picture = textureName + std::to_string(d);
  // Id 0 stands for an empty decal slot and has a picture of its own name. Other ids are used
  // directly: prefix "PlaneDecal_" with 3 loads "PLANE_TEXTURES/PlaneDecal_3".
  if (equalsIgnoringCase(picture, "PlaneDecal_0")) picture = "PlaneDecalNone";
  const std::string path = "PLANE_TEXTURES/" + picture;
  eng::Resources& res = eng::Resources::current();
  if (!res.exists<eng::Texture2D>(path)) {
    eng::log::warnOnce("ColorButton.picture:" + path, "ColorButton: no picture \"{}\"", path);
    return;
  }
  if (r)
    if (const std::shared_ptr<eng::Material> m = r->material()) m->setMainTexture(res.load<eng::Texture2D>(path));
}

void ColorButton::Click() {
  if (IsLocked()) return;
  eng::Transform* parent = object().transform().parent();
  if (!parent) return;
  // SetDecal stores ids without their sign, so a value below -9 marks a button that was given a
  // colour instead.
  if (decal < -9) {
    eng::sendMessage(parent->object(), "PaintColor", currColor, eng::Receiver::Required);
    ColorTypePick::SetColor(currColor);
  } else {
    eng::sendMessage(parent->object(), "SetDecal", decal, eng::Receiver::Required);
    ColorTypePick::SetDecal(decal);
  }
}

// ---------------------------------------------------------------- palette

std::vector<eng::Color> ColorsList::GetList() {
  const ColorsList* c = instance.get();
  return c ? c->fullList : std::vector<eng::Color>{};
}

void ColorsList::awake() {
  instance = this;
  fullList = colors;
  fullList.insert(fullList.end(), colorsB.begin(), colorsB.end());
  // Needs the joined list above, since it sets the alpha colour by colour; 128 becomes about 0.5.
  SetColorsAlpha(kAlphaOnOpen);
}

void ColorsList::SetColorsAlpha(float alpha) {
  // alpha runs from 0 to 255, the colours from 0 to 1. This changes the palette; paint already on
  // the plane stays until a choice is clicked.
  for (eng::Color& c : fullList) c.a = alpha / 255.0f;
  PaintDecalList::Refresh();
}

void ColorsList::SetColorsBrightness(float change) {
  const float alpha = fullList.empty() ? kAlphaOnOpen / 255.0f : fullList.front().a;
  // Starts again from the scene's colours, so moving the control back and forth does not add up.
  // The alpha is saved first because it would be lost with the old list.
  fullList = colors;
  fullList.insert(fullList.end(), colorsB.begin(), colorsB.end());
  // A change of 0.5 gives a factor of 1.2 and turns 0.5 into 0.6; a change of -1 gives 0.6 and
  // turns it into 0.3.
  const float k = 1 + 0.4f * change;
  for (eng::Color& c : fullList) {
    c = {c.r * k, c.g * k, c.b * k, c.a * k};
    // Brightness must not alter transparency, so the scaled alpha is replaced by the saved one.
    c.a = alpha;
  }
  PaintDecalList::Refresh();
}

void ColorsList::colorFrames() {
  const eng::Color c = haveJoystickUI ? BaseMenu::selectorColorWithController : eng::Color{1, 1, 1, 1};
  for (const eng::Ref<eng::SceneObject>& f : {buttonsSelector1, buttonsSelector2})
    if (eng::SceneObject* o = f.get()) setColor(o->getComponent<eng::Renderer>(), c);
}

void ColorsList::showFrames(bool on) {
  show(buttonsSelector1, on);
  show(buttonsSelector2, on);
}

void ColorsList::onEnable() {
  instance = this;
  res = AirplaneMaterialManager::kTextureSize;
  // Read before colorFrames, which chooses the tint by it; update then compares against this value
  // and tints again when the input device changes.
  haveJoystickUI = ControllerInput::HaveUIInputFromJoystick();
  colorFrames();
  if (PaintDecalList::GetCurrentID() < 0) showFrames(false);
}

void ColorsList::update() {
  const bool now = ControllerInput::HaveUIInputFromJoystick();
  if (now == haveJoystickUI) return;
  haveJoystickUI = now;
  colorFrames();
}

void ColorsList::onDisable() {
  // Set on closing as on opening, so a different value used while the window is shown does not
  // outlast it.
  res = AirplaneMaterialManager::kTextureSize;
  if (ControllerSelectionWindow* w = controllerWindowColorsList.get()) w->setEnabled(false);
}

void ColorsList::OnPickButtonSelection(const eng::Ref<eng::SceneObject>& selected) {
  if (ControllerSelectionWindow* w = controllerWindowTypePicks.get())
    w->OneTimeChangeDefaultFirstSelected(selected.get());
  if (ControllerSelectionWindow* w = controllerWindowColorsList.get(); w && !w->enabled()) w->setEnabled(true);
}

void ColorsList::OnOpenSchemesSelection() {
  if (ControllerSelectionWindow* w = controllerWindowTypePicks.get())
    w->OneTimeChangeDefaultFirstSelected(openSelectSchemesButton.get());
}

void ColorsList::OnCloseColorsList() {
  // Clears the choices and the picked slot first, so that a later palette change finds nothing to
  // rebuild.
  if (PaintDecalList* list = PaintDecalList::instance.get()) list->Reset();
  if (ControllerSelectionWindow* w = controllerWindowColorsList.get()) w->setEnabled(false);
  showFrames(false);
}
