#include "ui/mui_scroll.hpp"

#include <algorithm>
#include <cstdint>

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/render/renderer.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_screen.hpp"

namespace {

using eng::RawInput;
using eng::Vec2;
using eng::Vec3;

// Screen width + height x 65536: one integer that changes with either size. Wraps instead of
// overflowing on absurd sizes, which only makes a change look like another change.
int screenSignature() {
  const auto w = static_cast<std::uint32_t>(std::max(0, MUI_Screen::width()));
  const auto h = static_cast<std::uint32_t>(std::max(0, MUI_Screen::height()));
  return static_cast<int>(w + h * 65536u);
}

// The pointer that drags: the first touch while there is one, else the mouse.
Vec2 pointerPixel() { return RawInput::touchCount() > 0 ? RawInput::touch(0).position : RawInput::mousePosition(); }

// A travel from an overflow beyond the view: the overflow itself, plus one interface scale when
// it is more than half of one (so a cut-off row is reached with room to spare); nothing when
// the content does not reach out.
float travelFor(float overflow, float scale) {
  if (!(overflow > 0)) return 0;
  return overflow > scale * 0.5f ? overflow + scale : overflow;
}

float divideOrZero(float a, float b) { return b != 0 ? a / b : 0.0f; }

// The pointer dispatch asks whether a pressed control lies in a panel that can move: a drag
// starting there scrolls the panel instead of pressing the control.
bool insideMovablePanel(const eng::SceneObject& o) {
  for (const eng::Transform* t = &o.transform(); t; t = t->parent()) {
    if (const auto* s = t->object().getComponent<MUI_Scroll>()) return s->size.x > 0 || s->size.y > 0;
  }
  return false;
}

}  // namespace

// ---- statics -------------------------------------------------------------------------------

Vec2 MUI_Scroll::GetFrustrumSizeAt(const eng::Camera* cam) {
  if (!cam) return {};
  if (!cam->orthographic) eng::log::error("Cam not orthographic");
  const float h = 2.0f * cam->orthographicSize;
  const int sh = MUI_Screen::height();
  const float w = sh > 0 ? h * static_cast<float>(MUI_Screen::width()) / static_cast<float>(sh) : 0.0f;
  return {w, h};
}

void MUI_Scroll::ResetStatics() {
  activeScrollsCnt = 0;
  scrollingInBoundary = false;
}

// ---- lifecycle -----------------------------------------------------------------------------

void MUI_Scroll::init() {
  if (initialized) return;
  initialized = true;
  orgSize = {size.x, size.y, 0};
  size = size * 0.5f;
  sizeMin = size;
  sizeMax = size;
  orgPos = transform().localPosition();
  center = {orgPos.x + startOffset.x, orgPos.y + startOffset.y, orgPos.z};
}

void MUI_Scroll::awake() {
  init();
  MUI_Input::insideMovableScrollPanel = insideMovablePanel;
}

void MUI_Scroll::count(bool on) {
  if (on && !activeScrollSet) {
    activeScrollSet = true;
    ++activeScrollsCnt;
  } else if (!on && activeScrollSet) {
    activeScrollSet = false;
    if (--activeScrollsCnt < 0) eng::log::error("wrong count of MUI_Scroll");
  }
}

void MUI_Scroll::onEnable() {
  if (size.x != 0 || size.y != 0) count(true);
}

void MUI_Scroll::start() {
  ResetScroll();
  if (autoCalcSize) doAutoCalcSize = true;
}

void MUI_Scroll::onDisable() {
  count(false);
  if (thisScrollingInBoundary) {
    thisScrollingInBoundary = false;
    scrollingInBoundary = false;
  }
  if (resetOnDisable) ResetScroll();
}

void MUI_Scroll::update() {
  if (autoCalcSize && screenSignature() != lastAutoCalcChecksum) doAutoCalcSize = true;
  if (doAutoCalcSize) AutoCalculateSize();

  if (MUI_Input::drag && !MUI_Input::moveSlider) {
    if (useBoundary) {
      if (!pointerInBoundary()) {
        if (thisScrollingInBoundary) scrollingInBoundary = false;
        thisScrollingInBoundary = false;
        return;  // no wheel step either
      }
      thisScrollingInBoundary = true;
      scrollingInBoundary = true;
    }
    const float f = scaleSpeed && MUI_data::scale != 0 ? 1.0f / MUI_data::scale : 1.0f;
    const float h = static_cast<float>(MUI_Screen::height());
    pos = transform().localPosition();
    if (h > 0) {
      pos.x += MUI_Input::vDrag.x * f * speed / h;
      pos.y += MUI_Input::vDrag.y * f * speed / h;
    }
    Clamp();
    setLocal(pos);
  } else if (thisScrollingInBoundary) {
    thisScrollingInBoundary = false;
    scrollingInBoundary = false;
  }

  // One notch is 0.1 as a float, a hair above 0.1 in double precision: the comparison is in
  // double so that a single notch scrolls and half a notch does not.
  const double a = RawInput::mouseScroll().y;
  if (a > 0.1 || a < -0.1) {
    if (useBoundary) {
      if (!pointerInBoundary()) return;
      // The wheel scrolls this panel instead of zooming whatever lies under it.
      MUI_Input::zoom = false;
      MUI_Input::zoomVal = 0;
    }
    const float step = static_cast<float>(a) * speed;
    pos = transform().localPosition();
    if (size.y > 0)
      pos.y -= step;
    else if (size.x > 0)
      pos.x += step;
    Clamp();
    setLocal(pos);
  }
}

// ---- operations ----------------------------------------------------------------------------

bool MUI_Scroll::pointerInBoundary() const {
  const float w = static_cast<float>(MUI_Screen::width());
  const float h = static_cast<float>(MUI_Screen::height());
  if (w <= 0 || h <= 0) return false;
  const Vec2 p = pointerPixel();
  const float x = p.x / w, y = p.y / h;
  return boundary.x <= x && x <= boundary.z && boundary.y <= y && y <= boundary.w;
}

void MUI_Scroll::setLocal(const Vec3& p) { transform().setLocalPosition(p); }

void MUI_Scroll::Clamp() {
  const Vec3& s = transform().localScale();
  // max before min: limits that cross (a negative travel set by a caller) pin the panel to the
  // upper one, where std::clamp would be undefined.
  pos.x = std::min(std::max(pos.x, center.x - sizeMin.x * s.x), center.x + sizeMax.x * s.x);
  pos.y = std::min(std::max(pos.y, center.y - sizeMin.y * s.y), center.y + sizeMax.y * s.y);
}

void MUI_Scroll::ResetScroll() {
  init();
  center = {orgPos.x + startOffset.x, orgPos.y + startOffset.y, orgPos.z};
  started = true;
  setLocal(orgPos);
  pos = orgPos;
  Clamp();
  setLocal(pos);
}

void MUI_Scroll::AutoCalculateSize() {
  doAutoCalcSize = false;
  lastAutoCalcChecksum = screenSignature();
  ResetScroll();

  eng::Bounds content{transform().position(), {}};
  const eng::SceneObject* excluded = excludeFromAutoCalcSize.get();
  object().visit(false, [&](const eng::SceneObject& o) {
    if (&o == excluded) return true;
    for (const auto& c : o.components())
      if (const auto* r = dynamic_cast<const eng::Renderer*>(c.get()); r && r->enabled())
        content.encapsulate(r->bounds());
    return true;
  });

  const eng::Camera* cam = MUI_Input::pCamera.get();
  if (!cam) return;  // no view to measure against: the limits stay as they were
  const Vec3 c = cam->transform().position();
  const Vec2 view = GetFrustrumSizeAt(cam);
  const float scale = MUI_data::scale;
  const Vec3 lo = content.min(), hi = content.max();

  if (orgSize.y != 0) {
    sizeMin.y = travelFor(hi.y - (c.y + view.y / 2), scale);
    sizeMax.y = travelFor((c.y - view.y / 2) - lo.y, scale);
  } else {
    sizeMin.y = sizeMax.y = 0;
  }
  if (orgSize.x != 0) {
    sizeMin.x = travelFor(hi.x - (c.x + view.x / 2), scale);
    sizeMax.x = travelFor((c.x - view.x / 2) - lo.x, scale);
  } else {
    sizeMin.x = sizeMax.x = 0;
  }
  // World travel to the panel's own units.
  const Vec3 ws = transform().lossyScale();
  sizeMin = {divideOrZero(sizeMin.x, ws.x), divideOrZero(sizeMin.y, ws.y)};
  sizeMax = {divideOrZero(sizeMax.x, ws.x), divideOrZero(sizeMax.y, ws.y)};

  center = orgPos;
  size = sizeMin + sizeMax;
  startOffset = {0, 0};
  ResetScroll();

  if (object().ownActive()) count(size.x != 0 || size.y != 0);
}

void MUI_Scroll::SetSize(Vec2 _size) {
  init();
  size = _size * 0.5f;
  sizeMin = size;
  sizeMax = size;
}

void MUI_Scroll::SetOffset(Vec2 _offset) {
  init();
  startOffset = _offset;
  sizeMin = size;
  sizeMax = size;
}

float MUI_Scroll::GetScrollPosY() const { return -transform().localPosition().y; }

void MUI_Scroll::ScrollTo(float x, float y) {
  pos = {-x, -y, transform().localPosition().z};
  Clamp();
  setLocal(pos);
}

void MUI_Scroll::ScrollOffset(float x, float y) {
  pos = transform().localPosition() + Vec3{x, y, 0};
  Clamp();
  setLocal(pos);
}

void MUI_Scroll::ScrollToBottom() {
  if (!started) ResetScroll();
  pos = transform().localPosition();
  pos.y = center.y + sizeMax.y * transform().localScale().y;
  Clamp();
  setLocal(pos);
}

bool MUI_Scroll::IsScrolledToBottom() const {
  const float bottom = center.y + sizeMax.y * transform().localScale().y;
  return std::abs(pos.y - bottom) <= 0.5f;
}

bool MUI_Scroll::IsAllOnScreen() const { return sizeMax.y == 0 && center.y == 0 && pos.y == 0; }

void MUI_Scroll::UpdateZoom() {
  pos = transform().localPosition();
  Clamp();
  setLocal(pos);
}

void MUI_Scroll::EnsureVisible(Vec3 point) {
  const eng::Camera* cam = MUI_Input::pCamera.get();
  if (!cam) return;
  const Vec3 c = cam->transform().position();
  const Vec2 view = GetFrustrumSizeAt(cam);
  float top = c.y + view.y / 2;
  if (const eng::SceneObject* bar = titleBarOver.get())
    if (const auto* r = bar->getComponent<eng::Renderer>()) top = std::min(top, r->bounds().min().y);
  const float bottom = c.y - view.y / 2, right = c.x + view.x / 2, left = c.x - view.x / 2;

  float dy = 0, dx = 0;
  if (point.y > top)
    dy = -(point.y - top);
  else if (point.y < bottom)
    dy = bottom - point.y;
  if (point.x > right)
    dx = -(point.x - right);
  else if (point.x < left)
    dx = left - point.x;
  if (dx * dx + dy * dy < 1e-10f) return;

  const float scale = MUI_data::scale != 0 ? MUI_data::scale : 1.0f;
  pos = transform().localPosition() + Vec3{dx / scale, dy / scale, 0};
  // Close to the top of the content: show it whole rather than leave a sliver hidden.
  const float lowest = center.y - sizeMin.y * transform().localScale().y;
  if (dy < 0 && pos.y < lowest + 2) pos.y = lowest;
  Clamp();
  setLocal(pos);
}

ENG_REFLECT(MUI_Scroll) {
  t.field("size", &MUI_Scroll::size);
  t.field("startOffset", &MUI_Scroll::startOffset);
  t.field("autoCalcSize", &MUI_Scroll::autoCalcSize);
  t.field("speed", &MUI_Scroll::speed);
  t.field("resetOnDisable", &MUI_Scroll::resetOnDisable);
  t.field("scaleSpeed", &MUI_Scroll::scaleSpeed);
  t.field("useBoundary", &MUI_Scroll::useBoundary);
  t.field("boundary", &MUI_Scroll::boundary);
  t.field("titleBarOver", &MUI_Scroll::titleBarOver);
  t.field("excludeFromAutoCalcSize", &MUI_Scroll::excludeFromAutoCalcSize);
  t.message("ResetScroll", &MUI_Scroll::ResetScroll);
  t.message("AutoCalculateSize", &MUI_Scroll::AutoCalculateSize);
  t.message("SetSize", &MUI_Scroll::SetSize);
  t.message("SetOffset", &MUI_Scroll::SetOffset);
  t.message("SetSizeMinY", &MUI_Scroll::SetSizeMinY);
  t.message("ResetOrgPos", &MUI_Scroll::ResetOrgPos);
  t.message("ScrollToBottom", &MUI_Scroll::ScrollToBottom);
  t.message("UpdateZoom", &MUI_Scroll::UpdateZoom);
  t.message("EnsureVisible", &MUI_Scroll::EnsureVisible);
}
