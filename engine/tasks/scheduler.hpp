// The scheduler behind timed tasks: one list in start order, resumed in the task phase
// and the end-of-frame phase of each frame.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/tasks/task.hpp"

namespace eng {

class Component;
class World;

struct TaskState {
  std::uint32_t id = 0;
  std::string name;
  Component* host = nullptr;  // the host cancels its tasks before it goes away
  Ref<SceneObject> alsoBoundTo;
  bool hasAlsoBound = false;
  Task root;
  std::coroutine_handle<> current;

  WaitKind kind = WaitKind::None;
  std::int64_t targetFrame = 0;
  std::int64_t suspendFrame = 0;
  std::int64_t startFrame = 0;
  double targetTime = 0;
  std::function<bool()> condition;
  bool expect = true;
  std::uint32_t waitTask = 0;

  bool running = false;
  bool finished = false;
  bool cancelled = false;
  bool inEndOfFramePhase = false;
};

class Scheduler {
 public:
  explicit Scheduler(World& world) : world_(world) {}
  ~Scheduler();

  TaskHandle start(Component& host, Task task, std::string name, TaskOptions options);
  // Ends tasks; a task that is running right now ends when it next waits.
  void cancel(std::uint32_t id);
  void cancelHostedBy(const Component& host);
  void cancelNamed(const Component& host, std::string_view name);
  void cancelAll();

  // Task phase: resumes every task whose wait is over, in start order.
  void runTaskPhase();
  // End-of-frame phase: resumes tasks waiting for the end of this frame.
  void runEndOfFramePhase();

  [[nodiscard]] bool isRunning(std::uint32_t id) const;
  [[nodiscard]] std::size_t count() const { return live_; }
  [[nodiscard]] TaskState* current() const { return current_; }
  [[nodiscard]] World& world() const { return world_; }
  [[nodiscard]] bool inEndOfFramePhase() const { return inEndPhase_; }

  static Scheduler* active();

 private:
  friend struct Task::promise_type;
  void resume(TaskState& t);
  bool ready(const TaskState& t) const;
  void finish(TaskState& t);
  void destroyState(TaskState& t);
  void compact();

  World& world_;
  std::vector<std::unique_ptr<TaskState>> tasks_;
  std::unordered_map<std::uint32_t, TaskState*> byId_;
  std::vector<std::uint32_t> wakeNow_;
  std::uint32_t nextId_ = 1;
  std::size_t live_ = 0;
  std::size_t dead_ = 0;
  TaskState* current_ = nullptr;
  bool inTaskPhase_ = false;
  bool inEndPhase_ = false;
};

}  // namespace eng
