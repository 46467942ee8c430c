// Named messages: a name and at most one argument, delivered synchronously to every component
// of one object (or of an object and its descendants) that registered an operation of that
// name. A receiver without the operation ignores it. Inactive objects receive nothing.
#pragma once

#include <any>
#include <string>
#include <string_view>
#include <variant>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/ref.hpp"

namespace eng {

class SceneObject;
class Component;

// The argument of a message. `std::any` carries a game object by pointer for the duration of
// the (synchronous) call, e.g. a PlayerPlane*.
using MsgArg = std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Vec4, Color, Ref<SceneObject>,
                            Ref<Component>, std::any>;

// Whether the sender needs someone to answer: an unanswered required message logs an error.
enum class Receiver { Optional, Required };

// Calls the operation `name` on every component of `target`. Returns how many were called.
int sendMessage(SceneObject& target, std::string_view name, const MsgArg& arg = {},
                Receiver receiver = Receiver::Optional);
// The same for `target` and every active descendant.
int broadcastMessage(SceneObject& target, std::string_view name, const MsgArg& arg = {},
                     Receiver receiver = Receiver::Optional);

// A message name declared once with its argument type, so senders and receivers agree.
template <class Arg = void>
struct MessageDef {
  std::string_view name;
};

template <class Arg>
int sendMessage(SceneObject& target, MessageDef<Arg> m, Arg arg, Receiver receiver = Receiver::Optional) {
  if constexpr (std::is_constructible_v<MsgArg, Arg>)
    return sendMessage(target, m.name, MsgArg(std::move(arg)), receiver);
  else
    return sendMessage(target, m.name, MsgArg(std::any(std::move(arg))), receiver);
}
inline int sendMessage(SceneObject& target, MessageDef<void> m, Receiver receiver = Receiver::Optional) {
  return sendMessage(target, m.name, MsgArg{}, receiver);
}

// Readable name of an argument's kind, for log lines.
std::string_view msgArgKindName(const MsgArg& a);

}  // namespace eng
