// Component: the base of every behaviour attached to a scene object.
//
// Callbacks (all optional): awake once when the object is first active; onEnable after awake
// and on every later enable or activation; start once at the next start flush after the first
// enable; update and lateUpdate every frame while enabled and active; onDisable when disabled,
// hidden or before destruction; onDestroy at the deferred removal. Only classes that override
// update or lateUpdate are called each frame.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/ref.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/tasks/task.hpp"

namespace eng {

struct TypeInfo;

class Component : public Object {
 public:
  // Pass order inside update and late passes: lower runs first, ties in creation order.
  static constexpr int executionOrder = 0;
  static constexpr int lateExecutionOrder = 0;

  Component() = default;
  ~Component() override;

  [[nodiscard]] SceneObject& object() const { return *object_; }
  [[nodiscard]] Transform& transform() const { return object_->transform(); }
  [[nodiscard]] const std::string& name() const { return object_->name(); }

  [[nodiscard]] bool enabled() const { return enabled_; }
  // Enabling or disabling runs onEnable/onDisable inside this call. Tasks keep running.
  void setEnabled(bool enabled);
  [[nodiscard]] bool isActiveAndEnabled() const { return enabled_ && object_ && object_->activeInHierarchy(); }
  [[nodiscard]] std::uint64_t creationSequence() const { return sequence_; }

  [[nodiscard]] virtual const TypeInfo& type() const = 0;

  template <class T>
  [[nodiscard]] T* getComponent() const {
    return object_->getComponent<T>();
  }

  // ---- timed tasks hosted by this component ----
  // Runs the task's first step at once. The task ends when this component's object is
  // deactivated or destroyed, or the component is removed; disabling the component does not
  // stop it. Refused (returns an empty handle, with a warning) while the object is inactive.
  TaskHandle startTask(Task task, std::string name = {}, TaskOptions options = {});
  // Stops every task of this component with that name.
  void stopTask(std::string_view name);
  void stopTask(TaskHandle handle);
  void stopAllTasks();

  // ---- callbacks ----
  virtual void awake() {}
  virtual void onEnable() {}
  virtual void start() {}
  virtual void update() { noUpdate_ = true; }
  virtual void lateUpdate() { noLateUpdate_ = true; }
  virtual void onDisable() {}
  virtual void onDestroy() {}
  virtual void onApplicationFocus(bool focused) {}
  virtual void onApplicationPause(bool paused) {}

 private:
  friend class World;
  friend class SceneObject;
  friend class Template;
  friend class ModelLoader;
  friend class Scheduler;
  SceneObject* object_ = nullptr;
  std::uint64_t sequence_ = 0;
  bool enabled_ = true;
  bool awakened_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not yet
  bool inStartQueue_ = false;
  bool destroyPending_ = false;
  bool noUpdate_ = false;
  bool noLateUpdate_ = false;
  bool inUpdateList_ = false;
  bool inLateList_ = false;
  int liveTasks_ = 0;
};

}  // namespace eng
