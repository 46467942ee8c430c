// Small helpers the interface toolkit shares: scale products along the parent chain, calls to
// operations of components known only by their registered type name, and UTF-8 conversion.
//
// Several toolkit parts talk to components built elsewhere (scroll panels, clipped scroll
// areas, localisation). They reach them by registered type name and call their reflected
// operations, so the toolkit compiles and runs whether or not those parts are present.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/vec.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"

namespace mui {

// The product of the local x and y scales of every ancestor of `t` (its own scale excluded):
// what a length given in the units of t's parent is multiplied by to become world units.
[[nodiscard]] eng::Vec2 ancestorsScale(const eng::Transform& t);

// The first component of `o` registered as `typeName` (or derived from it), or nullptr.
[[nodiscard]] eng::Component* componentByName(const eng::SceneObject& o, std::string_view typeName);

// The first component registered as `typeName` on `o` or one of its ancestors (inactive ones
// included), nearest first; nullptr when there is none. With includeSelf false, `o` is skipped.
[[nodiscard]] eng::Component* componentInAncestors(const eng::SceneObject& o, std::string_view typeName,
                                                   bool includeSelf = true);

// Calls the reflected operation `op` of `c` with `arg`. False (nothing called) when the class
// has no such operation or the argument did not fit (the latter is logged by the engine).
bool callOperation(eng::Component& c, std::string_view op, const eng::MsgArg& arg = {});

// UTF-8 text to code points and back (malformed bytes become U+FFFD).
[[nodiscard]] std::u32string toUtf32(std::string_view text);
[[nodiscard]] std::string toUtf8(std::u32string_view text);
[[nodiscard]] std::string toUtf8(char32_t c);

}  // namespace mui
