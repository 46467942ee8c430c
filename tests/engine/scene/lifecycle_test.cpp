// The lifecycle rules every game component relies on: when awake, enable, start, update and
// late update run for objects created in each phase, messages before start, deferred removal.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/res/template.hpp"
#include "recorder.hpp"

using namespace eng;
using enginetest::journal;
using enginetest::Recorder;
using enginetest::Ticker;

namespace {

// Creates one Ticker object named "child" in the chosen phase of frame `atFrame`.
class Spawner : public Component {
  ENG_COMPONENT(Spawner, Component)
  int mode = 0;  // 0 update, 1 task, 2 late
  // Frame 3 leaves two frames before the spawn, and with five steps two full frames after it.
  int atFrame = 3;
  // Guards against a second child and also ends the loop of the task in mode 1.
  bool done = false;
  void spawn() {
    // Called once per frame by whichever phase is selected, and does nothing until the frame
    // number matches exactly.
    if (done || Time::frameCount() != atFrame) return;
    done = true;
    SceneObject::create("child")->addComponent<Ticker>();
  }
  void start() override {
    // The lambda captures nothing and receives the component as a parameter. Parameters are copied
    // into the coroutine's frame, whereas captures would stay in the temporary lambda, which is
    // gone once this statement ends while the task still runs.
    if (mode == 1)
      startTask([](Spawner* self) -> Task {
        while (!self->done) {
          // Tries first and waits afterwards, so the check is made in the frame of start and then
          // in each later frame until the child exists.
          self->spawn();
          co_await NextFrame{};
        }
      }(this));
  }
  void update() override {
    if (mode == 0) spawn();
  }
  void lateUpdate() override {
    if (mode == 2) spawn();
  }
};
ENG_REFLECT(Spawner) {}

// Keeps only the entries of the spawned object, in the order they were written; rfind with
// position 0 tests for a prefix.
std::vector<std::string> childEntries() {
  std::vector<std::string> out;
  for (auto& e : journal())
    if (e.rfind("child.", 0) == 0) out.push_back(e);
  return out;
}

struct CreationCase {
  const char* phase;
  int mode;
  std::vector<std::string> expected;
};

// The parameter supplies the phase and the entries expected from it, so the three phases share one
// test body.
class StartInFrameOfCreation : public ::testing::TestWithParam<CreationCase> {};

TEST_P(StartInFrameOfCreation, FollowsTheFrameOrder) {
  const CreationCase& c = GetParam();
  TestEngine e;
  // The journal is shared by the tests, so entries of an earlier one have to be dropped first.
  journal().clear();
  auto* s = SceneObject::create("spawner")->addComponent<Spawner>();
  // Must be set before the first step: start runs there and reads the mode to decide whether to
  // launch the task.
  s->mode = c.mode;
  e.stepFrames(5);
  EXPECT_EQ(childEntries(), c.expected) << c.phase;
}

// A child made in update or in a task still starts and gets its late update in frame 3, but its
// first update comes in frame 4. One made in late update starts in frame 3 and has no late update
// until frame 4. The phase texts double as test names, so they may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    SceneLifecycle, StartInFrameOfCreation,
    ::testing::Values(CreationCase{"update",
                                   0,
                                   {"child.awake@3", "child.enable@3", "child.start@3", "child.late@3",
                                    "child.update@4", "child.late@4", "child.update@5", "child.late@5"}},
                      CreationCase{"task",
                                   1,
                                   {"child.awake@3", "child.enable@3", "child.start@3", "child.late@3",
                                    "child.update@4", "child.late@4", "child.update@5", "child.late@5"}},
                      CreationCase{"late",
                                   2,
                                   {"child.awake@3", "child.enable@3", "child.start@3", "child.update@4",
                                    "child.late@4", "child.update@5", "child.late@5"}}),
    [](const auto& info) { return std::string(info.param.phase); });

TEST(SceneLifecycle, MessageRightAfterInstantiateArrivesBeforeStart) {
  TestEngine e;
  e.resources().registerMemory("Units/Probe.tpl.json", R"({"objects":[
      {"id":1,"name":"Probe","components":[{"type":"Recorder","value":3}]}]})");
  // The path is written in lower case although the file was registered as "Units/Probe", so the
  // lookup must ignore case.
  auto tpl = e.resources().load<Template>("units/probe");
  ASSERT_TRUE(tpl);
  journal().clear();
  SceneObject* o = e.world().instantiate(*tpl);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name(), "Probe(Clone)");
  // Sent before any step, while the new object is awake and enabled but not started.
  EXPECT_EQ(sendMessage(*o, "Ping", 7), 1);
  e.step();
  // The number after @ is the frame count: 0 until the first step, which is why start carries 1.
  const std::vector<std::string> expected{"Probe(Clone).awake@0", "Probe(Clone).enable@0", "Probe(Clone).ping@0",
                                          "Probe(Clone).start@1"};
  EXPECT_EQ(journal(), expected);
  EXPECT_EQ(o->getComponent<Recorder>()->lastPing, 7);
}

TEST(SceneLifecycle, InactiveObjectsWaitForActivation) {
  TestEngine e;
  journal().clear();
  SceneObject* parent = SceneObject::create("parent");
  // The order of this setup matters. The child hangs below the inactive parent before it gets its
  // component; added earlier, the Recorder would have awoken at once.
  parent->setActive(false);
  SceneObject* child = SceneObject::create("kid");
  child->transform().setParent(&parent->transform());
  auto* r = child->addComponent<Recorder>();
  e.step();
  EXPECT_TRUE(journal().empty()) << "nothing runs below an inactive parent";
  EXPECT_FALSE(child->activeInHierarchy());
  // Its own flag stays set; only the parent holds it back, so activating the parent is enough.
  EXPECT_TRUE(child->ownActive());
  parent->setActive(true);
  // Both calls run inside setActive, before another step, so they carry the frame already reached.
  // Start waits for the next one.
  EXPECT_EQ(journal(), (std::vector<std::string>{"kid.awake@1", "kid.enable@1"}));
  e.step();
  EXPECT_EQ(journal().back(), "kid.start@2");
  // Switching takes effect at once, and enabling again adds only an enable entry, with no second
  // awake.
  r->setEnabled(false);
  EXPECT_EQ(journal().back(), "kid.disable@2");
  r->setEnabled(true);
  EXPECT_EQ(journal().back(), "kid.enable@2");
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "kid.start@3"), 0) << "start runs once";
}

TEST(SceneLifecycle, DisabledComponentAwakesButStartsOnlyWhenEnabled) {
  TestEngine e;
  journal().clear();
  SceneObject* o = SceneObject::create("o");
  auto* r = o->addComponent<Ticker>();
  r->setEnabled(false);
  e.stepFrames(2);
  // awake and enable ran inside addComponent (the object was active), disable right after.
  EXPECT_EQ(journal(), (std::vector<std::string>{"o.awake@0", "o.enable@0", "o.disable@0"}));
  // Done between frames, so start and the first update both fall in frame 3, unlike a child
  // created during update, which waits a frame for its first update.
  r->setEnabled(true);
  e.step();
  EXPECT_EQ(journal()[3], "o.enable@2");
  EXPECT_EQ(journal()[4], "o.start@3");
  EXPECT_EQ(journal()[5], "o.update@3");
}

TEST(SceneLifecycle, DestructionIsDeferredAndRefsReadAsNone) {
  TestEngine e;
  journal().clear();
  SceneObject* root = SceneObject::create("root");
  SceneObject* kid = SceneObject::create("kid");
  kid->transform().setParent(&root->transform());
  // The references are taken before the removal, since they are what the test watches; a raw
  // pointer could not tell that its object is gone.
  Ref<Recorder> kidRec = kid->addComponent<Recorder>();
  Ref<SceneObject> rootRef = root;
  e.step();
  // Only the root is destroyed. The child below it goes too, and its Recorder gets disable and
  // then destroy at the end of frame 2.
  destroy(root);
  EXPECT_TRUE(rootRef) << "removal waits for the end of the frame";
  EXPECT_TRUE(kidRec);
  EXPECT_TRUE(rootRef->isBeingDestroyed());
  e.step();
  EXPECT_FALSE(rootRef);
  EXPECT_FALSE(kidRec);
  EXPECT_EQ(kidRec.get(), nullptr);
  EXPECT_EQ(journal().back(), "kid.destroy@2");
  EXPECT_EQ(journal()[journal().size() - 2], "kid.disable@2");
  EXPECT_EQ(e.world().find("kid"), nullptr);
}

TEST(SceneLifecycle, DestroyingAComponentKeepsItsObject) {
  TestEngine e;
  SceneObject* o = SceneObject::create("o");
  Ref<Recorder> r = o->addComponent<Recorder>();
  e.step();
  destroy(r.get());
  // The component can still be found after destroy and disappears during the next step, just like
  // a whole object.
  EXPECT_NE(o->getComponent<Recorder>(), nullptr);
  e.step();
  EXPECT_FALSE(r);
  EXPECT_EQ(o->getComponent<Recorder>(), nullptr);
  EXPECT_EQ(e.world().find("o"), o);
}

// Counts frames in a task until stopped.
class Counter : public Component {
  ENG_COMPONENT(Counter, Component)
  int ticks = 0;
  void start() override {
    // The wait comes before the count, so the frame of start adds nothing. The name "count" is
    // what stopTask takes to end this task.
    startTask(
        [](Counter* self) -> Task {
          for (;;) {
            co_await NextFrame{};
            ++self->ticks;
          }
        }(this),
        "count");
  }
};
ENG_REFLECT(Counter) {}

TEST(Tasks, DeactivationEndsTasksButDisablingDoesNot) {
  TestEngine e;
  SceneObject* o = SceneObject::create("o");
  auto* c = o->addComponent<Counter>();
  e.stepFrames(3);
  // Start runs in frame 1, so three steps give two ticks, in frames 2 and 3.
  EXPECT_EQ(c->ticks, 2);
  c->setEnabled(false);
  e.stepFrames(3);
  EXPECT_EQ(c->ticks, 5) << "a disabled host keeps its tasks";
  o->setActive(false);
  e.stepFrames(3);
  o->setActive(true);
  // Start doesn't run a second time, so nothing launches a new task and the count stays where it
  // was.
  c->setEnabled(true);
  e.stepFrames(3);
  EXPECT_EQ(c->ticks, 5) << "hiding ended the task and it does not come back";
}

TEST(Tasks, StoppingByNameAndRemovingTheHost) {
  TestEngine e;
  SceneObject* o = SceneObject::create("o");
  auto* c = o->addComponent<Counter>();
  e.stepFrames(2);
  c->stopTask("count");
  e.stepFrames(2);
  EXPECT_EQ(c->ticks, 1);

  SceneObject* p = SceneObject::create("p");
  auto* d = p->addComponent<Counter>();
  e.stepFrames(2);
  // One task, not two: the task stopped by name on the first object has left the scheduler.
  EXPECT_EQ(e.world().scheduler().count(), 1u);
  // Removes just the component; its object stays, and the task still ends with its host.
  destroy(d);
  e.step();
  EXPECT_EQ(e.world().scheduler().count(), 0u);
}

TEST(Tasks, TaskBoundToASecondObjectEndsWithIt) {
  TestEngine e;
  SceneObject* host = SceneObject::create("host");
  auto* c = host->addComponent<Recorder>();
  SceneObject* request = SceneObject::create("request");
  int steps = 0;
  TaskOptions opt;
  // Ties the task to a second lifetime besides its host, which stays alive through the whole test.
  opt.alsoBoundTo = request;
  c->startTask(
      [](int* n) -> Task {
        for (;;) {
          ++*n;
          co_await NextFrame{};
        }
      }(&steps),
      "poll", opt);
  e.stepFrames(2);
  // A task runs up to its first wait inside startTask, so the count is 1 before any step and 3
  // after two.
  EXPECT_EQ(steps, 3);
  destroy(request);
  e.stepFrames(3);
  EXPECT_EQ(steps, 4) << "the request lives to the end of the frame, then its task ends";
}

}  // namespace
