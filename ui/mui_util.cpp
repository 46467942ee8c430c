/*
 * Walks the scene's parent chain for scale products and component lookups, calls reflected
 * operations by name, and converts text between UTF-8 and code points.
 */
#include "ui/mui_util.hpp"

#include "engine/render/text_layout.hpp"
#include "engine/scene/reflect.hpp"

namespace mui {

eng::Vec2 ancestorsScale(const eng::Transform& t) {
  eng::Vec2 p{1, 1};
  // Starting at the parent leaves out t's own scale. An object without a parent gives (1, 1).
  for (const eng::Transform* a = t.parent(); a; a = a->parent()) {
    p.x *= a->localScale().x;
    p.y *= a->localScale().y;
  }
  return p;
}

eng::Component* componentByName(const eng::SceneObject& o, std::string_view typeName) {
  return o.getComponent(typeName);
}

eng::Component* componentInAncestors(const eng::SceneObject& o, std::string_view typeName, bool includeSelf) {
  const eng::Transform* t = includeSelf ? &o.transform() : o.transform().parent();
  for (; t; t = t->parent())
    if (eng::Component* c = t->object().getComponent(typeName)) return c;
  return nullptr;
}

bool callOperation(eng::Component& c, std::string_view op, const eng::MsgArg& arg) {
  const eng::MessageInfo* m = c.type().message(op);
  // A missing operation yields false before the call is tried.
  return m && m->call(c, arg);
}

std::u32string toUtf32(std::string_view text) { return eng::decodeUtf8(text); }

// Picks the shortest form that holds c and fills its bytes from the high bits down. U+20AC takes
// the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC.
std::string toUtf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x110000) {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    // Values past U+10FFFF have no UTF-8 form, so the bytes of U+FFFD stand in.
    out += "\xEF\xBF\xBD";
  }
  return out;
}

std::string toUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) out += toUtf8(c);
  return out;
}

}  // namespace mui
