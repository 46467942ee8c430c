/*
 * Places a gamepad glyph beside an interface control. CreateActionIcon gets the font and character
 * of an action from ControllerInput, writes them into a new or reused copy of the icon template,
 * measures the result and puts it around the control's bounds. The position comes from
 * IconPosition; when the icon must stay on screen, VisibleArea and OnScreenLocation may pick
 * another location, which goes through IconPosition a second time. The loaded template is held in
 * one static pointer shared by all calls until resetStatics drops it.
 */
#include "ui/controller_action_icon.hpp"

#include <algorithm>

#include "core/mui_data.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/screen.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_input.hpp"

namespace {

using L = eIconLocation;

// Returned by reference so that CreateActionIcon can fill it on first need and clear it again when
// the loaded template turns out to be unusable.
std::shared_ptr<eng::Template>& iconTemplate() {
  static std::shared_ptr<eng::Template> t;
  return t;
}

// The location an icon takes when it crosses one edge; `location` itself where it keeps it.
L acrossLeft(L l) {
  // Top and Bottom are centred on the control, so they step to the right-hand corner of their own
  // row. Places already on the right reach the default and stay, because no move could take them
  // further from the left edge.
  switch (l) {
    case L::Top: return L::TopRight;
    case L::Left: return L::Right;
    case L::Bottom: return L::BottomRight;
    case L::TopLeft: return L::TopRight;
    case L::BottomLeft: return L::BottomRight;
    default: return l;
  }
}
L acrossRight(L l) {
  switch (l) {
    case L::Top: return L::TopLeft;
    case L::Right: return L::Left;
    case L::Bottom: return L::BottomLeft;
    case L::TopRight: return L::TopLeft;
    case L::BottomRight: return L::BottomLeft;
    default: return l;
  }
}
// Left and Right are centred vertically, so they go to the upper corner on their own side; the
// three upper places stay as they are.
L acrossBottom(L l) {
  switch (l) {
    case L::Right: return L::TopRight;
    case L::Left: return L::TopLeft;
    case L::Bottom: return L::Top;
    case L::BottomRight: return L::TopRight;
    case L::BottomLeft: return L::TopLeft;
    default: return l;
  }
}
L acrossTop(L l) {
  switch (l) {
    case L::Top: return L::Bottom;
    case L::Right: return L::BottomRight;
    case L::Left: return L::BottomLeft;
    case L::TopLeft: return L::BottomLeft;
    case L::TopRight: return L::BottomRight;
    default: return l;
  }
}

}  // namespace

void ControllerActionIcon::resetStatics() {
  // Dropping the pointer makes the next CreateActionIcon ask the then current Resources for the
  // template again.
  defIconLocation = eIconLocation::TopLeft;
  iconTemplate().reset();
}

eng::Vec2 ControllerActionIcon::IconPosition(const eng::Bounds& b, eng::Vec2 iconSize, eIconLocation location,
                                             float sideMul, float cornerMul) {
  if (location == L::Default) location = defIconLocation;
  const eng::Vec3 lo = b.min(), hi = b.max(), c = b.center;
  // The result is the icon's centre, so a multiplier of 0.5 makes it just touch the control. With
  // a box whose top right corner is (6, 2), an icon of 1 x 1 and cornerMul 0.5, TopRight gives
  // (6.5, 2.5).
  const eng::Vec2 side = iconSize * sideMul, corner = iconSize * cornerMul;
  switch (location) {
    case L::Top: return {c.x, hi.y + side.y};
    case L::Right: return {hi.x + side.x, c.y};
    case L::Left: return {lo.x - side.x, c.y};
    case L::Bottom: return {c.x, lo.y - side.y};
    case L::TopRight: return {hi.x + corner.x, hi.y + corner.y};
    case L::BottomRight: return {hi.x + corner.x, lo.y - corner.y};
    case L::BottomLeft: return {lo.x - corner.x, lo.y - corner.y};
    case L::TopLeft:
    default: return {lo.x - corner.x, hi.y + corner.y};
  }
}

eIconLocation ControllerActionIcon::OnScreenLocation(eng::Vec2 pos, eng::Vec2 iconSize, eIconLocation location,
                                                     const eng::Rect& visible) {
  if (location == L::Default) location = defIconLocation;
  const eng::Vec2 h = iconSize * 0.5f;
  // Returning here even when acrossLeft keeps the location is what stops the other edges from
  // being tested. With the view starting at x = -8, an icon 1 wide centred at -7.8 reaches -8.3,
  // so TopLeft becomes TopRight.
  if (pos.x - h.x < visible.x) return acrossLeft(location);
  if (pos.x + h.x > visible.x + visible.width) return acrossRight(location);
  if (pos.y - h.y < visible.y) return acrossBottom(location);
  if (pos.y + h.y > visible.y + visible.height) return acrossTop(location);
  return location;
}

bool ControllerActionIcon::VisibleArea(eng::Rect& area) {
  const eng::Camera* cam = MUI_Input::pCamera.get();
  const int w = eng::Screen::width(), hPx = eng::Screen::height();
  // The pixel height is a divisor below. On failure the caller's area is left untouched.
  if (!cam || w <= 0 || hPx <= 0) return false;
  // The orthographic size is half the view's height: size 5 on a 1920 x 1080 screen gives an area
  // 10 high and about 17.8 wide.
  const float height = 2 * cam->orthographicSize;
  const float width = height * static_cast<float>(w) / static_cast<float>(hPx);
  const eng::Vec3 c = cam->transform().position();
  area = eng::Rect(c.x - width / 2, c.y - height / 2, width, height);
  return true;
}

eng::SceneObject* ControllerActionIcon::CreateActionIcon(eng::SceneObject& onObject, ControllerInput::eAction action,
                                                         eIconLocation iconLocation, eng::SceneObject* currIcon,
                                                         bool checkIsOnScreen, float addCornerOffset) {
  std::shared_ptr<eng::Font> font;
  std::string glyph;
  // An action shown by a key name comes back with a null font, so the font test is what rejects it
  // here, before anything is created.
  if (!ControllerInput::GetActionControlText(action, font, glyph) || !font) return nullptr;

  std::shared_ptr<eng::Template>& tpl = iconTemplate();
  if (!tpl) {
    eng::Resources& res = eng::Resources::current();
    if (res.exists<eng::Template>(kTemplate)) tpl = res.load<eng::Template>(kTemplate);
    // tpl->root() is used further down, so a template without roots is treated as not loaded. The
    // pointer is then null again and the next call retries the load.
    if (tpl && tpl->roots().empty()) tpl.reset();
    if (!tpl) {
      eng::log::error("ControllerActionIcon: no icon template \"{}\"", kTemplate);
      return nullptr;
    }
  }
  // Tested on the template itself, so that a template without a text mesh does not leave a useless
  // copy in the world. A reused icon is tested after this instead.
  if (!currIcon && !tpl->root().getComponentInChildren<eng::TextMesh>(true)) {
    eng::log::error("error - no TextMesh");
    return nullptr;
  }
  eng::SceneObject* icon = currIcon ? currIcon : eng::World::current().instantiate(*tpl);
  if (!icon) return nullptr;
  auto* text = icon->getComponentInChildren<eng::TextMesh>(true);
  if (!text) {
    eng::log::error("error - no TextMesh");
    return nullptr;
  }
  text->setFont(font);
  text->setText(glyph);
  auto* renderer = text->getComponent<eng::Renderer>();
  // The glyph font's atlas is the drawn texture.
  if (auto* tr = dynamic_cast<eng::TextRenderer*>(renderer)) tr->syncMaterial();

  const eng::Bounds b = ControllerSelectionWindow::GetBounds(onObject, false);
  icon->setActive(true);
  eng::Transform& it = icon->transform();
  // The icon is scaled and measured while it has no parent, so the control's own scale does not
  // enter into its size. The scale is set from the template and not multiplied onto the present
  // one, so reusing an icon does not make it grow.
  it.setParent(nullptr, true);
  it.setLocalScale(tpl->root().transform().localScale() * MUI_data::scale);
  // Measured after font, text and scale are set, since all three decide the size that the
  // placement works with.
  const eng::Vec3 iconSize3 = renderer ? renderer->bounds().size() : text->bounds().size();
  const eng::Vec2 iconSize{iconSize3.x, iconSize3.y};
  it.setParent(&onObject.transform(), true);

  eIconLocation location = iconLocation == L::Default ? defIconLocation : iconLocation;
  const bool hasText = onObject.getComponent<eng::TextMesh>() != nullptr;
  // At 0.5 the icon's edge touches the side of the control; at 0.2 it overlaps the control by 0.3
  // of its size.
  const float sideMul = hasText ? 0.5f : 0.2f;
  const float cornerMul = hasText ? std::max(addCornerOffset, 0.5f) : addCornerOffset;
  eng::Vec2 pos = IconPosition(b, iconSize, location, sideMul, cornerMul);
  eng::Rect visible;
  if (checkIsOnScreen && VisibleArea(visible)) {
    const eIconLocation moved = OnScreenLocation(pos, iconSize, location, visible);
    // The new position is not tested again, so a control wider than the view can still have its
    // icon off screen.
    if (moved != location) pos = IconPosition(b, iconSize, moved, sideMul, cornerMul);
  }
  it.setPosition({pos.x, pos.y, onObject.transform().position().z - 0.2f});
  return icon;
}
