/*
 * Runs coroutine tasks that belong to a host component and resumes them from the frame's task
 * phase or end-of-frame phase. start() runs the body up to its first wait; each co_await becomes
 * an awaiter that writes the wait into the TaskState, and ready() later tests it against the
 * world's clock. The state's current handle is the innermost suspended coroutine, so nested tasks
 * continue at the right depth. finish() frees the coroutine frames and the host at once, but the
 * state stays in tasks_ until compact(), so that index loops hold.
 */
#include "engine/tasks/scheduler.hpp"

#include <algorithm>
#include <exception>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/component.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {
// Absorbs rounding in summed frame times: a wait until 1.0 is over at 0.9999995.
constexpr double kTimeEpsilon = 1e-6;
}

Scheduler* Scheduler::active() { return World::hasCurrent() ? &World::current().scheduler() : nullptr; }

bool TaskHandle::running() const {
  Scheduler* s = Scheduler::active();
  // The id is looked up in the current world's scheduler, so the answer depends on which world is
  // current.
  return s && s->isRunning(id);
}

Scheduler::~Scheduler() { cancelAll(); }

TaskHandle Scheduler::start(Component& host, Task task, std::string name, TaskOptions options) {
  if (!task.valid()) return {};
  auto state = std::make_unique<TaskState>();
  TaskState& t = *state;
  t.id = nextId_++;
  if (nextId_ == 0) nextId_ = 1;
  t.name = std::move(name);
  t.host = &host;
  // Remembers that a binding was given. Later an empty reference then means the bound object is
  // gone, not that there was none.
  t.hasAlsoBound = static_cast<bool>(options.alsoBoundTo);
  t.alsoBoundTo = options.alsoBoundTo;
  t.root = std::move(task);
  // The state is its own heap object, so this pointer survives growth of tasks_.
  t.root.handle_.promise().state = &t;
  t.current = t.root.handle_;
  t.startFrame = world_.time().frameCount;
  byId_[t.id] = &t;
  tasks_.push_back(std::move(state));
  ++live_;
  ++host.liveTasks_;
  const TaskHandle handle{t.id};
  resume(t);  // the first step runs at once
  return handle;
}

void Scheduler::resume(TaskState& t) {
  if (t.finished || t.cancelled || !t.current) return;
  // A task can start another one inside its step, so the outer task is restored afterwards.
  TaskState* previous = current_;
  current_ = &t;
  t.running = true;
  t.kind = WaitKind::None;
  t.current.resume();
  t.running = false;
  current_ = previous;
  if (t.root.handle_ && t.root.handle_.done()) t.finished = true;
  // A task cancelled during its own step is only marked, since its frame cannot be destroyed while
  // executing. It is ended here, after control has returned.
  if (t.finished || t.cancelled) finish(t);
}

void Scheduler::finish(TaskState& t) {
  if (!t.root.valid() && t.finished && !t.host) return;
  const bool wasLive = t.root.valid();
  t.root = Task();  // destroys the coroutine frames, nested ones included
  t.current = {};
  t.finished = true;
  // The counters drop only if the coroutine still existed, so a second finish() does not count
  // twice.
  if (wasLive) {
    if (t.host) --t.host->liveTasks_;
    t.host = nullptr;
    --live_;
    ++dead_;
    byId_.erase(t.id);
    // Tasks waiting for this one resume in this same phase.
    for (auto& other : tasks_)
      if (other->kind == WaitKind::Task && other->waitTask == t.id && !other->finished) wakeNow_.push_back(other->id);
  }
}

void Scheduler::cancel(std::uint32_t id) {
  auto it = byId_.find(id);
  if (it == byId_.end()) return;
  TaskState& t = *it->second;
  t.cancelled = true;
  if (!t.running) finish(t);
}

void Scheduler::cancelHostedBy(const Component& host) {
  for (auto& t : tasks_)
    if (t->host == &host && !t->finished) {
      t->cancelled = true;
      if (!t->running) finish(*t);
    }
}

void Scheduler::cancelNamed(const Component& host, std::string_view name) {
  for (auto& t : tasks_)
    if (t->host == &host && !t->finished && t->name == name) {
      t->cancelled = true;
      if (!t->running) finish(*t);
    }
}

void Scheduler::cancelAll() {
  for (auto& t : tasks_)
    if (!t->finished) {
      t->cancelled = true;
      if (!t->running) finish(*t);
    }
}

bool Scheduler::isRunning(std::uint32_t id) const { return byId_.count(id) > 0; }

bool Scheduler::ready(const TaskState& t) const {
  const TimeState& time = world_.time();
  switch (t.kind) {
    case WaitKind::None: return true;
    case WaitKind::Frame: return time.frameCount >= t.targetFrame;
    // The frame test makes even a wait of 0 seconds last until a later frame.
    case WaitKind::Seconds: return time.frameCount > t.suspendFrame && time.time >= t.targetTime - kTimeEpsilon;
    case WaitKind::RealSeconds:
      return time.frameCount > t.suspendFrame && time.unscaledTime >= t.targetTime - kTimeEpsilon;
    case WaitKind::Condition: return time.frameCount > t.suspendFrame && static_cast<bool>(t.condition()) == t.expect;
    case WaitKind::EndOfFrame: return false;
    case WaitKind::Task: return !isRunning(t.waitTask);
  }
  return false;
}

void Scheduler::runTaskPhase() {
  inTaskPhase_ = true;
  wakeNow_.clear();
  // Tasks started during the phase have already run their first step and are not looked at again
  // until the next frame.
  const std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TaskState& t = *tasks_[i];
    if (t.finished) continue;
    if (t.hasAlsoBound && !t.alsoBoundTo) {
      cancel(t.id);
      continue;
    }
    if (t.kind == WaitKind::Task) continue;  // woken by the task it waits for
    if (ready(t)) resume(t);
    // Wake tasks whose awaited task ended during that step.
    while (!wakeNow_.empty()) {
      // Resuming one task may end it and wake another. If A waits for B and B for C, all three can
      // end in this phase.
      auto ids = std::move(wakeNow_);
      wakeNow_.clear();
      for (auto id : ids)
        if (auto it = byId_.find(id); it != byId_.end()) resume(*it->second);
    }
  }
  // Tasks waiting on a task that ended outside this phase (or before they waited).
  for (std::size_t i = 0; i < n && i < tasks_.size(); ++i) {
    TaskState& t = *tasks_[i];
    // The frame test keeps a task that began waiting in this frame from resuming in the same
    // frame.
    if (!t.finished && t.kind == WaitKind::Task && !isRunning(t.waitTask) && t.suspendFrame < world_.time().frameCount)
      resume(t);
  }
  wakeNow_.clear();
  inTaskPhase_ = false;
  // Must follow the loops, because erasing states shifts the indices they use.
  compact();
}

void Scheduler::runEndOfFramePhase() {
  inEndPhase_ = true;
  const std::int64_t frame = world_.time().frameCount;
  const std::size_t n = tasks_.size();
  for (std::size_t i = 0; i < n; ++i) {
    TaskState& t = *tasks_[i];
    // A later target frame belongs to a task that awaited the end of frame during this phase, so
    // it is left for the next one.
    if (t.finished || t.kind != WaitKind::EndOfFrame || t.targetFrame > frame) continue;
    if (t.hasAlsoBound && !t.alsoBoundTo) {
      cancel(t.id);
      continue;
    }
    resume(t);
  }
  inEndPhase_ = false;
  wakeNow_.clear();
  compact();
}

void Scheduler::compact() {
  // Cleans up at 64 dead states or when a quarter are dead: 10 of 100 stay, 30 of 100 are erased.
  if (dead_ < 64 && dead_ * 4 < tasks_.size()) return;
  std::erase_if(tasks_, [](const std::unique_ptr<TaskState>& t) { return t->finished && !t->running; });
  dead_ = 0;
}

// ---- promise and awaiters ----

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  // A nested task hands control straight back to its parent. A root has no continuation, so
  // control returns to resume(), which sees it as done.
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
  // Rethrows to learn the type, logs and swallows the error. The coroutine then ends as usual, so
  // the parent of a failed nested task carries on.
  try {
    throw;
  } catch (const std::exception& e) {
    log::error("Task \"{}\" stopped by an error: {}", state ? state->name : "", e.what());
  } catch (...) {
    log::error("Task \"{}\" stopped by an unknown error", state ? state->name : "");
  }
}

void Task::promise_type::WaitAwaiter::await_suspend(Handle h) {
  TaskState* s = h.promise().state;
  if (!s) return;
  Scheduler* sched = Scheduler::active();
  const TimeState& time = sched ? sched->world().time() : World::current().time();
  s->current = h;
  s->kind = kind;
  s->suspendFrame = time.frameCount;
  switch (kind) {
    case WaitKind::Frame: s->targetFrame = saturatingTrunc<std::int64_t>(value); break;
    // Measured on the scaled clock, so this wait stands still while timeScale is 0; RealSeconds
    // keeps counting.
    case WaitKind::Seconds: s->targetTime = time.time + value; break;
    case WaitKind::RealSeconds: s->targetTime = time.unscaledTime + value; break;
    case WaitKind::Condition:
      s->condition = std::move(condition);
      s->expect = expect;
      break;
    case WaitKind::EndOfFrame:
      // Awaited during the end-of-frame phase itself: the end of the next frame.
      s->targetFrame = time.frameCount + ((sched && sched->inEndOfFramePhase()) ? 1 : 0);
      break;
    case WaitKind::Task: s->waitTask = taskId; break;
    case WaitKind::None: break;
  }
}

std::coroutine_handle<> Task::promise_type::NestedAwaiter::await_suspend(Handle parent) {
  promise_type& cp = child.promise();
  // The child shares the root's state, so its waits and a cancel act on the one task.
  cp.state = parent.promise().state;
  cp.continuation = parent;
  if (cp.state) cp.state->current = child;
  return child;
}

namespace {
std::int64_t frameNow() { return World::current().time().frameCount; }
}  // namespace

using WA = Task::promise_type::WaitAwaiter;

WA Task::promise_type::await_transform(NextFrame) {
  return WA{this, WaitKind::Frame, static_cast<double>(frameNow() + 1), {}, true, 0, false};
}
WA Task::promise_type::await_transform(Frames f) {
  // Frames of 3 awaited in frame 10 targets frame 13. A count of 0 or less is ready at once.
  return WA{this, WaitKind::Frame, static_cast<double>(frameNow() + f.count), {}, true, 0, f.count <= 0};
}
WA Task::promise_type::await_transform(TaskFrame f) {
  // Counted from the task's start, not from now: started in frame 20, TaskFrame 5 means frame 25,
  // whatever was awaited between.
  const std::int64_t target = (state ? state->startFrame : frameNow()) + f.frame;
  return WA{this, WaitKind::Frame, static_cast<double>(target), {}, true, 0, target <= frameNow()};
}
WA Task::promise_type::await_transform(Seconds s) { return WA{this, WaitKind::Seconds, s.seconds, {}, true, 0, false}; }
WA Task::promise_type::await_transform(RealSeconds s) {
  return WA{this, WaitKind::RealSeconds, s.seconds, {}, true, 0, false};
}
WA Task::promise_type::await_transform(Until u) {
  // A missing condition counts as met, so ready() does not call an empty function.
  const bool ready = !u.condition || u.condition();
  return WA{this, WaitKind::Condition, 0, std::move(u.condition), true, 0, ready};
}
WA Task::promise_type::await_transform(While w) {
  const bool now = !w.condition || !w.condition();
  // Expecting false lets the Condition check in ready() serve While as well as Until.
  return WA{this, WaitKind::Condition, 0, std::move(w.condition), false, 0, now};
}
WA Task::promise_type::await_transform(EndOfFrame) { return WA{this, WaitKind::EndOfFrame, 0, {}, true, 0, false}; }
WA Task::promise_type::await_transform(TaskHandle h) {
  const bool done = !h.running();
  return WA{this, WaitKind::Task, 0, {}, true, h.id, done};
}

}  // namespace eng
