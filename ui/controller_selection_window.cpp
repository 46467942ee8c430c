/*
 * Moves a gamepad's selection among the controls below a window, marks the selected one with a
 * frame and a glyph, and turns the click button into a click message. In a frame, update() reads
 * the pad, follows a switch between gamepad and pointer, repairs a stale selection, and then
 * offers the direction to a running scroll, a slider, a neighbouring control and the start of a
 * scroll, in that order. lateUpdate() then clicks what is selected. Selection changes pass through
 * SetSelection(), which takes down the old marks before putting up new ones. Open windows share
 * the list that decides which has the focus, and share the time of the last click with the
 * controls' own shortcuts.
 */
#include "ui/controller_selection_window.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_clipped_scroll.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_screen_keyboard.hpp"
#include "ui/mui_scroll.hpp"
#include "ui/mui_widgets.hpp"
#include "ui/mui_widgets_slider.hpp"

using eng::Bounds;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;
using eAction = ControllerInput::eAction;

namespace {

float now() { return static_cast<float>(eng::Time::unscaledTime()); }

bool validAction(eAction a) {
  const int i = static_cast<int>(a);
  return i >= 0 && i < ControllerInput::kActionCount;
}

// Components are told apart by their reflected class records: a short walk of pointers up the
// base classes. A dynamic_cast over every component of every object the walk visits would be most
// of the cost of a direction move.
template <class T>
bool is(const eng::Component& c) {
  return c.type().isA(T::staticType());
}

// The first component of class T (or one derived from it) on `o`, or nullptr.
template <class T>
T* find(const SceneObject& o) {
  for (const auto& c : o.components())
    if (is<T>(*c)) return static_cast<T*>(c.get());
  return nullptr;
}

// The nearest component of class T on `go` or above it, inactive objects included.
template <class T>
T* above(const SceneObject& go) {
  for (const eng::Transform* t = &go.transform(); t; t = t->parent())
    if (T* c = find<T>(t->object())) return c;
  return nullptr;
}

// Calls fn for every enabled renderer on `o` and below it, in active objects only.
template <class Fn>
void forEachDrawn(const SceneObject& o, Fn&& fn) {
  // The active state of `o` itself is not tested here: GetBounds() checks it for the root, and the
  // loop below checks it for the children.
  for (const auto& c : o.components())
    if (is<eng::Renderer>(*c) && c->enabled()) fn(static_cast<const eng::Renderer&>(*c));
  for (const eng::Transform* child : o.transform().children())
    if (child->object().ownActive()) forEachDrawn(child->object(), fn);
}

// The unsigned angle, degrees, between u and the x-y part of v after v is normalised in 3D; 0
// when either is (nearly) zero.
float angleTo(Vec2 u, Vec3 v) {
  // Dividing by the 3D length does not change the angle in the plane; it only shrinks w when v
  // points mostly along z. For u = (1, 0) and v = (3, 4, 0), w is (0.6, 0.8) and the result is
  // about 53 degrees.
  const float len = v.length();
  const Vec2 w = len > 0 ? Vec2{v.x / len, v.y / len} : Vec2{};
  const float denom = u.length() * w.length();
  // Written as a negated comparison so that a NaN also ends here instead of reaching acos.
  if (!(denom >= 1e-15f)) return 0;
  const float c = std::clamp(Vec2::dot(u, w) / denom, -1.0f, 1.0f);
  return std::acos(c) * eng::kRad2Deg;
}

float distance(const Bounds& b, const Vec3& p) { return std::sqrt(b.sqrDistance(p)); }

// True when `o` is `root` or lies below it.
bool within(const SceneObject& o, const SceneObject* root) {
  return root && o.transform().isChildOf(root->transform());
}

// Adds one renderer's box, a text's grown by its margin.
void addBox(Bounds& b, const eng::Renderer& r, const Vec3& grow) {
  Bounds rb = r.bounds();
  // Extents are half sizes, so the box gains `grow` on both sides: a margin of 2 makes it 4 wider.
  rb.extents += grow;
  b.encapsulate(rb);
}

}  // namespace

// ---- shared state -----------------------------------------------------------------------------

ControllerSelectionWindow* ControllerSelectionWindow::GetFocusWindow() {
  ControllerSelectionWindow* best = nullptr;
  float bestZ = 0;
  for (const auto& ref : activeWindows) {
    ControllerSelectionWindow* w = ref.get();
    if (!w) continue;
    const float z = w->transform().position().z;
    // The lowest z has the focus: a window at -5 beats one at 0. On equal z the one enabled
    // earlier keeps it, since onEnable() appends to the list.
    if (!best || z < bestZ) {
      best = w;
      bestZ = z;
    }
  }
  return best;
}

// Stores the frame number that StepClick() compares with, so the block lapses by itself in the
// next frame. It has to be called before the window's lateUpdate() to have an effect.
void ControllerSelectionWindow::IgnoreActionClickInThisFrame() {
  ignoreActionClickInThisFrame = eng::Time::frameCount();
}

void ControllerSelectionWindow::ResetStatics() {
  ignoreActionClickInThisFrame = 0;
  activeWindows.clear();
  ControllerSelectable::ResetStatics();
}

// Tests the object's own active flag, not its parents'. Callers that hold an arbitrary object must
// also ask activeInHierarchy(); GetSelectableControls() need not, as its walk skips hidden
// subtrees.
bool ControllerSelectionWindow::IsSelectableObject(const SceneObject* go) {
  if (!go || !go->ownActive() || go->isBeingDestroyed()) return false;
  // One pass over the components finds everything the rules ask about.
  const ControllerSelectable* options = nullptr;
  const eng::Renderer* renderer = nullptr;
  const eng::Collider* collider = nullptr;
  const MUI_click_Effect* effect = nullptr;
  bool control = false;
  for (const auto& c : go->components()) {
    const eng::Component& p = *c;
    if (is<ControllerSelectable>(p)) {
      // When an object has several components of a kind, the first one found supplies the rules
      // below.
      if (!options) options = static_cast<const ControllerSelectable*>(&p);
      control = true;
    } else if (is<eng::Renderer>(p)) {
      if (!renderer) renderer = static_cast<const eng::Renderer*>(&p);
    } else if (is<eng::Collider>(p)) {
      if (!collider) collider = static_cast<const eng::Collider*>(&p);
    } else if (is<MUI_click_Effect>(p)) {
      if (!effect) effect = static_cast<const MUI_click_Effect*>(&p);
      control = true;
    } else if (is<MUI_Checkbox>(p) || is<CloudSave_Checkbox>(p) || is<MUI_InputText>(p) || is<MUI_Slider>(p) ||
               is<MUI_SliderVertical>(p) || is<MUI_click_OpenUrl>(p)) {
      control = true;
    }
  }
  // A renderer or collider alone does not make a control; one of the control components above must
  // be present.
  if (!control) return false;
  if (options && (options->disableSelection || options->IsDisabledIfColliderVisible())) return false;
  if (renderer && !renderer->enabled() && !(options && options->enabledIfRendererDisabled)) return false;
  if (collider && !collider->enabled()) {
    // A switched-off collider is fine only on a row that a scroll area hid: scrolled out of
    // sight, it must stay reachable so the selection can bring it back into view.
    bool clippedOut = false;
    // Scroll areas may be nested, so the search goes on upwards until one of them reports the
    // object as clipped out.
    for (const eng::Transform* t = go->transform().parent(); t && !clippedOut; t = t->parent())
      if (const auto* area = find<MUI_ClippedScroll>(t->object())) clippedOut = area->IsClippedOutChild(go);
    if (!clippedOut) return false;
  }
  return !(effect && !effect->IsEnabled());
}

// Measures a control in world space. The box starts with no size at the object's position, so the
// result contains that point, and a control that draws nothing still has a usable place for the
// direction search.
Bounds ControllerSelectionWindow::GetBounds(const SceneObject& go, bool forEnsureVisible) {
  Bounds b{go.transform().position(), {}};
  const auto* options = find<ControllerSelectable>(go);
  const float s = MUI_data::scale;
  // The margin depends on a text on the control itself, but is then added to each renderer
  // counted, those of its children included.
  const Vec3 grow = find<eng::TextMesh>(go) ? Vec3{extendTextX * s, extendTextY * s, 0} : Vec3{};
  // The control's own glyph icon and every window's selection frame and icon hang below the
  // control while it is selected; they are decoration, not part of it. Parts the control's
  // options leave out go with everything below them.
  // Few objects are ever left out; more than fit here are rare enough to be looked at one by one.
  std::array<const SceneObject*, 8> leftOut{};
  std::size_t leftCount = 0;
  std::vector<const SceneObject*> moreLeftOut;
  auto leave = [&](const SceneObject* o) {
    // Only what hangs below the control: a frame measured for its own icon counts itself.
    if (!o || o == &go || !o->transform().isChildOf(go.transform())) return;
    if (leftCount < leftOut.size())
      leftOut[leftCount++] = o;
    else
      moreLeftOut.push_back(o);
  };
  bool skipOwn = false;  // the control lists itself: its own renderers are left out, its parts count
  if (options) {
    leave(options->iconSubobject.get());
    for (const auto& e : options->excludeSubobjectsFromBounds) {
      // leave() ignores the control itself, because leaving it out would drop its whole subtree.
      // Listing the control is therefore remembered separately and removes its own renderers
      // alone.
      skipOwn = skipOwn || e.get() == &go;
      leave(e.get());
    }
  }
  // The marks of all open windows are looked at, not just this control's window, since any of them
  // may have its frame parented here.
  for (const auto& wref : activeWindows)
    if (const ControllerSelectionWindow* w = wref.get()) {
      leave(w->selectionFrame.get());
      leave(w->selectionActionIcon.get());
    }
  if (go.activeInHierarchy())
    forEachDrawn(go, [&](const eng::Renderer& r) {
      const SceneObject& ro = r.object();
      if (&ro == &go) {
        if (!skipOwn) addBox(b, r, grow);
        return;
      }
      const auto under = [&](const SceneObject* o) { return within(ro, o); };
      if (std::none_of(leftOut.begin(), leftOut.begin() + static_cast<std::ptrdiff_t>(leftCount), under) &&
          std::none_of(moreLeftOut.begin(), moreLeftOut.end(), under))
        addBox(b, r, grow);
    });
  // The extra objects widen the box used for scrolling into view, but not the frame or the
  // direction search. They may lie outside the control, and just their first renderer counts.
  if (forEnsureVisible && options) {
    for (const auto& extra : options->includeObjectsInVisibilityBounds)
      if (const SceneObject* o = extra.get())
        if (const auto* r = find<eng::Renderer>(*o)) addBox(b, *r, grow);
  }
  // Centres of controls at different depths then differ in x and y alone, so depth does not bend
  // the directions between them.
  b.center.z = 0;
  return b;
}

// ---- selection --------------------------------------------------------------------------------

bool ControllerSelectionWindow::inWindow(const SceneObject& go) const { return go.transform().isChildOf(transform()); }

// The marks are hidden and not destroyed, so the next selection can reuse them.
void ControllerSelectionWindow::hideSelectionDecor() {
  if (SceneObject* f = selectionFrame.get()) f->setActive(false);
  if (SceneObject* i = selectionActionIcon.get()) i->setActive(false);
}

// Passing null clears the selection in either mode; a control is refused while the pointer is in
// use. Whether the control can be selected is not checked here: SelectObject() does that for
// outside callers.
void ControllerSelectionWindow::SetSelection(SceneObject* go) {
  if (go && !haveJoystickUI) return;

  if (SceneObject* old = selected.get()) {
    if (const auto* options = find<ControllerSelectable>(*old))
      if (SceneObject* custom = options->customSelection.get()) custom->setActive(false);
    // A field on the on-screen keyboard is that keyboard's input line: it keeps editing.
    if (auto* field = find<MUI_InputText>(*old); field && !above<MUI_ScreenKeyboard>(*old))
      field->SetKeyboardInputActive(false);
  }
  selected = nullptr;
  // Cleared together with `selected`. A null `selected` with this flag still set thus tells
  // UpdateSelectedValid() that the object was destroyed, not deselected.
  hadSelection_ = false;
  hideSelectionDecor();

  if (!go) return;
  selected = go;
  hadSelection_ = true;

  // On mobile and console a field does not start editing merely because the selection reached it,
  // unless running in the editor.
  if (auto* field = find<MUI_InputText>(*go);
      field && ((!Platform::mobile() && !Platform::console()) || Platform::editor()))
    field->SetKeyboardInputActive(true);

  const Bounds b = GetBounds(*go, false);
  SceneObject* iconOn = nullptr;
  const auto* options = find<ControllerSelectable>(*go);
  if (SceneObject* custom = options ? options->customSelection.get() : nullptr) {
    custom->setActive(true);
    if (auto* r = find<eng::Renderer>(*custom)) r->setEnabled(true);
    iconOn = custom;
  } else {
    placeFrame(*go, b);
    // Null when placeFrame() had no template to build from; the glyph is then left out, but the
    // selection itself stands.
    iconOn = selectionFrame.get();
  }

  if (showActionIconOnSelection && iconOn) {
    eIconLocation location = eIconLocation::TopLeft;
    // The control's own choice wins; Default falls back to the top left corner.
    if (options && options->iconLocation != eIconLocation::Default) location = options->iconLocation;
    SceneObject* current = selectionActionIcon.get();
    if (current && current->isBeingDestroyed()) current = nullptr;
    if (SceneObject* icon =
            ControllerSelectable::CreateActionIcon(*iconOn, uiClickAction, location, current, true, 0.2f))
      selectionActionIcon = icon;
    else if (current)
      current->setActive(false);
  }

  // Bring the control into view, with some room around it.
  const float s = MUI_data::scale;
  // A lambda, so that the box is measured at each use and not once for both scroll kinds.
  auto visibleBox = [&] {
    Bounds b2 = GetBounds(*go, true);
    b2.extents += Vec3{extendEnsureVisible * s, extendEnsureVisible * s, extendEnsureVisible * s};
    return b2;
  };
  if (MUI_Scroll* scroll = above<MUI_Scroll>(*go)) {
    const Bounds b2 = visibleBox();
    // Asking for two opposite corners brings in the whole box, where one point could leave part of
    // the control outside.
    scroll->EnsureVisible(b2.min());
    scroll->EnsureVisible(b2.max());
  }
  if (MUI_ClippedScroll* area = above<MUI_ClippedScroll>(*go)) {
    // Measured again because the scroll above may just have moved the control.
    const Bounds b2 = visibleBox();
    area->EnsureVisible(b2.min());
    area->EnsureVisible(b2.max());
  }
}

// Fits the window's one frame around the box `b` and hangs it below the control. The frame is
// sized while it has no parent and attached afterwards; the order of these steps matters.
void ControllerSelectionWindow::placeFrame(SceneObject& go, const Bounds& b) {
  SceneObject* frame = selectionFrame.get();
  if (frame && frame->isBeingDestroyed()) frame = nullptr;
  // A frame that was inside a scroll area draws with that area's clipping material; outside
  // one it would be clipped to a rectangle that no longer applies, so a fresh copy is made.
  if (frame && above<MUI_ClippedScroll>(*frame) && !above<MUI_ClippedScroll>(go)) {
    // The glyph may hang below the frame and would go down with it, so its reference is dropped
    // first and SetSelection() makes a new one.
    if (SceneObject* icon = selectionActionIcon.get(); icon && within(*icon, frame)) selectionActionIcon = nullptr;
    eng::destroy(frame);
    frame = nullptr;
  }
  if (!frame) {
    // Cleared before the template is looked for, so a failure leaves no reference to the frame
    // just destroyed.
    selectionFrame = nullptr;
    eng::Resources& res = eng::Resources::current();
    if (!res.exists<eng::Template>(kSelectionTemplate)) {
      eng::log::warnOnce("ControllerSelectionWindow:noFrame",
                         "ControllerSelectionWindow: no selection frame template \"{}\"", kSelectionTemplate);
      return;
    }
    const auto tpl = res.load<eng::Template>(kSelectionTemplate);
    frame = tpl ? eng::World::current().instantiate(*tpl) : nullptr;
    if (!frame) return;
    frame->setActive(false);
    selectionFrame = frame;
  }

  eng::Transform& ft = frame->transform();
  // Without a parent, local scale equals world scale. The box is in world units, so setting the
  // size below a scaled control would give the wrong frame.
  ft.setParent(nullptr, true);
  const float e = extendSelection * MUI_data::scale;
  // Extents are doubled to get full sizes, and e is the total added, half of it on either side:
  // extents.x 50 with e 4 gives a width of 104.
  ft.setLocalScale({2 * b.extents.x + e, 2 * b.extents.y + e, 2 * b.extents.z + e});
  frame->setActive(true);
  if (auto* r = find<eng::Renderer>(*frame)) r->setEnabled(true);
  // Sent while the frame is still detached and at its final size; after setParent() its local
  // scale would depend on the control's own.
  eng::sendMessage(*frame, mui_msg::Calculate);

  eng::Transform& gt = go.transform();
  ft.setParent(&gt, true);
  const Vec3 pos = gt.position();
  const float dx = b.center.x - pos.x, dy = b.center.y - pos.y;
  // This is a squared distance, so centres closer than about 0.32 count as equal. An offset of
  // (0.2, 0.2) gives 0.08 and snaps to the control's origin; (0.3, 0.3) gives 0.18 and is
  // converted to local space.
  if (dx * dx + dy * dy < 0.1f) {
    ft.setLocalPosition({0, 0, -0.1f});
  } else {
    const Vec3 local = gt.inverseTransformPoint(b.center);
    ft.setLocalPosition({local.x, local.y, -0.1f});
  }
  // Inside a scroll area the frame must be clipped with the rows.
  if (MUI_ClippedScroll* area = above<MUI_ClippedScroll>(*frame)) area->ContentsChanged();
}

// The guarded entrance to SetSelection(). A control that is hidden, not selectable or outside this
// window is ignored and the present selection stays; null clears it.
void ControllerSelectionWindow::SelectObject(SceneObject* go) {
  if (!haveJoystickUI) return;
  if (go && (!IsSelectableObject(go) || !go->activeInHierarchy() || !inWindow(*go))) return;
  SetSelection(go);
}

// The result refers to selControls, which the next call empties and refills. Do not keep it, or
// loop over it, across a call that collects again, such as GetNextControlFromDir().
const std::vector<eng::Ref<SceneObject>>& ControllerSelectionWindow::GetSelectableControls() {
  selControls.clear();
  // Depth first, each object before its children; a hidden object hides its subtree.
  auto walk = [&](auto& self, const SceneObject& o) -> void {
    if (!o.ownActive()) return;
    // The walk goes on below a selectable object, so controls nested in one another are listed
    // too.
    if (IsSelectableObject(&o)) selControls.emplace_back(&o);
    for (const eng::Transform* c : o.transform().children()) self(self, c->object());
  };
  walk(walk, object());
  return selControls;
}

SceneObject* ControllerSelectionWindow::GetFirstSelectControl() {
  // The presets count only while they can be selected where they are now.
  auto usable = [](SceneObject* o) { return o && IsSelectableObject(o) && o->activeInHierarchy(); };
  if (SceneObject* once = oneTimeFirstSelected.get(); usable(once)) {
    // Used up when it is returned. A one-time preset that cannot be selected yet is kept for a
    // later call.
    oneTimeFirstSelected = nullptr;
    return once;
  }
  if (SceneObject* def = defaultFirstSelected.get(); usable(def)) return def;
  SceneObject* best = nullptr;
  float bestY = 0;
  for (const auto& ref : GetSelectableControls()) {
    SceneObject* c = ref.get();
    const float y = c->transform().position().y;
    // The control with the highest y wins, judged by its position and not its box. Equal heights
    // keep the one met first in the depth-first walk; a window without controls yields null.
    if (!best || y > bestY) {
      best = c;
      bestY = y;
    }
  }
  return best;
}

void ControllerSelectionWindow::SelectFirstControl(bool force) {
  if (selected && !force) return;
  SetSelection(GetFirstSelectControl());
  // Set even when no control was found, so that OnChangedContents() can select one once contents
  // arrive.
  afterSelectedFirstControl = true;
}

// Starts over with a first control in three cases: the selected object was destroyed, it can no
// longer be selected, or nothing is selected while the frame still shows. A selection that was
// cleared on purpose stays cleared.
void ControllerSelectionWindow::UpdateSelectedValid() {
  SceneObject* s = selected.get();
  bool invalid = false;
  if (!s && hadSelection_) {
    // The selected control was destroyed.
    hadSelection_ = false;
    invalid = true;
  } else if (s) {
    invalid = !IsSelectableObject(s) || !s->activeInHierarchy();
  } else if (SceneObject* f = selectionFrame.get()) {
    invalid = f->activeInHierarchy();
  }
  if (invalid) SelectFirstControl(true);
}

void ControllerSelectionWindow::OnChangedContents() {
  // Until the first selection has been made, changes are left alone, so filling the window does
  // not get ahead of firstSelectionTask().
  if (!haveJoystickUI || !afterSelectedFirstControl) return;
  UpdateSelectedValid();
  if (!selected) SelectFirstControl(false);
}

// Asks three sources in turn: the callback, the neighbours set on the control, and finally the
// positions of all selectable controls. Returns null when none lies in that direction, which
// update() takes as the cue to scroll.
SceneObject* ControllerSelectionWindow::GetNextControlFromDir(Vec2 d) {
  SceneObject* sel = selected.get();
  if (!sel) return nullptr;
  // Keeps the stronger axis, so (0.8, 0.6) becomes (0.8, 0). A tie goes to the vertical: (0.5,
  // 0.5) becomes (0, 0.5).
  if (selectDirOnlyRightAngles) d = std::fabs(d.x) > std::fabs(d.y) ? Vec2{d.x, 0} : Vec2{0, d.y};
  if (callbackNextControlFromDir)
    if (SceneObject* c = callbackNextControlFromDir(sel, d)) return c;
  // A neighbour that is unset, hidden or not selectable does not block the move; the search by
  // position takes over.
  for (const ControllerNextSelection* next : sel->getComponents<ControllerNextSelection>())
    if (SceneObject* n = next->NeighbourFor(d); n && n->activeInHierarchy() && IsSelectableObject(n)) return n;

  GetSelectableControls();
  const Bounds S = GetBounds(*sel, false);
  const MUI_Scroll* scroll = above<MUI_Scroll>(*sel);
  const MUI_ClippedScroll* area = above<MUI_ClippedScroll>(*sel);
  const auto margin = static_cast<float>(selectNextAngleMargin);
  const auto mul = static_cast<float>(selectNextPriorDistanceMul);
  SceneObject* best = nullptr;
  float bestScore = std::numeric_limits<float>::infinity();
  for (const auto& ref : selControls) {
    SceneObject* c = ref.get();
    if (c == sel) continue;
    const Bounds B = GetBounds(*c, false);
    // From the selection's centre to the nearest point of the candidate, and from the nearest
    // point of the selection to the candidate's centre: either may be the better way to see it.
    const Vec3 p1 = B.closestPoint(S.center);
    const float a1 = angleTo(d, p1 - S.center);
    const Vec3 p2 = S.closestPoint(B.center);
    const float a2 = angleTo(d, B.center - p2);
    if (std::min(a1, a2) > margin) continue;
    // The gap runs from box to box along the better of the two views, not from centre to centre,
    // so large controls are not treated as far away.
    const float gap = a1 < a2 ? distance(S, p1) : distance(B, p2);
    // Lowest score wins, with selectNextPriorDistanceMul turning distance into degrees. At 0.5, a
    // control 10 degrees off with a gap of 30 scores 25 and beats one straight ahead with a gap of
    // 60, which scores 30.
    float score = std::min(a1, a2) + gap * mul;
    // Controls outside the selection's scroll area stay reachable, but one inside is preferred
    // unless it scores worse by more than the penalty.
    if (scroll && !c->transform().isChildOf(scroll->transform())) score += selectNextOutsideScrollPenalty;
    if (area && !c->transform().isChildOf(area->transform())) score += selectNextOutsideScrollPenalty;
    if (score < bestScore) {
      bestScore = score;
      best = c;
    }
  }
  return best;
}

// Without a selection any direction picks the first control. When nothing is found the selection
// stays, and no scrolling is started here.
void ControllerSelectionWindow::SelectNextObjectInDirection(Vec2 dir) {
  SceneObject* next = selected ? GetNextControlFromDir(dir) : GetFirstSelectControl();
  if (next) SetSelection(next);
}

void ControllerSelectionWindow::SelectFurthermostControl() {
  SceneObject* sel = selected.get();
  if (!sel) return;
  GetSelectableControls();
  const Vec3 from = GetBounds(*sel, false).center;
  SceneObject* far = nullptr;
  // Below any squared distance, so the first control in the list is accepted even at distance 0.
  // The selection itself takes part and is ruled out at the end.
  float farthest = -1;
  for (const auto& ref : selControls) {
    SceneObject* c = ref.get();
    const Vec3 to = GetBounds(*c, false).center;
    const float dx = to.x - from.x, dy = to.y - from.y;
    // Left squared, as only the order matters: from (0, 0), a control at (3, 4) gives 25 and loses
    // to one at (0, -6) with 36.
    const float dist = dx * dx + dy * dy;
    if (dist > farthest) {
      farthest = dist;
      far = c;
    }
  }
  if (far && far != sel) SetSelection(far);
}

// ---- the frame's work ---------------------------------------------------------------------

void ControllerSelectionWindow::dropScrolling() {
  scrollingScroller = nullptr;
  scrollingClippedScroll = nullptr;
}

// Returns true when scrolling used up this frame's input, in which case update() leaves the
// selection alone.
bool ControllerSelectionWindow::stepScrolling() {
  // A scroller that was hidden, or an area with nothing clipped any more, is let go first, so the
  // direction can move the selection again in this same frame.
  if (MUI_Scroll* s = scrollingScroller.get(); s && !s->object().activeInHierarchy()) scrollingScroller = nullptr;
  if (MUI_ClippedScroll* a = scrollingClippedScroll.get();
      a && (!a->object().activeInHierarchy() || !a->HaveClippedContents()))
    scrollingClippedScroll = nullptr;
  MUI_Scroll* scroll = scrollingScroller.get();
  MUI_ClippedScroll* area = scrollingClippedScroll.get();
  if (!scroll && !area) return false;

  const bool alongX = std::fabs(scrollingDir.x) > std::fabs(scrollingDir.y);
  float v = 0;
  // The kind of input that started the scroll must keep it going: a stick is read as a stick, with
  // speed following its deflection, and buttons give a full -1 or 1.
  if (scrollingInputType) {
    const Vec2 stick = ControllerInput::GetUISelectionVector(true);
    v = alongX ? stick.x : stick.y;
  } else if (alongX) {
    v = ControllerInput::GetUISelectionHoldLeft(true)    ? -1.0f
        : ControllerInput::GetUISelectionHoldRight(true) ? 1.0f
                                                         : 0.0f;
  } else {
    v = ControllerInput::GetUISelectionHoldUp(true)     ? 1.0f
        : ControllerInput::GetUISelectionHoldDown(true) ? -1.0f
                                                        : 0.0f;
  }
  // Scrolling lasts while the input keeps pushing the way it started.
  const float started = alongX ? scrollingDir.x : scrollingDir.y;
  // Released or reversed input ends the scroll. The result is still true, so the frame that ends
  // it does not also move the selection.
  if ((v <= 0 && started > 0) || (v >= 0 && started < 0)) {
    dropScrolling();
    return true;
  }
  // The offset runs against the input: pushing up (v = 1) for 0.02 s at a scrollerSpeed of 500
  // gives -10 on y.
  const float amount = v * eng::Time::unscaledDeltaTime() * -scrollerSpeed;
  const float x = alongX ? amount : 0.0f, y = alongX ? 0.0f : amount;
  if (scroll)
    scroll->ScrollOffset(x, y);
  else
    area->ScrollOffset(x, y);
  return true;
}

// Picks what to scroll and remembers the direction; the movement itself begins with
// stepScrolling() in the next frame. Returns false when nothing can scroll along that axis.
bool ControllerSelectionWindow::startScrolling(Vec2 d, bool stick) {
  SceneObject* sel = selected.get();
  // With a selection, the scrollers around it are used. Without one, a scroll below the window or
  // an area around the window is taken.
  MUI_Scroll* scroll = sel ? above<MUI_Scroll>(*sel) : object().getComponentInChildren<MUI_Scroll>(true);
  MUI_ClippedScroll* area = above<MUI_ClippedScroll>(sel ? *sel : object());
  // The preset area is a fallback for when neither kind was found, not for when the one found
  // cannot scroll.
  if (!scroll && !area) area = scrollClippedScroll.get();
  const bool horizontal = std::fabs(d.x) > std::fabs(d.y);
  const Vec2 dir = horizontal ? Vec2{d.x, 0} : Vec2{0, d.y};
  if (scroll && scroll->isActiveAndEnabled() && (horizontal ? scroll->size.x : scroll->size.y) > 0) {
    scrollingScroller = scroll;
  } else if (area && area->isActiveAndEnabled() &&
             (horizontal ? area->HaveClippedContentsX() : area->HaveClippedContentsY())) {
    scrollingClippedScroll = area;
  } else {
    return false;
  }
  // Reduced to one axis, because stepScrolling() compares the sign of the input with this value to
  // see whether the push goes on.
  scrollingDir = dir;
  scrollingInputType = stick;
  return true;
}

// Takes `d` by reference so that it can remove a sideways direction before update() uses it. A
// vertical one passes through and leaves the slider.
void ControllerSelectionWindow::stepSlider(Vec2& d) {
  SceneObject* sel = selected.get();
  MUI_Slider* slider = sel ? find<MUI_Slider>(*sel) : nullptr;
  if (!slider) return;
  // Left and right belong to the slider: they never move the selection off it.
  if (std::fabs(d.x) > std::fabs(d.y)) d = {};
  float push = 0;
  // Reads held buttons, not `d`, which is set just in the frame of a press; the slider therefore
  // glides for as long as the button is down.
  if (ControllerInput::GetUISelectionHoldLeft(true)) {
    push = -1;
  } else if (ControllerInput::GetUISelectionHoldRight(true)) {
    push = 1;
  } else {
    const Vec2 v = ControllerInput::GetUISelectionVector(true);
    // A stick moves the slider when it leans more sideways than up or down, and in proportion to
    // x: at 0.5 it moves half as fast as a button.
    if (v.x != 0 && std::fabs(v.x) > std::fabs(v.y)) push = v.x;
  }
  if (push == 0) return;
  // A custom value is stored unclamped, so a held direction is kept on the track here.
  const float v = eng::clamp01(slider->GetVal() + push * eng::Time::unscaledDeltaTime() * sliderSpeed);
  slider->SetVal(v);
}

void ControllerSelectionWindow::update() {
  Vec2 d{};
  bool stick = false;
  if (ControllerInput::HaveAttachedJoystick()) {
    // Only read to mark gamepad activity: any of these buttons switches the interface to the
    // gamepad.
    (void)(ControllerInput::GetUIActionOK(true) || ControllerInput::GetUIActionCancel(true) ||
           ControllerInput::GetUIActionContext1() || ControllerInput::GetUIActionContext2() ||
           ControllerInput::GetUIActionPrev() || ControllerInput::GetUIActionNext());
    // Buttons come before the stick, and the first that reports a press wins; directions are not
    // combined.
    if (ControllerInput::GetUISelectionLeft(true)) {
      d = {-1, 0};
    } else if (ControllerInput::GetUISelectionRight(true)) {
      d = {1, 0};
    } else if (ControllerInput::GetUISelectionUp(true)) {
      d = {0, 1};
    } else if (ControllerInput::GetUISelectionDown(true)) {
      d = {0, -1};
    } else {
      const Vec2 v = ControllerInput::GetUISelectionVector(true);
      const float len = v.length();
      // One push gives one step. With margins of, say, 0.5 and 0.3, a stick reaching 0.6 steps
      // once, wavering around 0.4 does nothing, and it must drop below 0.3 before it can step
      // again.
      if (len >= axisPressedMargin && !selectionVectorPressed) {
        d = v;
        selectionVectorPressed = true;
        stick = true;
      }
      if (len < axisReleasedMargin) selectionVectorPressed = false;
    }
  }

  if (const bool mode = ControllerInput::HaveUIInputFromJoystick(); mode != haveJoystickUI) {
    // Must be set before SelectFirstControl(), because SetSelection() refuses a control while this
    // is false.
    haveJoystickUI = mode;
    if (mode)
      SelectFirstControl(false);
    else
      SetSelection(nullptr);
  }
  // Runs before the focus test, so a window behind another also replaces a selection that has gone
  // stale.
  UpdateSelectedValid();

  if (!haveJoystickUI || !IsFocusWindow()) {
    // Reset in each frame without focus, so a stick still pushed when the window gains the focus
    // counts as a new push.
    selectionVectorPressed = false;
    dropScrolling();
    return;
  }
  if (stepScrolling()) return;

  stepSlider(d);
  // Also ends the frame when stepSlider() took a sideways push, which keeps it from starting a
  // scroll below.
  if (d.sqrLength() < 1e-10f) return;
  // A reachable control is preferred to scrolling; the contents scroll by hand once no control is
  // left in that direction.
  if (SceneObject* next = selected ? GetNextControlFromDir(d) : GetFirstSelectControl()) {
    SetSelection(next);
    return;
  }
  (void)startScrolling(d, stick);
}

void ControllerSelectionWindow::StepClick() {
  if (ignoreActionClickInThisFrame == eng::Time::frameCount() || !haveJoystickUI || !IsFocusWindow()) return;
  SceneObject* sel = selected.get();
  if (!sel) return;
  const float t = now();
  // If a control's shortcut has clicked during this frame's update(), it stored this same time, so
  // one press cannot click both there and here.
  if (!(t > ControllerSelectable::lastActionClickTime) || !ControllerInput::GetUIActionDown(uiClickAction, true))
    return;
  // A click carries no position: a slider would jump to wherever the pointer last touched.
  if (find<MUI_Slider>(*sel) || find<MUI_SliderVertical>(*sel)) return;
  ControllerSelectable::lastActionClickTime = t;
  // Text fields get a message of their own, so they can tell a gamepad click from a pointer's.
  // Both messages are sent with Receiver::Required.
  if (find<MUI_InputText>(*sel))
    eng::sendMessage(*sel, mui_msg::ControllerClick, eng::Receiver::Required);
  else
    eng::sendMessage(*sel, mui_msg::Click, eng::Receiver::Required);
}

// Clicking after update() means that the press goes to the control selected in this frame, and
// that a block set during update() is already in place.
void ControllerSelectionWindow::lateUpdate() { StepClick(); }

// ---- life ---------------------------------------------------------------------------------

void ControllerSelectionWindow::awake() {
  // `none` is tested by itself because a window needs a button to click with, whereas a control
  // may do without a shortcut.
  if (!validAction(uiClickAction) || uiClickAction == eAction::none) {
    eng::log::warn("ControllerSelectionWindow on \"{}\": uiClickAction {} is not an action; UI_Action_OK clicks",
                   name(), static_cast<int>(uiClickAction));
    uiClickAction = eAction::UI_Action_OK;
  }
}

eng::Task ControllerSelectionWindow::firstSelectionTask() {
  // The window can be destroyed during the wait, so after it the task goes through this reference
  // and not through `this`.
  eng::Ref<ControllerSelectionWindow> self(this);
  co_await eng::Frames{2};
  // The window may have been closed, or the pointer used, in the meantime.
  if (ControllerSelectionWindow* w = self.get(); w && w->isActiveAndEnabled() && w->haveJoystickUI)
    w->SelectFirstControl(false);
}

void ControllerSelectionWindow::onEnable() {
  const eng::Ref<ControllerSelectionWindow> me(this);
  if (std::find(activeWindows.begin(), activeWindows.end(), me) == activeWindows.end()) activeWindows.push_back(me);
  afterSelectedFirstControl = false;
  SetSelection(nullptr);
  // Taken over here so that update() sees no switch of mode and does not select at once; the first
  // selection is left to the delayed task.
  haveJoystickUI = ControllerInput::HaveUIInputFromJoystick();
  if (haveJoystickUI) {
    // A window closed and reopened within the wait would otherwise have two of these tasks
    // pending.
    stopTask("ControllerSelectionWindow.first");
    startTask(firstSelectionTask(), "ControllerSelectionWindow.first");
  }
}

void ControllerSelectionWindow::onDisable() {
  // Also ends text editing and hides the marks, which would otherwise remain on a control of a
  // closed window.
  SetSelection(nullptr);
  selectionVectorPressed = false;
  dropScrolling();
  // Leaving the list hands the focus to the remaining window with the lowest z. Dead references
  // are swept out in the same pass.
  std::erase_if(activeWindows, [&](const auto& r) { return !r || r.get() == this; });
}

void ControllerSelectionWindow::onDestroy() {
  // Done again for a window that is still listed when it is destroyed. The test matches whether
  // its reference still resolves or already reads as null.
  std::erase_if(activeWindows, [&](const auto& r) { return !r || r.get() == this; });
}

ENG_REFLECT(ControllerSelectionWindow) {
  t.field("defaultFirstSelected", &ControllerSelectionWindow::defaultFirstSelected);
  t.field("selectNextAngleMargin", &ControllerSelectionWindow::selectNextAngleMargin);
  t.field("selectNextPriorDistanceMul", &ControllerSelectionWindow::selectNextPriorDistanceMul);
  t.field("selectDirOnlyRightAngles", &ControllerSelectionWindow::selectDirOnlyRightAngles);
  t.field("scrollClippedScroll", &ControllerSelectionWindow::scrollClippedScroll);
  t.field("oneTimeFirstSelected", &ControllerSelectionWindow::oneTimeFirstSelected);
  t.field("uiClickAction", &ControllerSelectionWindow::uiClickAction);
  t.field("showActionIconOnSelection", &ControllerSelectionWindow::showActionIconOnSelection);
  // Registered as messages, so these two can be reached by name without a pointer to the window;
  // the strings must match what senders use.
  t.message("OnChangedContents", &ControllerSelectionWindow::OnChangedContents);
  t.message("SelectFurthermostControl", &ControllerSelectionWindow::SelectFurthermostControl);
}

// ---- ControllerNextSelection --------------------------------------------------------------

SceneObject* ControllerNextSelection::NeighbourFor(Vec2 d) const {
  // The stronger axis decides, and a tie goes to the vertical: (0.5, 0.5) asks for top. A field
  // left unset gives null, after which GetNextControlFromDir() searches by position.
  if (std::fabs(d.x) > std::fabs(d.y)) return (d.x > 0 ? right : left).get();
  return (d.y > 0 ? top : bottom).get();
}

ENG_REFLECT(ControllerNextSelection) {
  t.field("left", &ControllerNextSelection::left);
  t.field("right", &ControllerNextSelection::right);
  t.field("top", &ControllerNextSelection::top);
  t.field("bottom", &ControllerNextSelection::bottom);
}
