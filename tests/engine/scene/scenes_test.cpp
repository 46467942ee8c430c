// Scene switches: kept objects, duplicates that remove themselves, the loaded notification,
// and the start-up timing the game's first scene depends on.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/res/template.hpp"
#include "recorder.hpp"

using namespace eng;
using enginetest::journal;
using enginetest::Recorder;

namespace {

// A kept singleton: a second copy reports itself and removes its own object in awake.
class Keeper : public Component {
  ENG_COMPONENT(Keeper, Component)
  static inline Ref<Keeper> instance;
  int ticks = 0;
  void awake() override {
    if (instance && instance.get() != this) {
      log::info("Keeper - duplicated object");
      destroy(&object());
      return;
    }
    instance = this;
    World::current().keepAcrossLoads(object());
    startTask([](Keeper* self) -> Task {
      for (;;) {
        co_await NextFrame{};
        ++self->ticks;
      }
    }(this));
  }
};
ENG_REFLECT(Keeper) {}

// Waits one frame and ten more, then loads the next scene (the start-up object's timing).
class Launcher : public Component {
  ENG_COMPONENT(Launcher, Component)
  std::string next;
  static inline std::int64_t startedAt = -1;
  void start() override {
    startedAt = Time::frameCount();
    startTask([](Launcher* self) -> Task {
      co_await NextFrame{};
      co_await Frames{10};
      World::current().requestSceneLoad(self->next);
    }(this));
  }
};
ENG_REFLECT(Launcher) { t.field("next", &Launcher::next); }

class SceneSwitch : public ::testing::Test {
 protected:
  void SetUp() override {
    Keeper::instance.reset();
    auto& r = e.resources();
    r.registerMemory("Scenes/First.scene.json", R"({"objects":[
        {"id":1,"name":"Keeper","components":[{"type":"Keeper"}]},
        {"id":2,"name":"Plain","components":[{"type":"Recorder"}]},
        {"id":3,"name":"Launch","components":[{"type":"Launcher","next":"SECOND"}]}]})");
    r.registerMemory("Scenes/Second.scene.json", R"({"objects":[
        {"id":1,"name":"Keeper","components":[{"type":"Keeper"}]},
        {"id":2,"name":"Arrived","components":[{"type":"Recorder"}]}]})");
  }
  TestEngine e;
};

TEST_F(SceneSwitch, KeptObjectsSurviveAndDuplicatesRemoveThemselves) {
  std::vector<std::string> loaded;
  e.world().subscribeSceneLoaded([&](const std::string& n) { loaded.push_back(n); });
  journal().clear();
  ASSERT_TRUE(e.loadSceneNow("first"));
  EXPECT_EQ(e.world().sceneName(), "First");
  Ref<Keeper> keeper = Keeper::instance;
  Ref<SceneObject> plain = e.world().find("Plain");
  ASSERT_TRUE(keeper);
  ASSERT_TRUE(plain);

  ASSERT_TRUE(e.stepUntil([&] { return e.world().sceneName() == "Second"; }, 20));
  EXPECT_EQ(loaded, (std::vector<std::string>{"First", "Second"}));
  EXPECT_FALSE(plain) << "objects of the old scene are gone";
  EXPECT_TRUE(keeper) << "kept objects survive";
  EXPECT_EQ(Keeper::instance.get(), keeper.get());
  EXPECT_EQ(e.log().count("Keeper - duplicated object"), 1u);
  const int ticksBefore = keeper->ticks;
  e.step();
  EXPECT_EQ(keeper->ticks, ticksBefore + 1) << "tasks of kept objects go on";
  int keepers = 0;
  e.world().forEachObject([&](SceneObject& o) { keepers += o.name() == "Keeper"; });
  EXPECT_EQ(keepers, 1);
  EXPECT_NE(e.world().find("Arrived"), nullptr);
}

TEST_F(SceneSwitch, TheLoadHappensElevenFramesAfterTheTaskBegins) {
  journal().clear();
  ASSERT_TRUE(e.loadSceneNow("First"));
  ASSERT_TRUE(e.stepUntil([&] { return e.world().sceneName() == "Second"; }, 30));
  e.step();
  ASSERT_EQ(Launcher::startedAt, 1);
  // The new scene is created at the end of frame 12 (= 1 + 11): its objects awake then and
  // start in frame 13.
  EXPECT_NE(std::find(journal().begin(), journal().end(), "Arrived.awake@12"), journal().end());
  EXPECT_NE(std::find(journal().begin(), journal().end(), "Arrived.start@13"), journal().end());
}

TEST_F(SceneSwitch, UnknownScenesAreRefused) {
  EXPECT_FALSE(e.loadScene("Nowhere"));
  EXPECT_EQ(e.log().count("Scene \"Nowhere\" could not be loaded: no such scene"), 1u);
  EXPECT_TRUE(e.loadScene("sEcOnD"));
}

// The mission-start style of ordering: something becomes true in frame F, and work is then
// spread over F+1, F+2 and F+3 by one-frame waits; a poll waits 5 s and then every 2.1 s.
// Named apart from the game's own squadron: component type names are one registry.
class SquadronLike : public Component {
  ENG_COMPONENT(SquadronLike, Component)
  std::int64_t startedSquadron = -1;
  void StartSquadron() { startedSquadron = Time::frameCount(); }
};
ENG_REFLECT(SquadronLike) { t.message("StartSquadron", &SquadronLike::StartSquadron); }

class MissionLike : public Component {
  ENG_COMPONENT(MissionLike, Component)
  static inline bool recordReady = false;
  std::int64_t f = -1, playerAt = -1, pollAt = -1;
  std::vector<double> checks;
  Ref<SceneObject> squadron;
  void start() override {
    startTask([](MissionLike* self) -> Task {
      co_await Until{[] { return recordReady; }};
      self->f = Time::frameCount();
      co_await NextFrame{};
      self->playerAt = Time::frameCount();
      co_await NextFrame{};
      if (self->squadron) sendMessage(*self->squadron, "StartSquadron", {}, Receiver::Required);
      co_await NextFrame{};
      self->pollAt = Time::frameCount();
      const double pollStart = Time::time();
      co_await Seconds{5};
      for (int i = 0; i < 3; ++i) {
        co_await Seconds{2.1};
        self->checks.push_back(Time::time() - pollStart);
      }
    }(this));
  }
};
ENG_REFLECT(MissionLike) {}

TEST(SceneOrdering, OneFrameStepsAndTimedPolls) {
  TestEngine e;
  MissionLike::recordReady = false;
  auto* m = SceneObject::create("Mission")->addComponent<MissionLike>();
  SceneObject* sq = SceneObject::create("Squadron");
  auto* s = sq->addComponent<SquadronLike>();
  m->squadron = sq;
  e.stepFrames(5);
  MissionLike::recordReady = true;  // becomes true before frame 6
  e.stepFrames(400);
  EXPECT_EQ(m->f, 6);
  EXPECT_EQ(m->playerAt, 7);
  EXPECT_EQ(s->startedSquadron, 8);
  EXPECT_EQ(m->pollAt, 9);
  ASSERT_EQ(m->checks.size(), 3u);
  EXPECT_NEAR(m->checks[0], 7.1, 1.0 / 30.0 + 1e-6);
  EXPECT_NEAR(m->checks[1], 9.2, 2.0 / 30.0 + 1e-6);
}

}  // namespace
