/*
 * Forwards enabling and timed tasks to the world that owns the component's object. Without an
 * object or a world, setEnabled only stores the flag and the task calls do nothing.
 */
#include "engine/scene/component.hpp"

#include "engine/core/log.hpp"
#include "engine/scene/world.hpp"

namespace eng {

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
  if (object_ && object_->world())
    object_->world()->setEnabled(*this, enabled);
  else
    enabled_ = enabled;
}

TaskHandle Component::startTask(Task task, std::string name, TaskOptions options) {
  // No world means no scheduler, so the caller gets an empty handle without a warning.
  if (!object_ || !object_->world()) return {};
  // A component waiting for removal is refused even while its object is still active.
  if (!object_->activeInHierarchy() || destroyPending_) {
    log::warn("Task \"{}\" not started: \"{}\" is inactive", name, object_->name());
    return {};
  }
  return object_->world()->scheduler().start(*this, std::move(task), std::move(name), options);
}

void Component::stopTask(std::string_view name) {
  if (object_ && object_->world() && liveTasks_ > 0) object_->world()->scheduler().cancelNamed(*this, name);
}

void Component::stopTask(TaskHandle handle) {
  if (object_ && object_->world() && handle.valid()) object_->world()->scheduler().cancel(handle.id);
}

void Component::stopAllTasks() {
  if (object_ && object_->world() && liveTasks_ > 0) object_->world()->scheduler().cancelHostedBy(*this);
}

}  // namespace eng
