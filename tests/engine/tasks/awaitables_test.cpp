// The frame in which each kind of wait resumes, measured from the frame the task began.
#include <gtest/gtest.h>

#include <functional>

#include "engine/app/test_engine.hpp"
#include "engine/scene/reflect.hpp"

using namespace eng;

namespace {

// start notes the frame and then calls body, so a test must set body before the first step:
// calling an empty std::function throws. The waits report back through resumed and order.
class Host : public Component {
  ENG_COMPONENT(Host, Component)
  std::function<Task(Host*)> body;
  bool flag = false;
  int flagAtFrame = -1;
  std::int64_t began = -1;
  std::int64_t resumed = -1;
  std::vector<std::string> order;
  void start() override {
    began = Time::frameCount();
    startTask(body(this));
  }
  void update() override {
    if (Time::frameCount() == flagAtFrame) flag = true;
  }
  void lateUpdate() override { order.push_back("late@" + std::to_string(Time::frameCount())); }
};
ENG_REFLECT(Host) {}

Task waitTwo() {
  co_await NextFrame{};
  co_await NextFrame{};
}

struct WaitCase {
  const char* name;
  std::function<Task(Host*)> body;
  int expectedOffset;  // resume frame minus start frame
};

// The cases await this as a task of its own, and those expecting 0 show that doing so adds no
// frame. With no co_await inside, the co_return is what makes it a coroutine.
Task record(Host* h) {
  h->resumed = Time::frameCount();
  h->order.push_back("resumed@" + std::to_string(Time::frameCount()));
  co_return;
}

std::vector<WaitCase> cases() {
  return {
      {"NextFrame",
       [](Host* h) -> Task {
         co_await NextFrame{};
         co_await record(h);
       },
       1},
      {"Frames3",
       [](Host* h) -> Task {
         co_await Frames{3};
         co_await record(h);
       },
       3},
      {"Frames0",
       [](Host* h) -> Task {
         co_await Frames{0};
         co_await record(h);
       },
       0},
      {"TaskFrame5",
       [](Host* h) -> Task {
         co_await NextFrame{};
         // The count runs from the start of the task, not from this wait: already one frame in, it
         // resumes at 5, not at 6.
         co_await TaskFrame{5};
         co_await record(h);
       },
       5},
      {"Seconds1",
       [](Host* h) -> Task {
         co_await Seconds{1.0};
         co_await record(h);
       },
       30},
      {"Seconds5",
       [](Host* h) -> Task {
         // Steps are 1/30 s, so 5 s take 5 x 30 = 150 frames.
         co_await Seconds{5.0};
         co_await record(h);
       },
       150},
      {"Seconds0",
       [](Host* h) -> Task {
         // Unlike Frames{0}, a zero time still costs one frame.
         co_await Seconds{0};
         co_await record(h);
       },
       1},
      {"RealSeconds1",
       [](Host* h) -> Task {
         co_await RealSeconds{1.0};
         co_await record(h);
       },
       30},
      {"UntilTrueAtOnce",
       [](Host* h) -> Task {
         co_await Until{[] { return true; }};
         co_await record(h);
       },
       0},
      {"UntilFlag",
       [](Host* h) -> Task {
         // With began at 1 the flag turns true in the update of frame 5, and the wait sees it in
         // that same frame: 5 - 1 = 4.
         h->flagAtFrame = static_cast<int>(h->began) + 4;
         co_await Until{[h] { return h->flag; }};
         co_await record(h);
       },
       4},
      {"WhileNotFlag",
       [](Host* h) -> Task {
         h->flagAtFrame = static_cast<int>(h->began) + 2;
         co_await While{[h] { return !h->flag; }};
         co_await record(h);
       },
       2},
      {"EndOfFrame",
       [](Host* h) -> Task {
         co_await EndOfFrame{};
         co_await record(h);
       },
       0},
      {"NestedTask",
       [](Host* h) -> Task {
         co_await waitTwo();
         co_await record(h);
       },
       2},
      {"OtherTask",
       [](Host* h) -> Task {
         // The inner lambda must not capture anything: its closure is gone after this statement
         // while its coroutine still waits.
         TaskHandle other = h->startTask([]() -> Task { co_await Frames{3}; }());
         co_await other;
         co_await record(h);
       },
       3},
  };
}

TEST(Tasks, ResumeFrameOfEachWait) {
  // A new engine for each case starts the frame count afresh; 200 frames leave room for the
  // longest wait, 150.
  for (const WaitCase& c : cases()) {
    TestEngine e;
    auto* h = SceneObject::create("host")->addComponent<Host>();
    h->body = c.body;
    e.stepFrames(200);
    ASSERT_GE(h->began, 1) << c.name;
    EXPECT_EQ(h->resumed - h->began, c.expectedOffset) << c.name;
  }
}

TEST(Tasks, EndOfFrameResumesAfterTheLatePass) {
  TestEngine e;
  auto* h = SceneObject::create("host")->addComponent<Host>();
  h->body = [](Host* self) -> Task {
    co_await NextFrame{};
    co_await EndOfFrame{};
    co_await record(self);
  };
  e.stepFrames(3);
  ASSERT_EQ(h->began, 1);
  // Frame 2: the late pass runs before the end-of-frame wait is over.
  auto late2 = std::find(h->order.begin(), h->order.end(), "late@2");
  auto resumed2 = std::find(h->order.begin(), h->order.end(), "resumed@2");
  // Only resumed2 needs this check: a missing "late@2" would leave late2 at end(), which is not
  // less than resumed2, so the comparison below would fail anyway.
  ASSERT_NE(resumed2, h->order.end());
  EXPECT_LT(late2, resumed2);
}

TEST(Tasks, SecondsStandStillWhileTheTimeScaleIsZero) {
  TestEngine e;
  auto* h = SceneObject::create("host")->addComponent<Host>();
  h->body = [](Host* self) -> Task {
    co_await Seconds{0.5};
    co_await record(self);
  };
  e.step();
  Time::setTimeScale(0);
  // The wait begins in frame 1; frames 2 to 101 are paused, and the 15 frames that make up 0.5 s
  // then run from 102 to 116.
  e.stepFrames(100);
  EXPECT_EQ(h->resumed, -1) << "paused game time never ends a wait";
  Time::setTimeScale(1);
  e.stepFrames(15);
  EXPECT_EQ(h->resumed, 116);
  EXPECT_NEAR(Time::unscaledTime() - Time::time(), 100.0 / 30.0, 1e-3);
}

TEST(Tasks, FrameTimeIsClampedBeforeScaling) {
  TestEngine e({.fixedDelta = 2.0f});
  e.step();
  // The 2 s step is cut to a third of a second of game time, while the unscaled delta keeps the
  // full 2 s.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 2.0f);
}

TEST(Tasks, AnErrorInATaskEndsOnlyThatTask) {
  TestEngine e;
  auto* h = SceneObject::create("host")->addComponent<Host>();
  h->body = [](Host*) -> Task {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  };
  // The throw comes in frame 2; by the end of frame 3 it must be logged once and the scheduler
  // must hold no task.
  e.stepFrames(3);
  EXPECT_EQ(e.log().countContaining("boom"), 1u);
  EXPECT_EQ(e.world().scheduler().count(), 0u);
}

}  // namespace
