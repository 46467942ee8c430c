/*
 * Passes activation, component attachment and destruction to the object's World. An object without
 * a world, as inside a template, gets plain field edits for the first two, and destroying it does
 * nothing.
 */
#include "engine/scene/scene_object.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/scene/world.hpp"

namespace eng {

SceneObject* SceneObject::create(std::string name) { return World::current().createObject(std::move(name)); }

SceneObject* SceneObject::find(std::string_view nameOrPath) { return World::current().find(nameOrPath); }

SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool active) {
  if (world_)
    world_->setActive(*this, active);
  else
    ownActive_ = active;
}

void SceneObject::setLayerRecursively(int layer) {
  // Passing true reaches inactive objects too, and the lambda returns true so the walk never stops
  // early. The cast is needed because visit hands out const objects.
  visit(true, [layer](const SceneObject& o) {
    const_cast<SceneObject&>(o).layer_ = layer;
    return true;
  });
}

Component* SceneObject::addComponent(std::unique_ptr<Component> c) {
  if (!c) return nullptr;
  // Taken before the move, since c is empty afterwards and the caller still needs the pointer.
  Component* raw = c.get();
  if (world_) {
    world_->attachComponent(*this, std::move(c));
  } else {
    raw->object_ = this;
    components_.push_back(std::move(c));
  }
  return raw;
}

Component* SceneObject::addComponent(std::string_view typeName) {
  const TypeInfo* t = TypeRegistry::find(typeName);
  if (!t || !t->create) {
    log::error("Cannot add component \"{}\" to \"{}\": unknown type", typeName, name_);
    return nullptr;
  }
  return addComponent(t->create());
}

Component* SceneObject::getComponent(std::string_view typeName) const {
  // Insertion order decides: with two matching components, the earlier one is returned.
  for (auto& c : components_)
    if (c->type().isA(typeName)) return c.get();
  return nullptr;
}

void destroy(SceneObject* object) {
  if (object && object->world()) object->world()->destroy(object);
}

void destroy(Component* component) {
  if (component && component->object().world()) component->object().world()->destroy(component);
}

}  // namespace eng
