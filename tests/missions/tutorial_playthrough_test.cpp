// A new career played through the tutorial by input only: the real scenes from the start-up to
// the menu, the nation choice, the introduction, five missions and the base visits between
// them. A scripted pointer clicks the real buttons, found by their paths in the scene tree; a
// small test pilot flies the player's plane with the keyboard actions (the fly keys, boost, aim,
// fire, bombs and next plane) at the mission's objectives. Every value the tutorial step takes
// is recorded frame by frame, printed as one line per mode and compared with the lesson plan.
// When a button or a flight fails, the scene tree is written to the temporary folder
// ("tutorial_missing.txt", "tutorial_flight.txt") to show what was on the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/app/scene_dump.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/input/keys.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "missions/tutorial.hpp"
#include "screens/fade.hpp"
#include "ui/mui_input.hpp"

namespace {

class TutorialPlaythrough : public ::testing::Test {
 protected:
  TutorialPlaythrough() : e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}) {}

  void SetUp() override {
    Tutorial::resetStatics();
    ASSERT_NO_FATAL_FAILURE(weakenEnemyScout());
    // The step is recorded every frame: the new career's first, then each value it changes to.
    e.world().hooks().taskPhase.push_back([this] { note(); });
  }

  // The enemy scout of the lessons flies slowly and falls to a hit or two, so that the simple
  // test pilot below can win the first missions; everything else is the real content.
  void weakenEnemyScout() {
    const std::filesystem::path file = std::filesystem::path(AERODROME_CONTENT_DIR) / "Planes/Cf__Fokker_EI.tpl.json";
    std::ifstream in(file, std::ios::binary);
    nlohmann::json tpl = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(tpl.is_discarded()) << file;
    int changed = 0;
    const std::function<void(nlohmann::json&)> walk = [&](nlohmann::json& j) {
      if (j.is_object()) {
        for (auto& [name, v] : j.items()) {
          if (name == "maxSpeed_kmh") v = 80, ++changed;
          if (name == "maxSpeed") v = 25, ++changed;
          if (name == "climbing_ms") v = 1.0, ++changed;
          if (name == "turnSpeed") v = 2, ++changed;
          if (name == "maxHP") v = 10, ++changed;
          walk(v);
        }
      } else if (j.is_array()) {
        for (auto& v : j) walk(v);
      }
    };
    walk(tpl);
    ASSERT_GE(changed, 5) << "the scout's flight and hull fields moved";
    e.resources().registerMemory("Planes/Cf__Fokker_EI.tpl.json", tpl.dump());
  }

  // Appends the step when it differs from the last recorded value.
  void note() {
    if (course.empty() || course.back() != Tutorial::step) course.push_back(Tutorial::step);
  }
  [[nodiscard]] std::string courseText() const {
    std::string s;
    for (int v : course) s += (s.empty() ? "" : " ") + std::to_string(v);
    return s;
  }

  eng::ScriptedInputSource& input() { return eng::input::scripted(); }
  [[nodiscard]] std::string scene() { return e.world().sceneName(); }

  bool until(const std::function<bool()>& pred, double seconds) {
    return e.stepUntil(pred, static_cast<int>(seconds * 30) + 1);
  }
  bool sceneIs(const std::string& name, double seconds = 30) {
    return until([&] { return scene() == name; }, seconds);
  }
  // The object at `path` when it is shown.
  eng::SceneObject* shown(const std::string& path) {
    eng::SceneObject* o = e.world().find(path);
    return o && o->activeInHierarchy() ? o : nullptr;
  }
  // The screen pixel the interface camera shows the object at.
  eng::Vec2 pixelOf(const eng::SceneObject& o) {
    const eng::Camera* cam = MUI_Input::pCamera.get();
    if (!cam) return {};
    const eng::Vec3 p = cam->worldToScreenPoint(o.transform().position());
    return {p.x, p.y};
  }
  // The first shown button under `parent` (one level of tags down) whose label reads `label`.
  eng::SceneObject* shownChildWithLabel(const std::string& parent, const std::string& label) {
    eng::SceneObject* root = shown(parent);
    if (!root) return nullptr;
    for (eng::Transform* tag : root->transform().children())
      for (eng::Transform* button : tag->children()) {
        eng::Transform* l = button->find("Label");
        const auto* text = l ? l->object().getComponent<eng::TextMesh>() : nullptr;
        if (text && text->text() == label && button->object().activeInHierarchy()) return &button->object();
      }
    return nullptr;
  }
  // Waits until the button is shown and no fade runs, then presses and lifts the pointer on it.
  bool click(const std::string& path, double seconds = 20) {
    return click([&] { return shown(path); }, path, seconds);
  }
  bool click(const std::function<eng::SceneObject*()>& button, const std::string& what, double seconds = 20) {
    if (!until([&] { return button() != nullptr && !Fade::IsFadingIn() && !Fade::IsFadingOut(); }, seconds)) {
      ADD_FAILURE() << "no button " << what << " in scene " << scene();
      dump("missing");
      return false;
    }
    const eng::Vec2 at = pixelOf(*button());
    input().mouseMove(at);
    e.step();
    input().mouseButton(0, true, at);
    e.stepFrames(2);
    input().mouseButton(0, false, at);
    e.stepFrames(10);
    return true;
  }
  // Holds or lifts a key; the state is kept so that a held key is not pressed twice.
  void key(eng::Key k, bool down) {
    bool& held = keys[static_cast<int>(k)];
    if (held == down) return;
    held = down;
    if (down)
      input().keyDown(k);
    else
      input().keyUp(k);
  }
  void releaseKeys() {
    for (auto& [k, held] : keys)
      if (held) key(static_cast<eng::Key>(k), false);
  }
  void tap(eng::Key k) {
    key(k, false);
    key(k, true);
    e.step();
    key(k, false);
  }
  // The test pilot: takes the stick with the boost, turns away for the first lesson, then steers
  // with the fly keys at the nearest enemy objective, planes before ground targets. Planes and
  // ground targets without bombs are shot at from close ahead with the aim assist (the aim
  // command pressed again every 4 s); with bombs aboard it comes in level at 150 m, selects the
  // bombs and drops them where they will fall onto the target. At `nextPlaneAt` seconds it
  // presses the next-plane key once. When the primary objectives are done it flies home. The
  // flight ends when the success window shows; false when it does not within `seconds` or the
  // mission is lost.
  bool fly(double seconds, double nextPlaneAt = -1) {
    tap(eng::Key::LeftShift);
    const std::int64_t start = e.frame();
    bool won = false;
    eng::Vec3 last{};
    bool runIn = true;
    eng::Ref<Hull> locked;
    while (e.frame() - start < static_cast<std::int64_t>(seconds * 30)) {
      if (shown(kClaim)) {
        won = true;
        break;
      }
      if (shown("MUI_Camera/FailWindow")) break;
      // The primary objectives are done and enemies are left: the pilot flies home.
      if (shown(kFlyHome)) {
        releaseKeys();
        if (!click(kFlyHome)) break;
        continue;
      }
      const std::int64_t t = e.frame() - start;
      PlaneBody* plane = PlaneBody::flownPlane.get();
      Hull* my = plane ? plane->object().getComponent<Hull>() : nullptr;
      // A target is kept until it is down, so that a bombing run is not broken off for another.
      if (!locked || !locked->IsAlive() || !locked->isObjective) locked = my ? nearestObjective(*my) : nullptr;
      Hull* target = locked.get();
      const bool air = target && target->hullType == eHull::plane;
      const BombBay* bay = PlaneSteering::bombBay.get();
      const bool bombing = !air && target && bay && bay->bombs > 0;
      float right = 0, up = 0, ahead = 0, dist = 0, height = 0;
      bool drop = false, wantBombs = false, belowGlide = false;
      if (plane && target) {
        const eng::Transform& tr = plane->transform();
        const eng::Vec3 pos = tr.position();
        height = plane->GetH();
        // Runs away from a target bend toward the middle of the mission area near its edge.
        const bool nearEdge = std::sqrt(pos.x * pos.x + pos.z * pos.z) > 1800;
        const float homeRight = nearEdge ? eng::Vec3::dot(eng::Vec3{-pos.x, 0, -pos.z}, tr.right()) : 0;
        eng::Vec3 d = target->transform().position() - pos;
        dist = d.length();
        if (bombing) {
          // Where a bomb let go now lands: it keeps the plane's speed while it falls at the
          // game's bomb fall rate.
          const eng::Vec3 v = (pos - last) * 30.0f;
          const float fall = std::sqrt(2.0f * std::max(height, 1.0f) / kBombFall);
          const eng::Vec3 impact{pos.x + v.x * fall, pos.y, pos.z + v.z * fall};
          const eng::Vec3 miss = target->transform().position() - impact;
          drop = std::sqrt(miss.x * miss.x + miss.z * miss.z) < 50;
          // Level runs at 150 m: from 700 m away the plane turns at the target and holds
          // that line over it, then flies on straight to turn back for the next run.
          d.y = 0;
          const float flat = d.length();
          d = flat > 0 ? d * (1.0f / flat) : d;
          if (flat > 700) runIn = true;
          if (flat < 300 && eng::Vec3::dot(d, tr.forward()) < 0) runIn = false;
          up = (150 - height) / 300;
          right = runIn ? eng::Vec3::dot(d, tr.right()) : homeRight;
          ahead = runIn ? eng::Vec3::dot(d, tr.forward()) : 1;
          // Once selected the bombs stay selected: the sight holds the plane level.
          wantBombs = PlaneSteering::IsBombMode() || (runIn && flat < 700 && ahead > 0.9f && height < 200);
        } else if (dist > 0) {
          right = eng::Vec3::dot(d, tr.right()) / dist;
          up = eng::Vec3::dot(d, tr.up()) / dist;
          ahead = eng::Vec3::dot(d, tr.forward()) / dist;
          if (!air) {
            // Strafing runs: a plane that passed over its ground target or came too close to
            // turn onto it flies on and climbs to 350 m, and turns back 1000 m away, so that
            // the run comes down at the target steeply enough for the guns.
            const float flat = std::sqrt(d.x * d.x + d.z * d.z);
            if (flat > 1000 || (nearEdge && flat > 500)) runIn = true;
            if ((flat < 250 && ahead < 0.9f) || dist < 150) runIn = false;
            // Coming in, the plane keeps above a line rising from the target, so that it does
            // not sink to the ground before the guns reach.
            belowGlide = runIn && height < std::max(kFloor, 0.35f * flat) - 10;
            if (belowGlide) up = 0.2f;
            if (!runIn) {
              right = homeRight;
              up = (350 - height) / 300;
              ahead = 1;
            }
          }
        }
        last = pos;
      }
      const bool turning = t > 30 && t < 150;
      key(eng::Key::D, turning || right > 0.05f || (ahead < 0 && right >= 0));
      key(eng::Key::A, !turning && (right < -0.05f || (ahead < 0 && right < 0)));
      key(kPitchUp, !turning && (height < kFloor || (up > 0.05f && height < 1500)));
      key(kPitchDown, !turning && height >= kFloor && up < -0.05f);
      const bool bombMode = PlaneSteering::IsBombMode();
      key(eng::Key::B, (bombing && wantBombs) != bombMode && t % 30 == 0);
      key(eng::Key::Space, bombing ? bombMode && drop && t % 2 == 0 : runIn && ahead > 0.95f && dist < 650);
      key(eng::Key::N, nextPlaneAt >= 0 && t >= static_cast<std::int64_t>(nextPlaneAt * 30) &&
                           t < static_cast<std::int64_t>(nextPlaneAt * 30) + 2);
      // The aim assist flies at its target; at a ground target it is let go low down, before
      // it flies the plane into the ground.
      const bool assist = air || (!bombing && runIn && !belowGlide && height > 100 && dist > 150);
      key(eng::Key::LeftControl, assist && t > 150 && (t % 120) < 116);
      e.step();
    }
    releaseKeys();
    e.step();
    if (!won) dump("flight");
    return won;
  }
  // The nearest living enemy objective, planes first.
  static Hull* nearestObjective(const Hull& my) {
    Hull* best = nullptr;
    float bestDist = 0;
    for (int i = 0; i < HullManager::num; ++i) {
      Hull* h = HullManager::data[static_cast<std::size_t>(i)].get();
      if (!h || !h->isObjective || !h->IsAlive() || h->party != eParty::enemy) continue;
      const float d = (h->transform().position() - my.transform().position()).length() +
                      (h->hullType == eHull::plane ? 0.0f : 1e6f);
      if (!best || d < bestDist) best = h, bestDist = d;
    }
    return best;
  }
  static constexpr const char* kFlyHome = "MUI_Camera/QuestionWindow/EndButton";
  static constexpr const char* kOK = "MUI_Camera/MessageBox/OK";
  static constexpr const char* kClaim = "MUI_Camera/SuccessWindow/ClaimButton";
  void startCareer(const std::string& modeButton);
  void firstThreeMissions();
  void flyAndClaim(const std::string& which, double seconds, double nextPlaneAt = -1);
  void flyGeneratedMission(const std::string& which, const std::string& kind);
  static constexpr int kAttempts = 3;
  // Opens the briefing, first choosing the kind of mission when one is named, and starts.
  void startMission(const std::string& kind = {});
  void upgradePlane();

  static constexpr float kBombFall = 200;
  // The pilot never dives below this height.
  static constexpr float kFloor = 70;
  static constexpr eng::Key kPitchUp = eng::Key::W;
  static constexpr eng::Key kPitchDown = eng::Key::S;
  void dump(const std::string& name) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / ("tutorial_" + name + ".txt");
    (void)eng::writeSceneTree(e.world(), file);
    std::printf("tree dumped to %s\n", file.string().c_str());
  }

  eng::TestEngine e;
  std::vector<int> course;
  std::map<int, bool> keys;
};

// The steps a course takes, with the lessons' steps back (losing the aim at 4 or 6, leaving
// the bomb sight at 22) taken out: each such step back and the return to where it left.
std::vector<int> withoutStepsBack(const std::vector<int>& course) {
  std::vector<int> out;
  for (std::size_t i = 0; i < course.size(); ++i) {
    const int prev = out.empty() ? -1 : out.back();
    const bool back = (prev == 4 || prev == 6 || prev == 22) && course[i] == prev - 1;
    if (!back) {
      out.push_back(course[i]);
      continue;
    }
    if (i + 1 < course.size() && course[i + 1] == prev) ++i;
  }
  return out;
}

TEST(TutorialCourse, StepsBackAreTakenOut) {
  EXPECT_EQ(withoutStepsBack({2, 3, 4, 3, 4, 5, 6, 5, 6, 7}), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(withoutStepsBack({20, 21, 22, 21, 22, 21, 23}), (std::vector<int>{20, 21, 22, 23}));
  // Any other step back stays and so breaks the comparison with the expected course.
  EXPECT_EQ(withoutStepsBack({31, 30, 31}), (std::vector<int>{31, 30, 31}));
  EXPECT_EQ(withoutStepsBack({5, 4, 5}), (std::vector<int>{5, 4, 5}));
}

// The mission lessons of a new career, the same in both modes.
const std::vector<int> kFlightLessons[] = {{0, 1, 2, 3, 4, 5, 6, 7}, {19, 20, 21, 22, 23}, {39, 40, 42, 43, 44}};

std::vector<int> expectedCourse(const std::vector<std::vector<int>>& visits) {
  std::vector<int> out;
  for (std::size_t i = 0; i < visits.size(); ++i) {
    if (i < std::size(kFlightLessons)) out.insert(out.end(), kFlightLessons[i].begin(), kFlightLessons[i].end());
    out.insert(out.end(), visits[i].begin(), visits[i].end());
  }
  return out;
}

void TutorialPlaythrough::startCareer(const std::string& modeButton) {
  ASSERT_TRUE(e.loadSceneNow("Startup"));
  ASSERT_TRUE(sceneIs("menu"));
  ASSERT_TRUE(click("MUI_Camera/MENU/MainScreen/StartButton"));
  ASSERT_TRUE(click("MUI_Camera/MENU/SelectModeScreen/" + modeButton));
  ASSERT_TRUE(sceneIs("ChooseNation"));
  ASSERT_TRUE(click("MUI_Camera/MainScreen/EN"));
  ASSERT_TRUE(click("MUI_Camera/MainScreen/StartButton"));
  ASSERT_TRUE(click("MUI_Camera/ControlChoiceScreen/StickButton"));
  ASSERT_TRUE(sceneIs("Intro"));
  ASSERT_TRUE(click("MUI_Camera/StartButton", 40));
  ASSERT_TRUE(sceneIs("mission"));
}

void TutorialPlaythrough::flyAndClaim(const std::string& which, double seconds, double nextPlaneAt) {
  ASSERT_TRUE(fly(seconds, nextPlaneAt)) << which;
  ASSERT_TRUE(click(kClaim)) << which;
  ASSERT_TRUE(sceneIs("base")) << which;
}

void TutorialPlaythrough::flyGeneratedMission(const std::string& which, const std::string& kind) {
  // The generated missions send stronger enemies than the lessons; a lost one is flown again
  // from the base, as a player would, which leaves the step where it was.
  for (int attempt = 1; attempt <= kAttempts; ++attempt) {
    if (fly(1200)) {
      ASSERT_TRUE(click(kClaim)) << which;
      ASSERT_TRUE(sceneIs("base")) << which;
      return;
    }
    ASSERT_TRUE(click("MUI_Camera/FailWindow/MenuButton")) << which;
    ASSERT_TRUE(sceneIs("base")) << which;
    const int step = Tutorial::step;
    // The visit explains its step again before the next start.
    if (until([this] { return shown(kOK) != nullptr; }, 3)) {
      ASSERT_TRUE(click(kOK));
    }
    ASSERT_EQ(Tutorial::step, step) << "a lost mission moves the tutorial";
    ASSERT_NO_FATAL_FAILURE(startMission(kind));
  }
  FAIL() << which << " was lost " << kAttempts << " times";
}

void TutorialPlaythrough::startMission(const std::string& kind) {
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabBriefing"));
  // From the fourth mission on the briefing tab offers the kind of mission first.
  if (!kind.empty()) {
    ASSERT_TRUE(click("MUI_Camera/Briefing/ChooseWindow/" + kind));
  }
  ASSERT_TRUE(click("MUI_Camera/Briefing/BriefingWindow/Show/Start"));
  ASSERT_TRUE(sceneIs("mission"));
}

void TutorialPlaythrough::firstThreeMissions() {
  ASSERT_NO_FATAL_FAILURE(flyAndClaim("the first mission", 300));
  // The first visit: two boxes, then the briefing of the bombing lesson.
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(until([] { return Tutorial::step == 13; }, 5));
  ASSERT_NO_FATAL_FAILURE(startMission());
  ASSERT_NO_FATAL_FAILURE(flyAndClaim("the second mission", 900));
  // The second visit: the hangar, its two boxes, both planes set to fly.
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabHangar"));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/HangarView/PlaneState"));
  ASSERT_TRUE(until([] { return Tutorial::step == 34; }, 5));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/HangarView/Close"));
  ASSERT_NO_FATAL_FAILURE(startMission());
  // The third mission flies two planes: the pilot changes to the other one early on.
  ASSERT_NO_FATAL_FAILURE(flyAndClaim("the third mission", 1200, 10));
}

void TutorialPlaythrough::upgradePlane() {
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabHangar"));
  ASSERT_TRUE(click("MUI_Camera/HangarView/UpgradesPanel/Upgrade_0"));
  ASSERT_TRUE(click("MUI_Camera/UpgradeBuyWindow/Buy"));
  ASSERT_TRUE(until([] { return Tutorial::step == 66; }, 5));
  ASSERT_TRUE(click("MUI_Camera/UpgradeBuyWindow/Close"));
  ASSERT_TRUE(until([] { return Tutorial::step == 63; }, 5));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/HangarView/Close"));
}

TEST_F(TutorialPlaythrough, AdvancedMode) {
  ASSERT_NO_FATAL_FAILURE(startCareer("AdvancedButton"));
  ASSERT_NO_FATAL_FAILURE(firstThreeMissions());
  // The third visit: resources, structures and a commander skill.
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/ResourceCounters"));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/ResourcesWindow/Close"));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabStructures"));
  ASSERT_TRUE(click("MUI_Camera/StructuresWindow/Close"));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabPilots"));
  ASSERT_TRUE(click("MUI_Camera/PilotsWindow/CommanderSkills"));
  ASSERT_TRUE(click("MUI_Camera/CommanderSkillsWindow/Skill_0"));
  ASSERT_TRUE(click("MUI_Camera/CommanderSkillsWindow/SkillBuyWindow/Buy"));
  ASSERT_TRUE(until([] { return Tutorial::step == 64; }, 5));
  ASSERT_TRUE(click("MUI_Camera/CommanderSkillsWindow/SkillBuyWindow/Close"));
  ASSERT_TRUE(click("MUI_Camera/CommanderSkillsWindow/Back"));
  ASSERT_TRUE(until([] { return Tutorial::step == 62; }, 5));
  ASSERT_TRUE(click(kOK));
  ASSERT_NO_FATAL_FAILURE(startMission("Defense"));
  ASSERT_NO_FATAL_FAILURE(flyGeneratedMission("the fourth mission", "Defense"));
  // The fourth visit: a pilot trained, a plane upgraded.
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabPilots"));
  ASSERT_TRUE(click("MUI_Camera/PilotsWindow/Train"));
  ASSERT_TRUE(click("MUI_Camera/PilotsWindow/Scroll/Container/PilotTag(Clone)/Button"));
  ASSERT_TRUE(click("MUI_Camera/TrainingWindow/Train_0/Buy"));
  ASSERT_TRUE(until([] { return Tutorial::step == 65; }, 5));
  ASSERT_TRUE(click("MUI_Camera/TrainingWindow/Back"));
  ASSERT_TRUE(until([] { return Tutorial::step == 55; }, 5));
  ASSERT_TRUE(click(kOK));
  ASSERT_NO_FATAL_FAILURE(upgradePlane());
  ASSERT_NO_FATAL_FAILURE(startMission("Attack"));
  ASSERT_NO_FATAL_FAILURE(flyGeneratedMission("the fifth mission", "Attack"));
  // The last visit: a free plane from the shop and a new pilot.
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(until([] { return Tutorial::step == 57; }, 5));
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(click("MUI_Camera/MenuTabs/TabPilots"));
  ASSERT_TRUE(click("MUI_Camera/PilotsWindow/Recruit"));
  ASSERT_TRUE(click([&] { return shownChildWithLabel("MUI_Camera/PilotsWindow/Scroll/Container", "Recruit"); },
                    "a candidate's Recruit button"));
  // The last step says goodbye in a box and finishes the tutorial at once.
  ASSERT_TRUE(until([] { return Tutorial::step == 100; }, 5));
  ASSERT_TRUE(click(kOK));
  std::printf("Tutorial course advanced: %s\n", courseText().c_str());
  EXPECT_EQ(withoutStepsBack(course), expectedCourse({{10, 11, 12, 13},
                                                      {30, 31, 32, 33, 34},
                                                      {50, 51, 59, 52, 60, 53, 64, 62},
                                                      {54, 65, 55, 66, 63},
                                                      {56, 57, 58, 100}}));
  EXPECT_TRUE(Tutorial::IsFinished());
}

TEST_F(TutorialPlaythrough, BasicMode) {
  ASSERT_NO_FATAL_FAILURE(startCareer("BasicButton"));
  ASSERT_NO_FATAL_FAILURE(firstThreeMissions());
  // The third visit of basic mode goes straight to the upgrades.
  ASSERT_TRUE(click(kOK));
  ASSERT_NO_FATAL_FAILURE(upgradePlane());
  ASSERT_NO_FATAL_FAILURE(startMission("Defense"));
  ASSERT_NO_FATAL_FAILURE(flyGeneratedMission("the fourth mission", "Defense"));
  // The last visit: the free plane's box, then the goodbye, which finishes the tutorial.
  ASSERT_TRUE(click(kOK));
  ASSERT_TRUE(until([] { return Tutorial::step == 100; }, 5));
  ASSERT_TRUE(click(kOK));
  std::printf("Tutorial course basic: %s\n", courseText().c_str());
  EXPECT_EQ(withoutStepsBack(course),
            expectedCourse({{10, 11, 12, 13}, {30, 31, 32, 33, 34}, {50, 55, 66, 63}, {56, 58, 100}}));
  EXPECT_TRUE(Tutorial::IsFinished());
}

}  // namespace
