/*
 * Shows part of a larger set of objects through a rectangle and lets drags, the mouse wheel and
 * two thumbs slide a container behind it. Drawing is cut by clip limits written into each
 * renderer's own material, and box colliders are trimmed to match. Most changes only raise flags;
 * lateUpdate then fits the size, clips to the screen and measures the contents, in that order. The
 * measuring yields scrollMargin, the range of local positions the container may take. Code that
 * moves the container ends in UpdateScroll, which clamps the position to that range, places the
 * thumbs and updates the colliders.
 */
#include "ui/mui_clipped_scroll.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <string_view>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_screen.hpp"
#include "ui/mui_util.hpp"

namespace {

using eng::Bounds;
using eng::RawInput;
using eng::SceneObject;
using eng::Vec2;
using eng::Vec3;

int screenSignature() {
  // Packs both sizes into one number that is only compared for equality: 1920 by 1080 gives 1920 +
  // 1080 * 65536 = 70780800. The sum is unsigned, so a large height wraps instead of overflowing a
  // signed int.
  const auto w = static_cast<std::uint32_t>(std::max(0, MUI_Screen::width()));
  const auto h = static_cast<std::uint32_t>(std::max(0, MUI_Screen::height()));
  return static_cast<int>(w + h * 65536u);
}

// Both extents must be zero, so a flat line with only a width still counts as contents.
bool isEmpty(const Bounds& b) { return b.size().x == 0 && b.size().y == 0; }

// Clamp that tolerates crossed limits (pins to the upper one) where std::clamp is undefined.
float clampTo(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }

// Compares byte by byte. The casts to unsigned char are needed because std::tolower is undefined
// for negative values, which a plain char can hold.
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A renderer's own copies are named "<name> (Instance)"; the twins are listed by the plain name.
std::string withoutInstanceSuffix(std::string name) {
  static constexpr std::string_view kSuffix = " (Instance)";
  // Repeats until no suffix is left, so "Wood (Instance) (Instance)" becomes "Wood" and not a
  // half-stripped name.
  for (std::size_t at = name.find(kSuffix); at != std::string::npos; at = name.find(kSuffix))
    name.erase(at, kSuffix.size());
  return name;
}

// A null font matches nothing, not even another null. Two different font objects match when their
// names agree apart from case.
bool sameFont(const std::shared_ptr<eng::Font>& a, const std::shared_ptr<eng::Font>& b) {
  if (!a || !b) return false;
  return a == b || equalsIgnoreCase(a->name(), b->name());
}

void setClipWindow(eng::Material& m, float minX, float maxX, float minY, float maxY) {
  m.setFloat("_ClipMinX", minX);
  m.setFloat("_ClipMaxX", maxX);
  m.setFloat("_ClipMinY", minY);
  m.setFloat("_ClipMaxY", maxY);
}

// Opens the window of a clipping material on an object outside every area. Any material with
// the property counts here, also one that was given clip values by hand.
void openClipWindow(SceneObject& go) {
  auto* r = go.getComponent<eng::Renderer>();
  if (!r) return;
  // The shared material is inspected first, so the renderer's own copy is requested only for
  // materials that have the clip property.
  const auto shared = r->sharedMaterial();
  if (!shared || !shared->hasProperty("_ClipMinX")) return;
  const Vec3 p = go.transform().position();
  // The window is centred on the object's present position: at x = 250 it runs from 150 to 350. It
  // does not follow the object if that moves further away later.
  if (auto m = r->material()) setClipWindow(*m, p.x - 100.0f, p.x + 100.0f, p.y - 100.0f, p.y + 100.0f);
}

void setLocalX(SceneObject& o, float x) {
  Vec3 p = o.transform().localPosition();
  p.x = x;
  o.transform().setLocalPosition(p);
}

void addLocalY(SceneObject& o, float dy) {
  o.transform().setLocalPosition(o.transform().localPosition() + Vec3{0, dy, 0});
}

void sendCalculate(SceneObject& o) { eng::sendMessage(o, mui_msg::Calculate); }

// A zero divisor gives 0, so a zero scale turns into no movement instead of infinity. Where the
// result is subtracted from 1, as for the thumbs, it means a thumb with full travel.
float safeDiv(float a, float b) { return b != 0 ? a / b : 0.0f; }

MUI_ActiveScroll activeScrollAt(Vec2 p) {
  // Answers both questions with one lookup. The null test comes first, so the zoom flag is false
  // when no area takes the point.
  const MUI_ClippedScroll* s = MUI_ClippedScroll::GetActiveScroll(p);
  return {s != nullptr, s && s->HaveZoomContents()};
}

}  // namespace

// ---- statics -------------------------------------------------------------------------------

Vec2 MUI_ClippedScroll::Scale(const SceneObject& go, bool inclSelfScale) {
  Vec2 s = mui::ancestorsScale(go.transform());
  // The object's own scale joins only on request. UpdateColliders asks for it, because a box's
  // centre and size are stored in units below that scale.
  if (inclSelfScale) {
    s.x *= go.transform().localScale().x;
    s.y *= go.transform().localScale().y;
  }
  return s;
}

MUI_ClippedScroll* MUI_ClippedScroll::GetActiveScroll(Vec2 atPoint) {
  // Walks backwards, so where areas overlap the one enabled last answers first. An area without
  // clipped contents is passed over and the point can reach one enabled earlier. An area with
  // useBoundary off takes the point wherever it is.
  for (auto it = enabledScrolls.rbegin(); it != enabledScrolls.rend(); ++it) {
    MUI_ClippedScroll* s = it->get();
    if (!s || !s->HaveClippedContents()) continue;
    if (!s->useBoundary || s->IsScreenPointInClipArea(atPoint)) return s;
  }
  return nullptr;
}

void MUI_ClippedScroll::UpdateMaterialsForObjectsWithoutClippedScroll(SceneObject& go) {
  // The object itself is opened before the check, so an object that carries a scroll area has its
  // own window opened while its children keep the limits their area gave them.
  openClipWindow(go);
  if (go.getComponent<MUI_ClippedScroll>()) return;
  for (eng::Transform* c : go.transform().children()) UpdateMaterialsForObjectsWithoutClippedScroll(c->object());
}

void MUI_ClippedScroll::UpdateMaterialForObjectWithoutClippedScroll(SceneObject& go) {
  // The walk starts at the object itself. One scroll area anywhere up the chain is enough to leave
  // the material alone, since that area owns the clip limits.
  for (const eng::Transform* t = &go.transform(); t; t = t->parent())
    if (t->object().getComponent<MUI_ClippedScroll>()) return;
  openClipWindow(go);
}

bool MUI_ClippedScroll::IsClippingMaterial(const eng::Material* m) {
  return m && m->shader() && m->shader()->param("_ClipMinX") != nullptr;
}

void MUI_ClippedScroll::ResetStatics() {
  // clippedMaterials points into the template, so the two are dropped together. The null pointer
  // also makes the next awake load the set again.
  enabledScrolls.clear();
  clippedMaterialsTemplate.reset();
  clippedMaterials = nullptr;
}

Vec2 MUI_ClippedScroll::ScreenPointToWorldPos(Vec2 p) {
  const eng::Camera* cam = MUI_Input::pCamera.get();
  const float w = static_cast<float>(MUI_Screen::width()), h = static_cast<float>(MUI_Screen::height());
  if (!cam || w <= 0 || h <= 0) return {};
  // Screen centre maps to the camera's position, and half the screen height maps to
  // orthographicSize. At 800 by 600 with size 3 and the camera at the origin, the point (800, 600)
  // becomes (4, 3). Without a camera or a screen size the result is the origin, which looks like a
  // real point, so callers test for the camera themselves.
  const Vec3 c = cam->transform().position();
  const float o = cam->orthographicSize;
  return {c.x + (p.x / w - 0.5f) * 2 * o * w / h, c.y + (p.y / h - 0.5f) * 2 * o};
}

// ---- lifecycle -----------------------------------------------------------------------------

void MUI_ClippedScroll::awake() {
  // MUI_Input looks up the area under a point through this hook. Each awake stores the same
  // function, so repeats change nothing.
  MUI_Input::activeClippedScrollAt = activeScrollAt;

  // A missing twin list costs only the twins: the thumbs' full scales and the fit below are
  // still taken, so the area lays out and scrolls, drawing unclipped.
  if (!clippedMaterials) {
    // The first area to wake loads the set and later ones share it. After a failure
    // clippedMaterials stays null, so the next area to wake tries, and logs, again.
    eng::Resources& res = eng::Resources::current();
    std::shared_ptr<eng::Template> tpl =
        res.exists<eng::Template>(kMaterialsTemplate) ? res.load<eng::Template>(kMaterialsTemplate) : nullptr;
    if (!tpl) {
      eng::log::error("Resources/UI/ClippedMaterials not found");
    } else if (const auto* m = tpl->getComponent<MUI_ClippedScroll_Materials>()) {
      // Ownership is kept here because the raw pointer below refers to a component inside the
      // template and would dangle once the template was released.
      clippedMaterialsTemplate = std::move(tpl);
      clippedMaterials = m;
      // The set holds materials and textures of this engine's resources: it goes with the engine
      // rather than with the program's statics, after the handle table and the GPU are gone.
      if (eng::Engine* engine = eng::Engine::current())
        engine->onShutdown([] {
          clippedMaterials = nullptr;
          clippedMaterialsTemplate.reset();
        });
    } else {
      eng::log::error("not found MUI_ClippedScroll_Materials in Resources/UI/ClippedMaterials");
    }
  }

  if (const SceneObject* c = container.get()) {
    // The layout takes local (0, 0) at scale 1 as the container's laid-out place. A breach is only
    // logged and awake carries on. The z position is free.
    const Vec3& p = c->transform().localPosition();
    const Vec3& s = c->transform().localScale();
    if (p.x != 0 || p.y != 0 || s.x != 1 || s.y != 1) eng::log::error("container x,y must be 0 and scale must be 1");
  } else {
    eng::log::error("container is null");
  }
  const Vec3& own = transform().localScale();
  if (own.x != 1 || own.y != 1) eng::log::error("scroll main object scale must be 1");

  // These scales stand for a thumb that fills its bar. They must be read before the first layout,
  // which shortens the thumbs and derives each new length from them.
  if (const SceneObject* v = scrollbarVert.get()) scrollbarVert_scale = v->transform().localScale();
  if (const SceneObject* h = scrollbarHorz.get()) scrollbarHorz_scale = h->transform().localScale();
  // The size before any fitting, used as the lower limit for the height when keepMinOrgScrollSize
  // is set.
  scrollSizeOrg = scrollSize;
  // Only flags are raised here; the fit itself waits for lateUpdate.
  if (autoAdjustToContents) {
    autoAdjustToContentsAfterChanges = true;
    setAutoAdjustToContents = true;
  }
}

void MUI_ClippedScroll::onEnable() {
  // Appending matters: GetActiveScroll reads the list from its end, so enabling an area again
  // moves it to the front of the search.
  enabledScrolls.emplace_back(this);
  if (resetScrollPositionOnEnable) resetScrollPos = true;
}

void MUI_ClippedScroll::onDisable() {
  const eng::Ref<MUI_ClippedScroll> self(this);
  auto it = std::find(enabledScrolls.begin(), enabledScrolls.end(), self);
  if (it != enabledScrolls.end()) enabledScrolls.erase(it);
  // Areas removed without a disable (a world torn down at once) leave dead entries behind.
  std::erase_if(enabledScrolls, [](const eng::Ref<MUI_ClippedScroll>& r) { return !r; });
}

void MUI_ClippedScroll::start() {
  // The clip is only requested here and done in lateUpdate, which also measures the contents again
  // if the height changed.
  if (clipBkgToScreen) doClipBkgToScreen = true;
}

void MUI_ClippedScroll::update() {
  const int sig = screenSignature();
  // A new screen size moves the line the background is clipped at and can change the width, so
  // both are redone. The width is adjusted at once, ahead of the pointer steps, while the rest
  // waits for lateUpdate.
  if (sig != lastScreenSizeChecksum) {
    lastScreenSizeChecksum = sig;
    if (clipBkgToScreen) doClipBkgToScreen = true;
    changedContents = true;
    if (extendHorzSizeToScreen) AdjustHorzSizeToScreen();
  }
  StepDrag();
  StepScrollMouseWheel();
  StepZoom();
}

void MUI_ClippedScroll::lateUpdate() {
  // Taken before any step runs, because the fit moves the container to (0, 0) and the layout
  // replaces scrollMargin. The code further down needs the old values to put the contents back
  // where they stood.
  const Vec2 oldSize = scrollSize;
  const Bounds oldRange = scrollMargin;
  const Vec3 oldPos = container ? container->transform().localPosition() : Vec3{};
  bool ran = false;

  // The order of these three blocks matters: the fit requests the two steps after it, and the
  // screen clip may request the measuring. Each request is therefore served in this same pass.
  if (setAutoAdjustToContents) {
    setAutoAdjustToContents = false;
    AdjustScrollSizeToContents();
    changedContents = true;
    doClipBkgToScreen = true;
    ran = true;
  }
  if (doClipBkgToScreen) {
    doClipBkgToScreen = false;
    ClipBkgToScreen();
    if (extendHorzSizeToScreen) AdjustHorzSizeToScreen();
    ran = true;
  }
  if (changedContents) {
    changedContents = false;
    UpdateAfterChanged();
    ran = true;
  }

  SceneObject* c = container.get();
  // The old position is restored only if the area kept its size to within 0.1. After a larger
  // change the container stays where the layout left it, and a pending request for a proportional
  // position waits for a later pass.
  if (ran && c && (scrollSize - oldSize).length() < 0.1f) {
    Vec3 p = oldPos;
    if (keepProportionalContainerSizeAfterChanges) {
      keepProportionalContainerSizeAfterChanges = false;
      // The same fraction of the new range as of the old one; the new range's middle when
      // there was no old range.
      const float newW = rangeWidth(), oldW = oldRange.size().x;
      // With an old range of 0 to 10 and the container at 4, a new range of 0 to 20 puts it at 8.
      // An axis without a new range is left for UpdateScroll to pin.
      if (newW > 0)
        p.x = oldW > 0 ? scrollMargin.min().x + newW * (p.x - oldRange.min().x) / oldW : scrollMargin.center.x;
      const float newH = rangeHeight(), oldH = oldRange.size().y;
      if (newH > 0)
        p.y = oldH > 0 ? scrollMargin.min().y + newH * (p.y - oldRange.min().y) / oldH : scrollMargin.center.y;
    }
    c->transform().setLocalPosition({p.x, p.y, c->transform().localPosition().z});
    UpdateScroll();
  }
  // Comes after the restore, so a requested reset wins over the old position.
  if (resetScrollPos) {
    resetScrollPos = false;
    ResetPosition();
  }
  // A zero vector means that no request is waiting. The stored target is cleared before the call,
  // and it is applied last because its offsets count from the new range's low end.
  if (ran && scrollToAfterContentsChanged.sqrLength() >= 1e-10f) {
    const Vec2 to = scrollToAfterContentsChanged;
    scrollToAfterContentsChanged = {};
    ScrollTo(to.x, to.y);
  }
}

// ---- operations ----------------------------------------------------------------------------

void MUI_ClippedScroll::ContentsChanged() {
  // Only marks the layout as stale, so several calls before the next lateUpdate cost a single
  // pass.
  changedContents = true;
  if (autoAdjustToContentsAfterChanges) setAutoAdjustToContents = true;
}

void MUI_ClippedScroll::AutoAdjustToContents(bool adjustAfterChanges) {
  autoAdjustToContentsAfterChanges = adjustAfterChanges;
  setAutoAdjustToContents = true;
}

void MUI_ClippedScroll::SetZoomContents(SceneObject* rootObj, float min, float max, float speed) {
  // A non-null root also turns off wheel scrolling, and passing null brings it back.
  zoomRootObject = rootObj;
  zoomMin = min;
  zoomMax = max;
  zoomSpeed = speed;
}

void MUI_ClippedScroll::ResetPosition() {
  SceneObject* c = container.get();
  if (!c) return;
  // The low end of the range is where the contents' top edge meets the top of the area, or 0 if
  // nothing reaches above it.
  const Vec3 lo = scrollMargin.min();
  c->transform().setLocalPosition({lo.x, lo.y, c->transform().localPosition().z});
  UpdateScroll();
}

void MUI_ClippedScroll::Scroll(float x, float y) {
  SceneObject* c = container.get();
  if (!c) return;
  // The offsets are in the container's local units, not world units. With a range of 0 to 30 and
  // the container at 25, a step of 10 ends at 30.
  const Vec3 lo = scrollMargin.min(), hi = scrollMargin.max();
  Vec3 p = c->transform().localPosition();
  p.x = clampTo(p.x + x, lo.x, hi.x);
  p.y = clampTo(p.y + y, lo.y, hi.y);
  c->transform().setLocalPosition(p);
  UpdateScroll();
}

void MUI_ClippedScroll::ScrollTo(float x, float y) {
  // While a layout is pending the present range is out of date, so the target is kept for
  // lateUpdate and a later call replaces an earlier one. Otherwise x and y are offsets from the
  // range's low end, and UpdateScroll cuts off what goes beyond the high end.
  if (changedContents) {
    scrollToAfterContentsChanged = {x, y};
    return;
  }
  SceneObject* c = container.get();
  if (!c) return;
  const Vec3 lo = scrollMargin.min();
  c->transform().setLocalPosition({lo.x + x, lo.y + y, c->transform().localPosition().z});
  UpdateScroll();
}

float MUI_ClippedScroll::GetScrollPosY() const {
  const SceneObject* c = container.get();
  // The same measure that ScrollTo takes: 0 is the top, and with a range from -5 to 20 a container
  // at 3 reports 8.
  return c ? c->transform().localPosition().y - scrollMargin.min().y : 0.0f;
}

void MUI_ClippedScroll::ScrollToTop() {
  SceneObject* c = container.get();
  if (!c) return;
  Vec3 p = c->transform().localPosition();
  p.y = scrollMargin.min().y;
  c->transform().setLocalPosition(p);
  UpdateScroll();
}

void MUI_ClippedScroll::ScrollToBottom() {
  SceneObject* c = container.get();
  if (!c) return;
  Vec3 p = c->transform().localPosition();
  p.y = scrollMargin.max().y;
  c->transform().setLocalPosition(p);
  UpdateScroll();
}

bool MUI_ClippedScroll::IsScrolledToBottom() const {
  const SceneObject* c = container.get();
  // The high end of the range shows the bottom of the contents. An area with nothing to scroll
  // vertically has both ends at 0, so it also counts as scrolled to the bottom.
  return c && std::fabs(scrollMargin.max().y - c->transform().localPosition().y) < 0.1f;
}

bool MUI_ClippedScroll::IsScrolledToY(float y, float margin) const {
  const SceneObject* c = container.get();
  // y is an offset from the range's low end, as in ScrollTo. The comparison is strict, so a margin
  // of 0 matches nothing.
  return c && std::fabs(scrollMargin.min().y + y - c->transform().localPosition().y) < margin;
}

// The small threshold keeps rounding leftovers in the range from counting as something to scroll.
bool MUI_ClippedScroll::HaveClippedContentsX() const { return rangeWidth() > 0.001f; }

bool MUI_ClippedScroll::HaveClippedContentsY() const { return rangeHeight() > 0.001f; }

void MUI_ClippedScroll::EnsureVisible(Vec3 pos) {
  // The area hangs from its own position: that point is the middle of its top edge. The contents
  // move just far enough to bring the world point to the nearest edge. With the top at 0, a height
  // of 10 and a scale of 1, a point at y = -13 lies 3 below the bottom, so the container rises by
  // 3. Axes without a range are skipped.
  const Vec3 p = transform().position();
  const Vec2 s = Scale();
  float c = 0, d = 0;
  if (rangeWidth() > 0.001f) {
    const float left = p.x - s.x * scrollSize.x / 2, right = p.x + s.x * scrollSize.x / 2;
    if (pos.x < left)
      c = left - pos.x;
    else if (pos.x > right)
      c = right - pos.x;
  }
  if (rangeHeight() > 0.001f) {
    const float bottom = p.y - s.y * scrollSize.y;
    if (pos.y < bottom)
      d = bottom - pos.y;
    else if (pos.y > p.y)
      d = p.y - pos.y;
  }
  // The distances were measured in world units, while Scroll expects local ones, hence the
  // division by the scale.
  if (c != 0 || d != 0) Scroll(safeDiv(c, s.x), safeDiv(d, s.y));
}

int MUI_ClippedScroll::GetClippedOutChildIdx(const SceneObject* go) const {
  const eng::Ref<SceneObject> r(go);
  for (std::size_t i = 0; i < clippedOutChilds.size(); ++i)
    if (clippedOutChilds[i] == r) return static_cast<int>(i);
  return -1;
}

bool MUI_ClippedScroll::IsIgnoredNotClippedChild(const SceneObject* go) const {
  // The tree walks ask this for each object they visit, so the usual empty list is answered before
  // a reference is built.
  if (ignoredNotClippedChilds.empty()) return false;
  const eng::Ref<SceneObject> r(go);
  return std::find(ignoredNotClippedChilds.begin(), ignoredNotClippedChilds.end(), r) != ignoredNotClippedChilds.end();
}

bool MUI_ClippedScroll::IsScreenPointInBounds(Vec2 point) const {
  return !useBoundary || IsScreenPointInClipArea(point);
}

bool MUI_ClippedScroll::IsScreenPointInClipArea(Vec2 p) const {
  // Without a camera no point counts as inside; the conversion would return the origin, which
  // might lie in the area. Points exactly on an edge are inside.
  if (!MUI_Input::pCamera) return false;
  const Vec2 w = ScreenPointToWorldPos(p);
  const Vec3 lo = clipArea.min(), hi = clipArea.max();
  return w.x >= lo.x && w.x <= hi.x && w.y >= lo.y && w.y <= hi.y;
}

void MUI_ClippedScroll::OnScrollBarDown(const MUI_ClippedScroll_Bar& bar, bool down) {
  const SceneObject* o = &bar.object();
  // A bar on an object that is neither thumb changes nothing. The flag only notes the press;
  // StepDrag turns it into a thumb drag when the movement begins.
  if (o == scrollbarVert.get()) scrollbarVertDown = down;
  if (o == scrollbarHorz.get()) scrollbarHorzDown = down;
}

// ---- layout --------------------------------------------------------------------------------

void MUI_ClippedScroll::recomputeClipArea() {
  const Vec3 p = transform().position();
  const Vec2 s = Scale();
  const float w = s.x * scrollSize.x, h = s.y * scrollSize.y;
  // The object sits at the middle of the top edge, so the centre is half a height below it. At (0,
  // 5) with a size of 4 by 10 and a scale of 1 the area spans x from -2 to 2 and y from -5 to 5.
  clipArea = Bounds::fromCenterSize({p.x, p.y - h / 2, p.z}, {w, h, 0});
}

void MUI_ClippedScroll::UpdateAfterChanged() {
  // The area must come first: UpdateMaterials writes it into the materials while it gathers the
  // bounds of the contents.
  recomputeClipArea();
  Bounds content{};
  if (SceneObject* c = container.get()) UpdateMaterials(*c, content);

  const Vec2 s = Scale();
  const Vec3 clipSize = clipArea.size();
  // Contents taller than the area get extra room below, so the last item can be scrolled clear of
  // the bottom edge. Contents that fit are left as measured and do not become scrollable through
  // the margin.
  if (content.size().y > clipSize.y) content.setMinMax(content.min() - Vec3{0, boundsMarginY, 0}, content.max());
  if (!isEmpty(content)) {
    // Where the contents stand with the container at its laid-out position (local 0, 0).
    const SceneObject* c = container.get();
    const Vec3 cp = c ? c->transform().localPosition() : Vec3{};
    // Container positions are local and the bounds are in world units, so the shift is scaled: at
    // a scale of 2 a container at y = 3 has raised its contents by 6.
    content.center -= Vec3{s.x * cp.x, s.y * cp.y, 0};
  }
  const Vec3 cmin = content.min(), cmax = content.max(), amin = clipArea.min(), amax = clipArea.max();
  Vec2 low{}, high{};

  SceneObject* horz = scrollbarHorz.get();
  // An axis gets a range only if the contents exceed the area and a thumb exists for it. The low
  // limit is how far the contents must move back to show what sticks out at the right, the high
  // limit how far forward to show what sticks out at the left, both turned into local units.
  if (content.size().x > clipSize.x && horz && s.x != 0) {
    low.x = cmax.x > amax.x ? -(cmax.x - amax.x) / s.x : 0.0f;
    high.x = cmin.x < amin.x ? (amin.x - cmin.x) / s.x : 0.0f;
    Vec3 sc = horz->transform().localScale();
    // The thumb keeps the visible share of its full scale: 10 units shown out of 40 give a
    // quarter. minScrollbarSize stops it from shrinking away under very long contents.
    sc.x = scrollbarHorz_scale.x * std::max(clipSize.x / content.size().x, minScrollbarSize);
    horz->transform().setLocalScale(sc);
    horz->setActive(true);
    sendCalculate(*horz);
  } else if (horz) {
    horz->setActive(false);
  }

  SceneObject* vert = scrollbarVert.get();
  // With the area from 0 down to -10 and contents from 0 down to -25, nothing sticks out above, so
  // the low limit is 0. The high limit is 15, the rise that brings the lower edge of the contents
  // into view.
  if (content.size().y > clipSize.y && vert && s.y != 0) {
    low.y = cmax.y > amax.y ? -(cmax.y - amax.y) / s.y : 0.0f;
    high.y = cmin.y < amin.y ? (amin.y - cmin.y) / s.y : 0.0f;
    Vec3 sc = vert->transform().localScale();
    sc.y = scrollbarVert_scale.y * std::max(clipSize.y / content.size().y, minScrollbarSize);
    vert->transform().setLocalScale(sc);
    vert->setActive(true);
    sendCalculate(*vert);
  } else if (vert) {
    vert->setActive(false);
  }

  // An axis that fits keeps 0 at both ends, and UpdateScroll then pins the container to its
  // laid-out place there.
  scrollMargin = Bounds::fromMinMax({low.x, low.y, 0}, {high.x, high.y, 0});
  UpdateScroll();
}

void MUI_ClippedScroll::UpdateMaterials(SceneObject& go, Bounds& contents) {
  // Leaves out the whole branch: nothing below an ignored child is clipped or measured.
  if (IsIgnoredNotClippedChild(&go)) return;
  if (auto* r = go.getComponent<eng::Renderer>()) {
    // A text renderer makes its default material when it first draws, after this pass: make
    // it now, so the text gets its twin before it is ever drawn unclipped.
    if (auto* tr = dynamic_cast<eng::TextRenderer*>(r); tr && tr->sharedMaterials().empty()) tr->syncMaterial();
    if (const auto shared = r->sharedMaterial()) {
      // A material that already has the clip property is kept, so repeated passes do not swap it
      // again. Without the list the object keeps its own material.
      if (!IsClippingMaterial(shared.get()) && clippedMaterials) giveTwin(go, *r);
      // The renderer's own copy: a shared material would carry one rectangle for every user.
      if (auto m = r->material()) {
        const Vec3 lo = clipArea.min(), hi = clipArea.max();
        setClipWindow(*m, lo.x, hi.x, lo.y, hi.y);
      }
    }
    // Inactive objects have had their material prepared above, so they are clipped once shown, but
    // they take no room in the contents. Activating one therefore needs a new layout.
    if (go.activeInHierarchy()) {
      const Bounds b = r->bounds();
      if (b.size().x > 0 || b.size().y > 0) {
        // The first bounds replace the empty box. Growing that box instead would pull the world
        // origin into the contents and make them too large.
        if (isEmpty(contents))
          contents = b;
        else
          contents.encapsulate(b);
      }
    }
  }
  for (eng::Transform* c : go.transform().children()) UpdateMaterials(c->object(), contents);
}

void MUI_ClippedScroll::giveTwin(SceneObject& go, eng::Renderer& r) {
  const std::shared_ptr<eng::Material> shared = r.sharedMaterial();
  // Text is matched by font and everything else by material name. UpdateMaterials calls this only
  // with a shared material present and the list loaded. If no entry fits, the object keeps its
  // material and the mismatch is logged.
  if (const auto* tm = go.getComponent<eng::TextMesh>()) {
    const std::shared_ptr<eng::Font> font = tm->font() ? tm->font() : tm->effectiveFont();
    for (const ClippedFontMaterialPair& p : clippedMaterials->fonts) {
      if (p.font && p.materialClipped && sameFont(p.font, font)) {
        r.setSharedMaterial(p.materialClipped);
        // The text's atlas and colour go onto the renderer's copy of the twin.
        if (auto* tr = dynamic_cast<eng::TextRenderer*>(&r)) tr->syncMaterial();
        return;
      }
    }
    eng::log::error("{} - font {} is missing in the fonts list of ClippedMaterials", go.name(),
                    font ? font->name() : std::string("(none)"));
    return;
  }
  const std::string name = withoutInstanceSuffix(shared->name);
  for (const ClippedMaterialPair& p : clippedMaterials->materials) {
    if (p.materialOrg && p.materialClipped && equalsIgnoreCase(p.materialOrg->name, name)) {
      r.setSharedMaterial(p.materialClipped);
      return;
    }
  }
  eng::log::error("{} - material {} is missing in the materials list of ClippedMaterials", go.name(), name);
}

void MUI_ClippedScroll::UpdateScroll() {
  SceneObject* c = container.get();
  if (!c) return;
  const Vec3 lo = scrollMargin.min(), hi = scrollMargin.max();
  Vec3 p = c->transform().localPosition();
  // Callers may place the container beyond the range and rely on this clamp. The z position passes
  // through untouched.
  const Vec3 clamped{clampTo(p.x, lo.x, hi.x), clampTo(p.y, lo.y, hi.y), p.z};
  if (!(clamped == p)) c->transform().setLocalPosition(clamped);
  p = clamped;

  const float w = rangeWidth(), h = rangeHeight();
  if (SceneObject* horz = scrollbarHorz.get(); horz && horz->ownActive() && w > 0) {
    // t runs from 0 to 1 across the range, and k is the share of the bar the thumb leaves free.
    // The thumb moves against the contents, so t = 0 puts it at the positive end. The test for w >
    // 0 above protects the division.
    const float t = (p.x - lo.x) / w;
    const float k = 1 - safeDiv(horz->transform().localScale().x, scrollbarHorz_scale.x);
    setLocalX(*horz, scrollSize.x * (0.5f - t) * k);
  }
  if (SceneObject* vert = scrollbarVert.get(); vert && vert->ownActive() && h > 0) {
    const float t = (p.y - lo.y) / h;
    const float k = 1 - safeDiv(vert->transform().localScale().y, scrollbarVert_scale.y);
    Vec3 tp = vert->transform().localPosition();
    // The extra -0.5 is there because the area hangs down from its origin. With a height of 10 and
    // a thumb at a quarter of its full scale, k is 0.75 and the thumb's centre runs from -1.25 at
    // the top to -8.75 at the bottom.
    tp.y = scrollSize.y * ((0.5f - t) * k - 0.5f);
    vert->transform().setLocalPosition(tp);
  }
  // Collision queries pick up moved transforms by themselves, so the colliders are ready for
  // the next ray without a sync call.
  UpdateColliders(*c);
}

bool MUI_ClippedScroll::inIgnoredColliders(const SceneObject& go) const {
  const eng::Ref<SceneObject> r(&go);
  // Empty slots in the list are passed over. A match also exempts the object's descendants, since
  // UpdateColliders hands the result down.
  for (const auto& i : ignoreCollidersOfSubobjects)
    if (i && i == r) return true;
  return false;
}

MUI_ClippedScroll::BoxColliderInfo& MUI_ClippedScroll::GetBoxColliderOrgSize(eng::BoxCollider& box, Vec2 acc) {
  // The first sight of a box records its untrimmed shape, and later calls return that record
  // however the box has been cut since. The index maps ids to places in the vector, so records
  // must not be removed or reordered on their own. The returned reference lasts only until another
  // new box is added, which may move the vector.
  if (auto it = boxIndex_.find(box.instanceId()); it != boxIndex_.end()) return boxCollidersOrgSize[it->second];
  BoxColliderInfo info;
  info.box = &box;
  info.center = box.center();
  info.size = box.size();
  const Vec3 item = box.transform().position();
  Bounds world = box.bounds();
  if (world.size().x == 0) {
    // A box that draws no area when first seen: its own size at the item's scale, placed at
    // its own centre.
    world = Bounds::fromCenterSize(item + Vec3{info.center.x * acc.x, info.center.y * acc.y, 0},
                                   {info.size.x * acc.x, info.size.y * acc.y, 0});
  }
  // Stored relative to the item, so adding the item's current position later gives the full box
  // wherever the contents have been scrolled.
  world.center -= item;
  info.bounds = world;
  boxIndex_[box.instanceId()] = boxCollidersOrgSize.size();
  boxCollidersOrgSize.push_back(info);
  return boxCollidersOrgSize.back();
}

void MUI_ClippedScroll::UpdateColliders(SceneObject& go, bool collidersIgnored) {
  if (IsIgnoredNotClippedChild(&go)) return;
  // Exemption is inherited: below an exempt object the walk goes on, but no collider is touched.
  const bool ignored = collidersIgnored || inIgnoredColliders(go);
  if (!ignored) {
    const Vec3 clipLo = clipArea.min(), clipHi = clipArea.max();
    for (const auto& comp : go.components()) {
      auto* col = dynamic_cast<eng::Collider*>(comp.get());
      if (!col) continue;
      auto* box = dynamic_cast<eng::BoxCollider*>(col);
      if (!box) {
        eng::log::error("Error - {} - collider inside ClippedScroll must be BoxCollider", go.name());
        continue;
      }
      const Vec2 acc = Scale(go, true);
      // Must run before the box is changed below, because on first sight it takes the present
      // shape as the original.
      const BoxColliderInfo& rec = GetBoxColliderOrgSize(*box, acc);
      const Vec3 item = go.transform().position();
      const Vec3 lo = rec.bounds.min() + item, hi = rec.bounds.max() + item;
      // Only boxes wholly beyond an edge are switched off, so that hidden items cannot be hit. The
      // object is listed once, however many such boxes it has.
      if (hi.x < clipLo.x || lo.x > clipHi.x || hi.y < clipLo.y || lo.y > clipHi.y) {
        if (box->enabled()) box->setEnabled(false);
        if (GetClippedOutChildIdx(&go) < 0) clippedOutChilds.emplace_back(&go);
        continue;
      }
      // A hidden item or a disabled button keeps whatever state its owner gave its collider.
      const auto* r = go.getComponent<eng::Renderer>();
      const auto* effect = go.getComponent<MUI_click_Effect>();
      if ((r && !r->enabled()) || (effect && effect->disabled)) continue;

      if (!box->enabled()) box->setEnabled(true);
      if (const int i = GetClippedOutChildIdx(&go); i >= 0) clippedOutChilds.erase(clippedOutChilds.begin() + i);
      // Starting from the recorded shape restores a box that was trimmed earlier and now lies
      // fully inside.
      Vec3 center = rec.center, size = rec.size;
      const bool inside = lo.x >= clipLo.x && hi.x <= clipHi.x && lo.y >= clipLo.y && hi.y <= clipHi.y;
      if (!inside && acc.x != 0 && acc.y != 0) {
        // Overlap edges are turned from world into item units. An item at y = -9 whose box reaches
        // 2 either way, in an area ending at -10 with a scale of 1, gets a bottom of -1 and a top
        // of 2: centre 0.5 and height 3.
        const float left = (std::max(lo.x, clipLo.x) - item.x) / acc.x;
        const float right = (std::min(hi.x, clipHi.x) - item.x) / acc.x;
        const float bottom = (std::max(lo.y, clipLo.y) - item.y) / acc.y;
        const float top = (std::min(hi.y, clipHi.y) - item.y) / acc.y;
        center = {(left + right) / 2, (bottom + top) / 2, box->center().z};
        size = {right - left, top - bottom, box->size().z};
      }
      // Only real changes touch the collider, so an unmoved list costs the physics nothing.
      if (!(box->center() == center)) box->setCenter(center);
      if (!(box->size() == size)) box->setSize(size);
    }
  }
  for (eng::Transform* c : go.transform().children()) UpdateColliders(c->object(), ignored);
}

// ---- pointer -------------------------------------------------------------------------------

void MUI_ClippedScroll::StepDrag() {
  const float w = rangeWidth(), h = rangeHeight();
  const eng::Camera* cam = MUI_Input::pCamera.get();
  // Ends any drag in progress as well, so the next movement decides afresh what it grabs.
  if (!MUI_Input::drag || freezeScroll || (w <= 0 && h <= 0) || !cam) {
    dragging = dragScrollbarVert = dragScrollbarHorz = false;
    return;
  }
  // What is dragged is settled once, at the first movement, and kept until the drag ends. The
  // press flag is used up here so that it cannot steer a later drag; the vertical thumb wins if
  // both are pressed.
  if (!dragging) {
    dragging = true;
    dragScrollbarVert = dragScrollbarHorz = false;
    if (scrollbarVertDown) {
      scrollbarVertDown = false;
      dragScrollbarVert = true;
    } else if (scrollbarHorzDown) {
      scrollbarHorzDown = false;
      dragScrollbarHorz = true;
    }
  }
  const float screenH = static_cast<float>(MUI_Screen::height());
  if (screenH <= 0) return;
  const Vec2 s = Scale();
  const float o = cam->orthographicSize;
  // Pixels become world units and then local ones. The height serves for x too, since the camera
  // size is half the visible height: 60 pixels of 600 at size 5 make 1 world unit, or 0.5 at a
  // scale of 2.
  const float dx = safeDiv(MUI_Input::vDrag.x / screenH * 2 * o, s.x);
  const float dy = safeDiv(MUI_Input::vDrag.y / screenH * 2 * o, s.y);
  SceneObject* c = container.get();

  if (dragScrollbarHorz) {
    SceneObject* horz = scrollbarHorz.get();
    if (!horz || !c) return;
    // The free share of the bar, as in UpdateScroll. It is held at 0 or more so that the limits
    // below cannot cross.
    const float k = std::max(0.0f, 1 - safeDiv(horz->transform().localScale().x, scrollbarHorz_scale.x));
    const float half = scrollSize.x * k / 2;
    const float tx = clampTo(horz->transform().localPosition().x + dx, -half, half);
    setLocalX(*horz, tx);
    // Inverts the thumb formula of UpdateScroll: the thumb at the positive end gives the low
    // limit, at the negative end the high one. The tiny minimum prevents a division by zero when
    // the thumb has no travel.
    setLocalX(*c, scrollMargin.min().x - (tx / std::max(scrollSize.x * k, 0.00001f) - 0.5f) * w);
    UpdateScroll();
    return;
  }
  if (dragScrollbarVert) {
    SceneObject* vert = scrollbarVert.get();
    if (!vert || !c) return;
    const float k = std::max(0.0f, 1 - safeDiv(vert->transform().localScale().y, scrollbarVert_scale.y));
    Vec3 tp = vert->transform().localPosition();
    // The same travel that UpdateScroll uses: for a height of 10 and k = 0.75, from -8.75 to
    // -1.25.
    tp.y = clampTo(tp.y + dy, scrollSize.y * (-k / 2 - 0.5f), scrollSize.y * (k / 2 - 0.5f));
    vert->transform().setLocalPosition(tp);
    // A thumb as long as the bar has no travel: it cannot say where the contents stand.
    if (k > 0) {
      Vec3 cp = c->transform().localPosition();
      // Solves the vertical thumb formula for the position: with the numbers above, a thumb at
      // -1.25 gives (-0.125 + 0.5) / 0.75 = 0.5, which is the low limit.
      cp.y = scrollMargin.min().y + h * (0.5f - (tp.y / std::max(scrollSize.y, 0.00001f) + 0.5f) / k);
      c->transform().setLocalPosition(cp);
    }
    UpdateScroll();
    return;
  }
  // Tests where the drag began, not where the pointer is now, so a drag that started inside goes
  // on when it leaves the area.
  if (useBoundary && !IsScreenPointInClipArea(MUI_Input::dragStart)) return;
  Scroll(w > 0 ? dx : 0, h > 0 ? dy : 0);
}

void MUI_ClippedScroll::StepScrollMouseWheel() {
  if (zoomRootObject) return;
  const float a = RawInput::mouseScroll().y;
  if (std::fabs(a) < 0.1f || freezeScroll) return;
  if (useBoundary && !IsScreenPointInClipArea(RawInput::mousePosition())) return;
  // Vertical scrolling takes precedence; the wheel moves sideways only when there is no vertical
  // range. A positive wheel value lowers the container, which leads towards the top of the
  // contents.
  if (rangeHeight() > 0)
    Scroll(0, -mouseWheelSpeed * a);
  else if (rangeWidth() > 0)
    Scroll(mouseWheelSpeed * a, 0);
}

void MUI_ClippedScroll::StepZoom() {
  SceneObject* root = zoomRootObject.get();
  if (!root || !MUI_Input::zoom) return;
  eng::Transform& t = root->transform();
  const float z = t.localScale().x;
  Vec3 p = t.localPosition();
  // Dividing by the old scale and multiplying by the new one keeps the point at the parent's
  // origin in place. A root at 6 with scale 2 moves to 9 at scale 3. A zero scale skips the
  // division.
  if (z != 0) p /= z;
  const float z2 = clampTo(z + MUI_Input::zoomVal * zoomSpeed, zoomMin, zoomMax);
  t.setLocalPosition(p * z2);
  t.setLocalScale({z2, z2, z2});
  // Zooming changes the size of the contents, so a fit is requested, and fitting stays on for
  // later content changes. The last flag asks lateUpdate to keep the same fraction of the range in
  // view.
  autoAdjustToContentsAfterChanges = true;
  setAutoAdjustToContents = true;
  keepProportionalContainerSizeAfterChanges = true;
}

// ---- fitting to the contents and the screen -------------------------------------------------

void MUI_ClippedScroll::AdjustScrollSizeToContents() {
  // Fitting depends on the background object, which is resized along with the area; without one
  // the size stays as it is.
  SceneObject* bkg = clipBkgToScreen.get();
  if (!bkg) return;
  if (extendHorzSizeToScreen) AdjustHorzSizeToScreen();
  SceneObject* c = container.get();
  if (!c) return;
  // Measures the contents at their laid-out place. lateUpdate saved the old position beforehand
  // and may restore it.
  c->transform().setLocalPosition({0, 0, c->transform().localPosition().z});

  Bounds content{};
  // Used here for its measurement. The clip limits it writes still belong to the old area;
  // lateUpdate follows up with a full layout that replaces them.
  UpdateMaterials(*c, content);
  content.setMinMax(content.min() - Vec3{0, 0.1f, 0}, content.max());
  const float sy = Scale().y;
  // The height never falls below 1, even for an empty container.
  float h = std::max(1.0f, safeDiv(content.size().y, sy));
  if (keepMinOrgScrollSize) h = std::max(h, scrollSizeOrg.y);
  // Half the height lost, negative when the area grows. Centred parts move by e and the horizontal
  // thumb by 2e, so the top edge stays put. From 10 to 16, e is -3: the background's centre sinks
  // by 3 and the horizontal thumb by 6.
  const float e = (scrollSize.y - h) / 2;
  const float f = safeDiv(h, scrollSize.y);

  if (SceneObject* horz = scrollbarHorz.get()) addLocalY(*horz, 2 * e);
  if (SceneObject* vert = scrollbarVert.get()) {
    Vec3 sc = vert->transform().localScale();
    sc.y *= f;
    vert->transform().setLocalScale(sc);
    // The full-length scale must follow the thumb's scale, because later thumb lengths and travel
    // are computed against it.
    scrollbarVert_scale.y *= f;
    addLocalY(*vert, e);
  }
  Vec3 bs = bkg->transform().localScale();
  bs.y += h - scrollSize.y;
  bkg->transform().setLocalScale(bs);
  addLocalY(*bkg, e);
  sendCalculate(*bkg);
  // Zero makes ClipBkgToScreen take the new height as the full one. Otherwise it would limit
  // regrowth to the height from before the fit.
  clipBkgOrgSizeY = 0;
  // Assigned last, since the shifts and the background's growth above are computed from the old
  // height.
  scrollSize.y = h;
}

void MUI_ClippedScroll::ClipBkgToScreen() {
  SceneObject* bkg = clipBkgToScreen.get();
  const eng::Camera* cam = MUI_Input::pCamera.get();
  if (!bkg || !cam) return;
  const auto* r = bkg->getComponent<eng::Renderer>();
  if (!r) return;
  const Bounds b = r->bounds();
  const float B = b.size().y;
  // Written as a negation so that a NaN height is turned away along with zero.
  if (!(B > 0)) return;
  const Vec3 bs = bkg->transform().localScale();
  if (clipBkgOrgSizeY <= 0) clipBkgOrgSizeY = bs.y;
  // The lowest world y the background may reach: the bottom of the camera's view plus the margin.
  // Nothing happens below if the background clears it and already has its full height.
  const float line = cam->transform().position().y - cam->orthographicSize + clipScreenBottomMargin;
  if (b.min().y >= line && bs.y >= clipBkgOrgSizeY) return;

  // Shrink until the lower edge meets the line, or grow back, never beyond the full scale (and
  // never below nothing, for a window wholly under the line).
  const float f = std::max(0.0f, std::min((b.max().y - line) / B, safeDiv(clipBkgOrgSizeY, bs.y)));
  const float newY = bs.y * f;
  // Half the lost height, so raising the background by d keeps its top edge in place. With the top
  // at 4, the line at -5 and both height and scale at 12, the factor is 9 / 12, the new scale 9
  // and d is 1.5.
  const float d = (bs.y - newY) / 2;
  bkg->transform().setLocalScale({bs.x, newY, bs.z});
  addLocalY(*bkg, d);
  sendCalculate(*bkg);

  // The scroll area loses the same absolute height as the background, not the same proportion:
  // with d = 1.5 a height of 10 becomes 7, a ratio of 0.7. The ratio stops at 0 if the loss
  // exceeds the height.
  const float ratio = scrollSize.y > 0 ? std::max(0.0f, (scrollSize.y - 2 * d) / scrollSize.y) : 0.0f;
  if (SceneObject* horz = scrollbarHorz.get()) addLocalY(*horz, 2 * d);
  scrollSize.y *= ratio;
  if (SceneObject* vert = scrollbarVert.get()) {
    Vec3 sc = vert->transform().localScale();
    sc.y *= ratio;
    vert->transform().setLocalScale(sc);
    scrollbarVert_scale.y *= ratio;
    addLocalY(*vert, d);
  }
  // The area's height has changed, so its clip limits and range are stale. lateUpdate handles this
  // request right after the clip.
  changedContents = true;
}

void MUI_ClippedScroll::AdjustHorzSizeToScreen() {
  const eng::Camera* cam = MUI_Input::pCamera.get();
  const float W = static_cast<float>(MUI_Screen::width()), H = static_cast<float>(MUI_Screen::height());
  const float sx = Scale().x;
  if (!cam || H <= 0 || sx == 0) return;
  // The camera's visible width in local units, less the same margin that is used at the bottom
  // edge. Size 5 on a 1600 by 800 screen at a scale of 1 shows 20 units, so a margin of 1 leaves
  // 19.
  const float w = 2 * cam->orthographicSize * W / H / sx - clipScreenBottomMargin;
  const float old = scrollSize.x;
  const float d = (w - old) / 2;
  scrollSize.x = w;
  if (d == 0) return;
  // The area widens about its centre, so its left edge moves out by d and the children follow to
  // keep their distance from it. From 10 to 14 that is 2 units. The vertical thumb goes the other
  // way, with the right edge.
  if (SceneObject* c = container.get())
    for (eng::Transform* child : c->transform().children())
      child->setLocalPosition(child->localPosition() - Vec3{d, 0, 0});
  if (SceneObject* vert = scrollbarVert.get())
    vert->transform().setLocalPosition(vert->transform().localPosition() + Vec3{d, 0, 0});
  if (SceneObject* horz = scrollbarHorz.get(); horz && old != 0) {
    Vec3 sc = horz->transform().localScale();
    sc.x *= w / old;
    horz->transform().setLocalScale(sc);
    // The stored full scale grows with the thumb, so the visible share worked out from the two is
    // unchanged.
    scrollbarHorz_scale.x *= w / old;
  }
}

// ---- reflection ----------------------------------------------------------------------------

ENG_REFLECT(MUI_ClippedScroll_Materials) {
  t.field("materials", &MUI_ClippedScroll_Materials::materials);
  t.field("fonts", &MUI_ClippedScroll_Materials::fonts);
}

ENG_REFLECT(MUI_ClippedScroll) {
  // The exposed names are separate strings, so renaming a member in the code does not change the
  // name it is known by here.
  t.field("scrollSize", &MUI_ClippedScroll::scrollSize);
  t.field("useBoundary", &MUI_ClippedScroll::useBoundary);
  t.field("container", &MUI_ClippedScroll::container);
  t.field("scrollbarVert", &MUI_ClippedScroll::scrollbarVert);
  t.field("scrollbarHorz", &MUI_ClippedScroll::scrollbarHorz);
  t.field("clipBkgToScreen", &MUI_ClippedScroll::clipBkgToScreen);
  t.field("resetScrollPositionOnEnable", &MUI_ClippedScroll::resetScrollPositionOnEnable);
  t.field("autoAdjustToContents", &MUI_ClippedScroll::autoAdjustToContents);
  t.field("clipScreenBottomMargin", &MUI_ClippedScroll::clipScreenBottomMargin);
  t.field("ignoreCollidersOfSubobjects", &MUI_ClippedScroll::ignoreCollidersOfSubobjects);
  t.message("ContentsChanged", &MUI_ClippedScroll::ContentsChanged);
  t.message("AutoAdjustToContents", &MUI_ClippedScroll::AutoAdjustToContents);
  t.message("SetKeepMinOrgScrollSize", &MUI_ClippedScroll::SetKeepMinOrgScrollSize);
  t.message("FreezeScroll", &MUI_ClippedScroll::FreezeScroll);
  t.message("SetExtendHorzSizeToScreen", &MUI_ClippedScroll::SetExtendHorzSizeToScreen);
  t.message("ResetPosition", &MUI_ClippedScroll::ResetPosition);
  t.message("ScrollToTop", &MUI_ClippedScroll::ScrollToTop);
  t.message("ScrollToBottom", &MUI_ClippedScroll::ScrollToBottom);
  t.message("EnsureVisible", &MUI_ClippedScroll::EnsureVisible);
}

// ---- the thumb -----------------------------------------------------------------------------

void MUI_ClippedScroll_Bar::awake() {
  // The search starts at the thumb's own object and stops at the nearest area above it. If there
  // is none, scroller stays unset and presses are ignored.
  for (const eng::Transform* t = &transform(); t; t = t->parent()) {
    if (auto* s = t->object().getComponent<MUI_ClippedScroll>()) {
      scroller = s;
      return;
    }
  }
}

void MUI_ClippedScroll_Bar::Down() {
  if (MUI_ClippedScroll* s = scroller.get()) s->OnScrollBarDown(*this, true);
}

void MUI_ClippedScroll_Bar::Up() {
  // Clears a press that never turned into a drag; once StepDrag has taken the press over, the flag
  // is already down and this changes nothing.
  if (MUI_ClippedScroll* s = scroller.get()) s->OnScrollBarDown(*this, false);
}

ENG_REFLECT(MUI_ClippedScroll_Bar) {
  t.message("Down", &MUI_ClippedScroll_Bar::Down);
  t.message("Up", &MUI_ClippedScroll_Bar::Up);
  t.message("Click", &MUI_ClippedScroll_Bar::Click);
}
