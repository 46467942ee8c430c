// Timed tasks: C++20 coroutines that wait frames, seconds or conditions.
//
// A task is hosted by a component (Component::startTask) and runs its first step at once.
// It ends when its host's object is deactivated or destroyed, or the host is removed.
// Awaitables: NextFrame, Frames{n}, TaskFrame{k}, Seconds{t} (game time, stands still while
// the time scale is 0), RealSeconds{t}, Until{pred}, While{pred}, EndOfFrame, another Task
// (run nested), a TaskHandle (wait for that task to end), and any shared_ptr to an object with
// `bool done() const` (web requests, resource loads). Every wait but a satisfied condition or
// a nested task lasts at least until the next frame.
//
// Rule for task code: after every co_await, re-check every object other than the host through
// its Ref; the host itself is safe, because its death cancels the task.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/scene/ref.hpp"

namespace eng {

class SceneObject;
class Scheduler;
struct TaskState;

// Identifies a started task; stays valid (reading as finished) after the task ends.
struct TaskHandle {
  std::uint32_t id = 0;
  [[nodiscard]] bool valid() const { return id != 0; }
  // True while the task has neither finished nor been stopped.
  [[nodiscard]] bool running() const;
  explicit operator bool() const { return valid(); }
};

struct TaskOptions {
  // The task also ends when this object is destroyed (for work hosted elsewhere on its behalf).
  Ref<SceneObject> alsoBoundTo;
};

enum class WaitKind : std::uint8_t { None, Frame, Seconds, RealSeconds, Condition, EndOfFrame, Task };

struct NextFrame {};
struct Frames {
  int count = 1;
};
// Resumes in the k-th frame counted from the frame of the task's first step (frame 0).
struct TaskFrame {
  int frame = 0;
};
struct Seconds {
  double seconds = 0;
};
struct RealSeconds {
  double seconds = 0;
};
struct Until {
  std::function<bool()> condition;
};
struct While {
  std::function<bool()> condition;
};
struct EndOfFrame {};

template <class T>
concept Pollable = requires(const T& t) {
  { t.done() } -> std::convertible_to<bool>;
};

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct promise_type {
    TaskState* state = nullptr;
    std::coroutine_handle<> continuation;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      std::coroutine_handle<> await_suspend(Handle h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct WaitAwaiter {
      promise_type* promise;
      WaitKind kind;
      double value;
      std::function<bool()> condition;
      bool expect;
      std::uint32_t taskId;
      bool ready;
      bool await_ready() const noexcept { return ready; }
      void await_suspend(Handle h);
      void await_resume() const noexcept {}
    };
    // The awaited Task stays owned by the co_await expression's temporary until it completes.
    struct NestedAwaiter {
      std::coroutine_handle<promise_type> child;
      bool await_ready() const noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(Handle parent);
      void await_resume() const noexcept {}
    };

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(Frames f);
    WaitAwaiter await_transform(TaskFrame f);
    WaitAwaiter await_transform(Seconds s);
    WaitAwaiter await_transform(RealSeconds s);
    WaitAwaiter await_transform(Until u);
    WaitAwaiter await_transform(While w);
    WaitAwaiter await_transform(EndOfFrame);
    WaitAwaiter await_transform(TaskHandle h);
    NestedAwaiter await_transform(Task&& t);
    template <Pollable T>
    WaitAwaiter await_transform(std::shared_ptr<T> p) {
      return await_transform(Until{[p] { return p->done(); }});
    }
  };

  Task() = default;
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Task() { reset(); }
  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

 private:
  friend class Scheduler;
  explicit Task(Handle h) : handle_(h) {}
  void reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

inline Task::promise_type::NestedAwaiter Task::promise_type::await_transform(Task&& t) {
  return NestedAwaiter{t.handle_};
}

}  // namespace eng
