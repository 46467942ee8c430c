/*
 * Builds a grid of plane tags from the shop list and fills each from the plane's data sheet and,
 * if it is owned, its record. The list counts down in update and then builds; later enables
 * rebuild from scratch, so nothing kept on a tag survives showing the grid again. Each copy gets
 * its template and owned plane through SetPlane, which picks the sale or the owned look. A click
 * uses the same two fields to choose between loading the plane and opening the shop.
 */
#include "screens/planes_list_base.hpp"

#include <cstddef>
#include <memory>
#include <string>

#include "core/economy.hpp"
#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "screens/player_planes.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_clipped_scroll.hpp"

namespace {

// Inactive objects are skipped, so callers must show a text before announcing its change. A null
// text is allowed.
void textChanged(eng::TextMesh* t) {
  if (t && t->object().activeInHierarchy()) eng::sendMessage(t->object(), "TextChanged", {}, eng::Receiver::Optional);
}

void setShown(const eng::Component* c, bool shown) {
  if (c) c->object().setActive(shown);
}

// The n-th ancestor of an object (1 is its parent), or none when the tree is not that deep.
eng::SceneObject* ancestor(eng::SceneObject& o, int n) {
  // Depth 0 gives the object itself; a missing parent ends the walk early with none.
  eng::Transform* t = &o.transform();
  for (int i = 0; i < n && t; ++i) t = t->parent();
  return t ? &t->object() : nullptr;
}

}  // namespace

// ---- PlaneTagBase ----

const PlaneBody* PlaneTagBase::body() const {
  return planeTemplate ? planeTemplate->getComponent<PlaneBody>() : nullptr;
}

// The fraction is dropped: a price of 75 with the booster is 37.5 and shows as 37.
int PlaneTagBase::Price(const PlaneBody& pb) {
  const float f = Premium::HasBooster(static_cast<int>(eBooster::merchant)) ? 0.5f : 1.0f;
  return eng::truncToInt(f * static_cast<float>(pb.GetPrice()));
}

// Both fields are stored before the data sheet is looked up, because body() reads planeTemplate
// and Click uses both even when the sheet is missing. In that case the look of the tag is left as
// it was.
void PlaneTagBase::SetPlane(PlayerPlanePtr pp, const eng::Template* pref) {
  playerPlane = std::move(pp);
  planeTemplate = pref;
  const PlaneBody* pb = body();
  if (!pb) {
    eng::log::warnOnce("PlaneTagBase:noBody", "PlaneTagBase on \"{}\": the plane has no data sheet", name());
    return;
  }
  eng::TextMesh* name = tn.get();
  if (name) {
    name->setText(pb->GetPlaneNameShort());
    textChanged(name);
  }
  if (eng::Renderer* pic = portrait.get()) {
    if (auto m = pic->material()) {
      if (auto tex = pb->GetPicture()) m->setTexture("_MainTex", tex);
      m->setColor(playerPlane ? kOwnedTint : kShopTint);
    }
  }
  eng::TextMesh* state = ts.get();
  eng::Renderer* icon = planeState.get();

  // A plane for sale shows a price and no state, and is finished here; everything below may use
  // playerPlane without testing it.
  if (!playerPlane) {
    const int price = Price(*pb);
    if (eng::TextMesh* p = tp.get()) {
      p->object().setActive(true);
      p->setText(PlayerPlanes::IsFreePlanePurchaseNow(price) ? Trl::Get("tPlanePriceFree") : std::to_string(price));
      textChanged(p);
    }
    if (name) name->setColor(kShopNameColor);
    setShown(state, false);
    if (icon) icon->setEnabled(false);
    return;
  }

  setShown(tp.get(), false);
  if (icon) icon->setEnabled(true);
  // A state out of range (a damaged save) reads as parked.
  int s = static_cast<int>(playerPlane->state);
  // s indexes the three-entry colour and icon tables, so it must be in range before they are read:
  // a stored 7 becomes 0.
  if (s < 0 || s > static_cast<int>(ePlaneState::damaged)) s = 0;
  eng::Color color = kStateColor[s];
  eng::Vec2 offset = kStateIcon[s];
  std::string text;
  // Damage is reported even with empty seats. Otherwise a plane for which HasPilots is false gets
  // the no-pilots text, colour and icon in place of those of its state. State 1 with pilots reads
  // the text "tPlaneState_1", with the repair cost passed as its format argument.
  if (playerPlane->state == ePlaneState::damaged || playerPlane->HasPilots()) {
    text = Trl::GetFormat("tPlaneState_" + std::to_string(s), playerPlane->RepairCost());
  } else {
    text = Trl::Get("tPlaneState_noPilots");
    color = kNoPilotsColor;
    offset = kNoPilotsIcon;
  }
  if (icon)
    if (auto m = icon->material()) m->setTextureOffset("_MainTex", offset);
  // Only the first line fits the tag.
  if (const std::size_t nl = text.find('\n'); nl != std::string::npos) text.erase(nl);
  if (state) {
    state->setText(text);
    state->setColor(color);
    // Shown before textChanged, which ignores an inactive text.
    state->object().setActive(true);
    textChanged(state);
  }
  if (name) name->setColor(color);
}

// An owned plane sends its click to the fourth ancestor and a plane for sale to the third, so
// moving the tag within the scene tree changes who receives it. A tree that is too shallow sends
// nothing.
void PlaneTagBase::Click() {
  if (playerPlane) {
    if (PlayerPlanes* h = PlayerPlanes::instance.get()) h->inShop = false;
    PlayerPlanes::LoadPlane(planeTemplate);
    if (eng::SceneObject* a = ancestor(object(), 4)) eng::sendMessage(*a, "Click", {}, eng::Receiver::Optional);
    return;
  }
  if (PlayerPlanes* h = PlayerPlanes::instance.get()) h->StartPlaneShop(planeTemplate);
  if (eng::SceneObject* a = ancestor(object(), 3)) eng::sendMessage(*a, "Click", {}, eng::Receiver::Optional);
}

// ---- PlanesListBase ----

void PlanesListBase::awake() {
  if (eng::SceneObject* t = planeTag.get()) t->setActive(false);
  ready = false;
  stepsToBeReady = kStepsToBeReady;
}

// Enabling before the countdown ends does nothing; update makes the first build.
void PlanesListBase::onEnable() {
  if (ready) BuildButtons();
}

// Starting at 10, the tenth call brings the counter to 0 and builds; later calls return at the
// top. The selection window is told after the build, so the new tags exist by then.
void PlanesListBase::update() {
  if (stepsToBeReady <= 0) return;
  if (--stepsToBeReady > 0) return;
  ready = true;
  BuildButtons();
  if (auto* w = object().getComponent<ControllerSelectionWindow>()) w->OnChangedContents();
}

void PlanesListBase::BuildButtons() {
  if (!ready) return;
  for (const auto& r : buttons)
    if (eng::SceneObject* o = r.get()) {
      o->setActive(false);
      eng::destroy(o);
    }
  buttons.clear();

  eng::SceneObject* tpl = planeTag.get();
  if (!tpl) {
    eng::log::warnOnce("PlanesListBase:noTag", "PlanesListBase on \"{}\": no tag template", name());
    return;
  }
  const int count = PlayerPlanes::GetShopPlanesCount();
  // Slot i belongs to shop entry i, so the vector is sized up front and entries left out keep an
  // empty slot. A negative count gives no slots.
  buttons.resize(static_cast<std::size_t>(count > 0 ? count : 0));
  // The template is shown while it is copied so that the copies come out shown.
  tpl->setActive(true);
  const eng::Vec3 at = tpl->transform().position();
  const eng::Quat rotation = tpl->transform().rotation();
  const auto* tplCollider = tpl->getComponent<eng::BoxCollider>();
  const float s = MUI_data::scale;
  eng::World& world = eng::World::current();
  float a = 0;
  float b = 0;
  bool first = true;
  for (int i = 0; i < count; ++i) {
    const eng::Template* t = PlayerPlanes::GetShopPlane(i);
    // Skipping here leaves a and b untouched, so the next plane takes this place in the grid.
    if (!t || !t->getComponent<PlaneBody>()) continue;
    eng::SceneObject* tag = world.instantiate(*tpl, tpl->transform().parent(), true);
    tag->transform().setPositionAndRotation({at.x + a * s, at.y - b * s, at.z}, rotation);
    buttons[static_cast<std::size_t>(i)] = tag;
    // Called directly: while the grid is hidden the copy cannot receive messages.
    if (auto* tagComp = tag->getComponent<PlaneTagBase>())
      tagComp->SetPlane(Player::GetPlayerPlane(t), t);
    else
      eng::log::warnOnce("PlanesListBase:noTagComponent", "PlanesListBase on \"{}\": the tag has no PlaneTagBase",
                         name());
    // The template's box is copied over only when both the copy and the template have one.
    if (auto* c = tag->getComponent<eng::BoxCollider>(); c && tplCollider) {
      c->setCenter(tplCollider->center());
      c->setSize(tplCollider->size());
    }
    // The first tag is where the gamepad starts; nothing may hide it from the selection. That is
    // the first tag made: with the first slot left out, the next plane takes its place.
    if (first)
      if (auto* sel = tag->getComponent<ControllerSelectable>()) sel->disableSelectionIfColliderVisible.clear();
    first = false;
    // Columns fall at 0, 4.44 and 8.88; the next step gives 13.32, past 9, so the fourth tag
    // starts a new row 2.8 lower.
    a += kColumnStep;
    if (a > kRowEnd) {
      a = 0;
      b += kRowStep;
    }
  }
  // The template is hidden again before the scroll area adjusts to its contents.
  tpl->setActive(false);
  if (auto* scroll = object().getComponentInChildren<MUI_ClippedScroll>(true)) scroll->AutoAdjustToContents(true);
}

ENG_REFLECT(PlaneTagBase) {
  t.field("tn", &PlaneTagBase::tn);
  t.field("tp", &PlaneTagBase::tp);
  t.field("ts", &PlaneTagBase::ts);
  t.field("portrait", &PlaneTagBase::portrait);
  t.field("planeState", &PlaneTagBase::planeState);
  t.message("Click", &PlaneTagBase::Click);
}

ENG_REFLECT(PlanesListBase) {
  t.field("planeTag", &PlanesListBase::planeTag);
  t.message("BuildButtons", &PlanesListBase::BuildButtons);
}
