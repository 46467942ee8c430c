// SceneObject: a named node of a scene with a transform and an ordered list of components.
//
// Objects are created empty (`SceneObject::create`), from a template (`instantiate`) or as a
// copy of a live object. Destruction is deferred to the end of the frame; every Ref to the
// object or its components reads as none afterwards. The lifecycle rules live in World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/ref.hpp"
#include "engine/scene/transform.hpp"

namespace eng {

class Component;
class World;
struct TypeInfo;

class SceneObject final : public Object {
 public:
  // A new, active, empty root object in the current world.
  static SceneObject* create(std::string name = "New Object");
  // The first active object with this exact name, or nullptr. A "a/b/c" path is looked up from
  // a root named "a" through direct children.
  [[nodiscard]] static SceneObject* find(std::string_view nameOrPath);

  ~SceneObject() override;

  [[nodiscard]] const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  [[nodiscard]] bool ownActive() const { return ownActive_; }
  [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
  // Shows or hides the object and its subtree; callbacks run inside this call.
  void setActive(bool active);
  [[nodiscard]] int layer() const { return layer_; }
  void setLayer(int layer) { layer_ = layer; }
  // Sets the layer of this object and every descendant.
  void setLayerRecursively(int layer);
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool compareTag(std::string_view t) const { return tag_ == t; }

  [[nodiscard]] Transform& transform() { return transform_; }
  [[nodiscard]] const Transform& transform() const { return transform_; }

  // True for the inert objects inside a loaded template (never awake, never updated).
  [[nodiscard]] bool isTemplate() const { return world_ == nullptr; }
  // True from Destroy() until the end-of-frame removal.
  [[nodiscard]] bool isBeingDestroyed() const { return destroyPending_; }
  [[nodiscard]] bool keptAcrossLoads() const { return keep_; }
  [[nodiscard]] std::uint64_t creationSequence() const { return sequence_; }
  [[nodiscard]] World* world() const { return world_; }

  // ---- components ----
  template <class T>
  T* addComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(addComponent(std::make_unique<T>()));
  }
  // Adds a component of a registered type by name; nullptr (with an error) if unknown.
  Component* addComponent(std::string_view typeName);
  Component* addComponent(std::unique_ptr<Component> c);

  template <class T>
  [[nodiscard]] T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  // By registered type name (a derived type matches its base's name too).
  [[nodiscard]] Component* getComponent(std::string_view typeName) const;
  template <class T>
  [[nodiscard]] std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // This object first, then its ancestors. Inactive objects are skipped unless asked for.
  template <class T>
  [[nodiscard]] T* getComponentInParent(bool includeInactive = false) const {
    for (const Transform* t = &transform_; t; t = t->parent()) {
      const SceneObject& o = t->object();
      if (!includeInactive && !o.isTemplate() && !o.activeInHierarchy()) continue;
      if (T* c = o.getComponent<T>()) return c;
    }
    return nullptr;
  }
  // This object and its descendants, depth first in child order.
  template <class T>
  [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const {
    T* found = nullptr;
    visit(includeInactive, [&](const SceneObject& o) {
      if (!found) found = o.getComponent<T>();
      return found == nullptr;
    });
    return found;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    visit(includeInactive, [&](const SceneObject& o) {
      for (auto& c : o.components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
      return true;
    });
    return out;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Depth-first pre-order walk of this object and its descendants; `fn` returns false to stop.
  // Inactive objects (and their subtrees) are skipped unless includeInactive.
  template <class Fn>
  bool visit(bool includeInactive, Fn&& fn) const {
    if (!includeInactive && !isTemplate() && !activeInHierarchy_) return true;
    if (!fn(*this)) return false;
    for (Transform* c : transform_.children())
      if (!c->object().visit(includeInactive, fn)) return false;
    return true;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Template;
  friend class ModelLoader;
  explicit SceneObject(std::string name) : name_(std::move(name)) {}

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool ownActive_ = true;
  bool activeInHierarchy_ = false;
  bool destroyPending_ = false;
  bool keep_ = false;
  std::uint64_t sequence_ = 0;
  World* world_ = nullptr;
  Transform transform_{*this};
  std::vector<std::unique_ptr<Component>> components_;
};

// Destroys an object (with its subtree) or a component at the end of the frame.
void destroy(SceneObject* object);
void destroy(Component* component);

}  // namespace eng
