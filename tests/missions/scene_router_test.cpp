// The scene routers over the built-in scenes: where BaseLoader sends the player after a flight
// (a failed first mission, a finished career mission, a community mission, the editor's test
// flight); the introduction's text, voice, first mission and start button, and the mission it
// starts; and the game executable asking for the nation choice and showing the introduction.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/message.hpp"
#include "flight/steering_fixture.hpp"
#include "missions/base_loader.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "ui/mui_click.hpp"
#include "ui/widgets_run.hpp"

namespace fs = std::filesystem;

namespace {

void resetRouting() {
  MissionGenerator::resetStatics();
  Mission::resetStatics();
  Tutorial::resetStatics();
  Radio::resetStatics();
  MUI_data::resetStatics();
}

// The engine over the built-in content with a new basic en career; no mission finished.
class SceneRouterTest : public SteeringTest {
 protected:
  SceneRouterTest() {
    resetRouting();
    Player::SetNation(eNation::en);
    Player::finishedMissions = 0;
    PlaneBody::missionOn = false;
  }
  ~SceneRouterTest() override { resetRouting(); }

  // The scene BaseLoader asked for, from its log line; empty when it asked for none.
  std::string requested() {
    constexpr std::string_view kLine = "BaseLoader: loading scene \"";
    for (const eng::LogLine& l : e.log().lines()) {
      const std::size_t at = l.text.find(kLine);
      if (at == std::string::npos) continue;
      const std::size_t from = at + kLine.size();
      return l.text.substr(from, l.text.find('"', from) - from);
    }
    return {};
  }

  // The object at a path, shown or hidden (the world's own search sees only shown ones).
  eng::SceneObject* object(const std::string& path) {
    const std::size_t slash = path.find('/');
    for (eng::SceneObject* r : e.world().roots()) {
      if (r->name() != path.substr(0, slash)) continue;
      if (slash == std::string::npos) return r;
      if (eng::Transform* t = r->transform().find(path.substr(slash + 1))) return &t->object();
    }
    return nullptr;
  }
  eng::TextMesh* introText() {
    eng::SceneObject* o = object("MUI_Camera/IntroText");
    return o ? o->getComponent<eng::TextMesh>() : nullptr;
  }
  eng::SceneObject* startButton() { return object("MUI_Camera/StartButton"); }
};

// ---------------------------------------------------------------- BaseLoader

TEST_F(SceneRouterTest, BaseLoaderRoutesByTheRecordAndTheCareer) {
  struct Case {
    const char* what;
    int finished;
    bool userMission;
    bool testFlight;
    const char* scene;
  };
  for (const Case c : {Case{"a failed first mission", 0, false, false, "chooseNation"},
                       Case{"a finished career mission", 1, false, false, "base"},
                       Case{"a community mission", 0, true, false, "communityMenu"},
                       Case{"a community mission of a seasoned career", 7, true, false, "communityMenu"},
                       Case{"the editor's test flight", 7, true, true, "editor"},
                       Case{"a test flight, first career", 0, true, true, "editor"}}) {
    SCOPED_TRACE(c.what);
    e.log().clear();
    Player::finishedMissions = c.finished;
    MissionGenerator::customMission = c.userMission ? std::make_shared<CustomMissionData>() : nullptr;
    MissionGenerator::customMissionIsTest = c.testFlight;
    ASSERT_TRUE(e.loadSceneNow("BaseLoader"));
    e.step();
    EXPECT_EQ(requested(), "") << "it waits one frame";
    e.step();
    EXPECT_EQ(requested(), c.scene);
    // A scene the content lacks yet is reported by the engine and nothing breaks; one it has is
    // loaded (names ignore case).
    if (e.resources().hasScene(c.scene)) {
      EXPECT_TRUE(textrules::equalsIgnoreCase(e.world().sceneName(), c.scene)) << e.world().sceneName();
    } else {
      EXPECT_TRUE(e.log().contains("Scene \"" + std::string(c.scene) + "\" could not be loaded: no such scene"));
      e.stepFrames(3);
      EXPECT_EQ(e.world().sceneName(), "BaseLoader") << "the router's scene stays";
    }
  }
}

TEST_F(SceneRouterTest, BaseLoaderLoadsTheSceneItPicksWhenItExists) {
  e.resources().registerMemory("Scenes/base.scene.json", R"({"objects": [{"id": 1, "name": "HomeBase"}]})");
  Player::finishedMissions = 3;
  ASSERT_TRUE(e.loadSceneNow("BaseLoader"));
  e.stepFrames(2);
  EXPECT_EQ(e.world().sceneName(), "base");
  EXPECT_NE(object("HomeBase"), nullptr);
}

// The mission's end windows lead to the router.
TEST_F(SceneRouterTest, TheMissionsEndButtonsLoadTheRouter) {
  ASSERT_TRUE(e.loadSceneNow("mission"));
  int found = 0;
  for (const char* path : {"MUI_Camera/FailWindow/MenuButton", "MUI_Camera/SuccessWindow/ClaimButton"}) {
    SCOPED_TRACE(path);
    eng::SceneObject* b = object(path);
    ASSERT_NE(b, nullptr);
    auto* load = b->getComponent<MUI_click_LoadScene_Fade>();
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->sceneName, "BaseLoader");
    ++found;
  }
  EXPECT_EQ(found, 2);
}

// ---------------------------------------------------------------- the introduction

TEST(SceneRouterIntro, EveryNationHasAnIntroductionAndOnlyRecordedVoicesSpeakIt) {
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(eNation::us), "Intro_EN");
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(eNation::en), "Intro_EN");
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(eNation::rus), "Intro_RUS");
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(eNation::ger), "Intro_GER");
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(eNation::jap), "Intro_GER");
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(eNation::num), "Intro_EN") << "no nation chosen yet";
  EXPECT_EQ(BaseLoaderFromMenu::IntroOf(static_cast<eNation>(-3)), "Intro_EN");
  for (const char* v : {"EN", "RU", "DE", "US", "JP"}) EXPECT_TRUE(BaseLoaderFromMenu::SpeaksIntro(v)) << v;
  for (const char* v : {"UK", "", "en", "FR"}) EXPECT_FALSE(BaseLoaderFromMenu::SpeaksIntro(v)) << v;
}

TEST_F(SceneRouterTest, TheIntroductionShowsTheTextSpeaksItAndThenOffersTheStart) {
  MUI_data::Set(eCheck::hardcoreMode, true);
  MUI_data::Set(eCheck::friendsOnRadar, false);
  ASSERT_EQ(Radio::GetRadioDir(), "EN");
  ASSERT_TRUE(e.loadSceneNow("Intro"));
  ASSERT_NE(introText(), nullptr);
  ASSERT_NE(startButton(), nullptr);
  EXPECT_FALSE(introText()->object().ownActive()) << "hidden when created";
  EXPECT_FALSE(startButton()->ownActive());

  e.step();
  EXPECT_TRUE(e.log().contains("StartFirst mission 1"));
  EXPECT_TRUE(introText()->object().ownActive());
  EXPECT_EQ(introText()->text(), Trl::Get("t_Intro_EN"));
  EXPECT_NE(introText()->text(), "t_Intro_EN") << "the text has a translation";
  EXPECT_EQ(object("MUI_Camera/IntroText/Shadow")->getComponent<eng::TextMesh>()->text(), introText()->text());
  EXPECT_FALSE(MUI_data::Get(eCheck::hardcoreMode));
  EXPECT_TRUE(MUI_data::Get(eCheck::friendsOnRadar));

  // The voice after 1.5 s, the first mission and the button 1.5 s later.
  ASSERT_TRUE(e.stepUntil([] { return static_cast<bool>(Radio::instance); }, 60));
  EXPECT_NEAR(eng::Time::time(), 1.5, 0.05);
  // The clip loads over a few frames; it is the spoken introduction.
  ASSERT_TRUE(e.stepUntil([] { return Radio::audios && Radio::audios->clip && Radio::audios->isPlaying(); }, 20));
  EXPECT_NE(Radio::audios->clip->name().find("Intro_EN"), std::string::npos) << Radio::audios->clip->name();
  ASSERT_TRUE(e.stepUntil([&] { return startButton()->ownActive(); }, 90));
  EXPECT_NEAR(eng::Time::time(), 3.0, 0.05);
  EXPECT_EQ(e.log().countContaining("InitFirstMission"), 1u);
  EXPECT_EQ(MissionGenerator::campaignID, 0);
  EXPECT_EQ(MissionGenerator::locationID, 3);
  EXPECT_TRUE(MissionGenerator::locationTemplate);
  EXPECT_TRUE(MissionGenerator::missionT.get() != nullptr);
  EXPECT_FALSE(e.log().contains("error: ")) << "an en career builds its first mission cleanly";
}

TEST_F(SceneRouterTest, AnotherVoiceFolderShowsTheTextSilentlyAndTheButtonAfterOneAndAHalfSeconds) {
  // An interface in Ukrainian with the national voices off: the radio would speak from "UK",
  // which has no introductions.
  MUI_data::Set(eCheck::useNationalVoices, false);
  MUI_data::Save();  // the scene loads the stored settings when it starts
  (void)Trl::Get("t_Intro_EN");
  Trl::current = "UK";
  ASSERT_EQ(Radio::GetRadioDir(), "UK");
  ASSERT_TRUE(e.loadSceneNow("Intro"));
  e.step();
  ASSERT_EQ(Radio::GetRadioDir(), "UK");
  EXPECT_TRUE(introText()->object().ownActive());
  EXPECT_FALSE(introText()->text().empty());
  ASSERT_TRUE(e.stepUntil([&] { return startButton()->ownActive(); }, 90));
  EXPECT_NEAR(eng::Time::time(), 1.5, 0.05);
  EXPECT_FALSE(Radio::instance) << "nothing heard";
  EXPECT_FALSE(e.log().contains("Intro/"));
  EXPECT_EQ(e.log().countContaining("InitFirstMission"), 1u);
}

TEST_F(SceneRouterTest, AFinishedMissionSkipsTheIntroductionForTheBase) {
  Player::finishedMissions = 1;
  ASSERT_TRUE(e.loadSceneNow("Intro"));
  const eng::Ref<eng::SceneObject> text = &introText()->object();
  const eng::Ref<eng::SceneObject> button = startButton();
  e.step();
  EXPECT_EQ(requested(), "base");
  EXPECT_FALSE(e.log().contains("StartFirst mission"));
  e.stepSeconds(4);
  EXPECT_EQ(e.log().countContaining("InitFirstMission"), 0u);
  // Without a base scene in the content the introduction stays, with nothing shown.
  if (!e.resources().hasScene("base")) {
    ASSERT_TRUE(text && button);
    EXPECT_FALSE(text->ownActive());
    EXPECT_FALSE(button->ownActive());
  }
}

TEST_F(SceneRouterTest, TheStartButtonFliesTheFirstTutorialMission) {
  ASSERT_TRUE(e.loadSceneNow("Intro"));
  ASSERT_TRUE(e.stepUntil([&] { return startButton()->ownActive(); }, 150));
  eng::sendMessage(*startButton(), "Click");
  e.step();
  EXPECT_EQ(e.world().sceneName(), "mission");
  ASSERT_TRUE(e.stepUntil([] { return PlaneSteering::GetPlane() != nullptr; }, 300)) << "the player takes a plane";
  EXPECT_TRUE(Mission::on);
  EXPECT_EQ(MissionGenerator::campaignID, 0) << "the tutorial campaign";
  EXPECT_NE(e.world().find("ReturnToMissionArea"), nullptr) << "the flight screen came with it";
}

// ---------------------------------------------------------------- the game executable

std::string readText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the game headless on `args` with a fresh data folder of its own; true on exit code 0.
bool runGame(const std::string& tag, const std::string& args, std::string& log) {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path out = bin / "artifacts" / ("router_" + tag + ".log");
  const fs::path data = bin / ("test_data_router_" + tag);
  fs::create_directories(out.parent_path());
  fs::remove_all(data);
  const std::string cmd = "AERODROME_DATA_DIR='" + data.string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 120 '" + (bin / "aerodrome").string() +
                          "' --headless " + args + " > '" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  log = readText(out);
  return rc == 0;
}

TEST(SceneRouterGame, AFreshCareerIsSentToTheNationChoice) {
  std::string log;
  ASSERT_TRUE(runGame("base_loader", "--scene BaseLoader --frames 10", log)) << log;
  EXPECT_NE(log.find("BaseLoader: loading scene \"chooseNation\""), std::string::npos) << log;
  // Loaded when the content has the nation choice, else reported as missing.
  const bool loaded = std::regex_search(log, std::regex(R"(Loading scene "[cC]hooseNation")"));
  const bool reported = log.find("Scene \"chooseNation\" could not be loaded") != std::string::npos;
  EXPECT_TRUE(loaded != reported) << log;
  EXPECT_NE(log.find("Stopped after 10 frames"), std::string::npos) << log;
}

TEST(SceneRouterGame, TheIntroductionShowsItsTextAndThenTheStartButton) {
  const fs::path dump = fs::path(AERODROME_BINARY_DIR) / "artifacts" / "router_intro.tree";
  fs::remove(dump);
  std::string log;
  ASSERT_TRUE(runGame("intro", "--fixed-step --scene Intro --frames 120 --dump-tree '" + dump.string() + "'", log))
      << log;
  EXPECT_NE(log.find("StartFirst mission 5"), std::string::npos) << "no nation chosen yet\n" << log;
  EXPECT_NE(log.find("InitFirstMission"), std::string::npos) << log;
  const auto tree = widgetsrun::parseDump(readText(dump));
  const auto* text = widgetsrun::findPath(tree, "MUI_Camera/IntroText");
  const auto* button = widgetsrun::findPath(tree, "MUI_Camera/StartButton");
  ASSERT_TRUE(text && button);
  EXPECT_TRUE(text->active);
  EXPECT_TRUE(button->active);
  EXPECT_EQ(text->text.rfind("War has come", 0), 0u) << "the English introduction: " << text->text;
}

}  // namespace
