/*
 * Delivers a named message by looking the name up in each component's type table and calling the
 * operation found there. Both entry points refuse an inactive target, then go through deliver,
 * whose count decides whether a required message logs an error. Handlers run inside the call and
 * may change the scene, so the walks use snapshots of weak references and check again before each
 * delivery.
 */
#include "engine/scene/message.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
namespace {
int deliver(SceneObject& target, std::string_view name, const MsgArg& arg) {
  int called = 0;
  // Index loop over a snapshot of pointers: a handler may add or remove components.
  std::vector<Ref<Component>> receivers;
  for (auto& c : target.components())
    if (c->type().message(name)) receivers.emplace_back(c.get());
  for (auto& r : receivers) {
    Component* c = r.get();
    // An earlier handler may have destroyed this component or deactivated the target, which ends
    // delivery to the remaining receivers.
    if (!c || !target.activeInHierarchy()) continue;
    if (const MessageInfo* m = c->type().message(name))
      if (m->call(*c, arg)) ++called;
  }
  return called;
}
}  // namespace

int sendMessage(SceneObject& target, std::string_view name, const MsgArg& arg, Receiver receiver) {
  if (!target.activeInHierarchy()) {
    if (receiver == Receiver::Required)
      log::warn("Message \"{}\" not delivered: \"{}\" is inactive", name, target.name());
    return 0;
  }
  const int n = deliver(target, name, arg);
  if (n == 0 && receiver == Receiver::Required)
    log::error("Message \"{}\" has no receiver on \"{}\"", name, target.name());
  return n;
}

int broadcastMessage(SceneObject& target, std::string_view name, const MsgArg& arg, Receiver receiver) {
  if (!target.activeInHierarchy()) {
    if (receiver == Receiver::Required)
      log::warn("Message \"{}\" not delivered: \"{}\" is inactive", name, target.name());
    return 0;
  }
  // Collected before any handler runs, so objects added by a handler do not get this message.
  std::vector<Ref<SceneObject>> objects;
  target.visit(false, [&](const SceneObject& o) {
    objects.emplace_back(&o);
    return true;
  });
  int n = 0;
  for (auto& r : objects)
    if (SceneObject* o = r.get(); o && o->activeInHierarchy()) n += deliver(*o, name, arg);
  if (n == 0 && receiver == Receiver::Required)
    log::error("Message \"{}\" has no receiver on \"{}\"", name, target.name());
  return n;
}

std::string_view msgArgKindName(const MsgArg& a) {
  // Must keep the order of MsgArg's alternatives, because index() picks the name: a Vec2 has index
  // 5.
  static constexpr std::string_view kNames[] = {"none", "bool", "int",   "float",  "text",      "Vec2",
                                                "Vec3", "Vec4", "Color", "object", "component", "value"};
  return kNames[a.index()];
}

}  // namespace eng
