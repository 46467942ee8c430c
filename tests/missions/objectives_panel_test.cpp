// The in-flight objectives panel of the mission controller: one text line per open task with its
// icon beside it, the secondary objective (every enemy) below when icons remain for it, the
// more-objectives note when the tasks outnumber the icons, the secondary phase's panel, and the
// panel hidden for good once the flown plane is lost. The in-process tests build the panel as
// the mission scene has it (a text and three icons of the strip material); the scene tests fly
// the balloon mission in the game executable and read the panel from the dump and the picture.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/trl.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/world.hpp"
#include "flight/flight_fixture.hpp"
#include "flight/radar.hpp"
#include "flight/squadron.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/radio.hpp"
#include "missions/tutorial.hpp"
#include "tests/ui/widgets_run.hpp"
#include "world/bridge.hpp"

namespace {

void resetMission() {
  MissionGenerator::resetStatics();
  Mission::resetStatics();
  Bridge::resetStatics();
  Tutorial::resetStatics();
  Radio::messageListener = nullptr;
  Radio::missionOn = nullptr;
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  if (text.back() == '\n') out.emplace_back();
  return out;
}

// What one icon shows: hidden, or a strip cell in a colour.
struct Icon {
  bool shown = false;
  int cell = -1;
  eng::Color color{};
};

constexpr eng::Color kEnemy = Radar::c[2];
constexpr eng::Color kFriendObjective = Radar::c[5];
constexpr eng::Color kEnemyObjective = Radar::c[6];

}  // namespace

// Without flight controls in the world: their watch would end a mission without a plane.
class ObjectivesPanel : public FlightTest {
 protected:
  ObjectivesPanel() {
    resetMission();
    Trl::data = std::unordered_map<std::string, std::string>{{"tDestroy", "Destroy"},
                                                             {"tProtect", "Protect"},
                                                             {"tFighters", "fighters"},
                                                             {"tBombers", "bombers"},
                                                             {"tTanks", "tanks"},
                                                             {"tBaloons", "balloons"},
                                                             {"tTrain", "train"},
                                                             {"tSecondaryObjective", "Secondary objective"},
                                                             {"tDestroyAllEnemies", "All enemies: {0}"},
                                                             {"tMoreObjectivesOnList", "More on the list"}};
    Trl::initialized = true;
    Tutorial::SetStep(eTutorial::endTutorialBase);
    // Tests hold on to tasks while adding more: the list must not move them.
    MissionGenerator::tasks.reserve(32);
    eng::SceneObject* o = e.world().createObject("Mission");
    mission = o->addComponent<Mission>();
    eng::SceneObject* text = e.world().createObject("Text");
    mission->goalText = text->addComponent<eng::TextMesh>();
    const auto material = e.resources().load<eng::Material>("UI/Objectives/ObjectiveIcon");
    EXPECT_TRUE(material) << "the icons' strip material";
    for (int k = 0; k < 3; ++k) {
      eng::SceneObject* icon = e.world().createObject("Icon" + std::to_string(k));
      auto* r = icon->addComponent<eng::MeshRenderer>();
      r->setSharedMaterial(material);
      r->setEnabled(false);
      mission->goalSymbol.emplace_back(r);
    }
    // The controller's start-up waits for a location that never comes; the panel is started
    // by the tests themselves.
    e.step();
  }
  ~ObjectivesPanel() override { resetMission(); }

  // A task counting through its own squadron (never started): `left` units still to come.
  Task& addTask(eTask side, eqType kind, int left) {
    eng::SceneObject* o = e.world().createObject("TaskSquadron");
    auto* s = o->addComponent<Squadron>();
    s->numInWave = left;
    s->waves = 1;
    Task t{.type = side, .eType = kind, .num = left};
    t.squadron = s;
    MissionGenerator::tasks.push_back(t);
    return MissionGenerator::tasks.back();
  }
  // The task's units all gone, and the poll has seen it.
  void finish(Task& t) {
    t.squadron.get()->waves = 0;
    mission->Evaluate();
  }

  void startPanel() { mission->startTask(mission->ShowObjectives()); }
  // From the panel's start to just after its first rebuild.
  void firstTick() { e.stepSeconds(Mission::kObjectivesPeriod + 0.05); }
  void nextTick() { e.stepSeconds(Mission::kObjectivesPeriod); }

  [[nodiscard]] std::vector<std::string> lines() const { return splitLines(mission->goalText.get()->text()); }
  [[nodiscard]] Icon icon(std::size_t k) const {
    eng::Renderer* r = mission->goalSymbol[k].get();
    if (!r->enabled()) return {};
    const auto m = r->material();
    return {true, static_cast<int>(std::lround(m->getTextureOffset("_MainTex").x / 0.25f)), m->getColor("_Color")};
  }
  void expectIcon(std::size_t k, int cell, eng::Color color, const std::string& what) const {
    const Icon i = icon(k);
    EXPECT_TRUE(i.shown) << what << ": icon " << k;
    EXPECT_EQ(i.cell, cell) << what << ": icon " << k;
    // The table's colour, whole: the table keeps a target icon's health in its alpha.
    EXPECT_EQ(i.color, (eng::Color{color.r, color.g, color.b, 1})) << what << ": icon " << k;
  }
  void expectHidden(std::size_t k, const std::string& what) const {
    EXPECT_FALSE(icon(k).shown) << what << ": icon " << k;
  }
  void expectAllHidden(const std::string& what) const {
    EXPECT_EQ(mission->goalText.get()->text(), "") << what;
    for (std::size_t k = 0; k < mission->goalSymbol.size(); ++k) expectHidden(k, what);
  }

  Mission* mission = nullptr;
};

TEST_F(ObjectivesPanel, AFinishedTaskLeavesAtTheNextTickAndTheRestMoveUpWithTheirIcons) {
  Task& fighters = addTask(eTask::destroyEnemy, eqType::fighter, 2);  // symbol 0
  addTask(eTask::destroyEnemy, eqType::hBomber, 3);                   // symbol 1
  addTask(eTask::protectFriend, eqType::tank, 4);                     // symbol 2
  startPanel();
  e.stepSeconds(Mission::kObjectivesPeriod - 0.05);
  expectAllHidden("nothing before the first rebuild");
  e.stepSeconds(0.1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"     Destroy fighters 0/2", "     Destroy bombers 0/3",
                                               "     Protect tanks 4/4", ""}));
  expectIcon(0, 0, kEnemyObjective, "three lines");
  expectIcon(1, 1, kEnemyObjective, "three lines");
  expectIcon(2, 2, kFriendObjective, "three lines");

  finish(fighters);
  ASSERT_EQ(fighters.result, eTaskResult::completed);
  e.stepSeconds(0.5);
  EXPECT_EQ(lines().front(), "     Destroy fighters 0/2") << "the panel changes at its own tick only";
  e.stepSeconds(Mission::kObjectivesPeriod - 0.5);
  EXPECT_EQ(lines(), (std::vector<std::string>{"     Destroy bombers 0/3", "     Protect tanks 4/4", ""}));
  expectIcon(0, 1, kEnemyObjective, "moved up");
  expectIcon(1, 2, kFriendObjective, "moved up");
  expectHidden(2, "two lines leave no room for the secondary objective");
}

TEST_F(ObjectivesPanel, LinesAgainstThreeIcons) {
  struct Case {
    const char* what;
    std::vector<std::pair<eTask, eqType>> open;  // tasks with a line, 3 units left each
    std::vector<std::string> lines;
    std::vector<Icon> icons;
  };
  const Icon none{};
  // Open destroy tasks leave 3 units each; two enemies outside the objectives add to them.
  const Case cases[] = {
      {"four lines: two with the note, no secondary objective",
       {{eTask::destroyEnemy, eqType::fighter},
        {eTask::protectFriend, eqType::hBomber},
        {eTask::destroyEnemy, eqType::tank},
        {eTask::destroyEnemy, eqType::baloon}},
       {"     Destroy fighters 0/3", "     Protect bombers 3/3", "More on the list"},
       {{true, 0, kEnemyObjective}, {true, 1, kFriendObjective}, none}},
      {"three lines fill the icons without the note",
       {{eTask::destroyEnemy, eqType::fighter},
        {eTask::destroyEnemy, eqType::hBomber},
        {eTask::destroyEnemy, eqType::tank}},
       {"     Destroy fighters 0/3", "     Destroy bombers 0/3", "     Destroy tanks 0/3", ""},
       {{true, 0, kEnemyObjective}, {true, 1, kEnemyObjective}, {true, 2, kEnemyObjective}}},
      {"one line: the secondary heading without an icon, the enemies left with the enemy's",
       {{eTask::destroyEnemy, eqType::baloon}},
       {"     Destroy balloons 0/3", "Secondary objective", "     All enemies: 5"},
       {{true, 2, kEnemyObjective}, none, {true, 0, kEnemy}}},
      {"no line: the secondary objective moves to the top",
       {},
       {"Secondary objective", "     All enemies: 2"},
       {none, {true, 0, kEnemy}, none}},
  };
  for (int k = 0; k < 2; ++k) addHull(eParty::enemy, eHull::vehicle);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MissionGenerator::tasks.clear();
    // Tasks without a line come first and must not take a line or an icon: one done, one to
    // leave alone.
    finish(addTask(eTask::destroyEnemy, eqType::train, 1));
    addTask(eTask::ignoreEnemy, eqType::tank, 7);
    for (const auto& [side, kind] : c.open) addTask(side, kind, 3);
    startPanel();
    firstTick();
    EXPECT_EQ(lines(), c.lines);
    for (std::size_t k = 0; k < c.icons.size(); ++k) {
      if (c.icons[k].shown)
        expectIcon(k, c.icons[k].cell, c.icons[k].color, c.what);
      else
        expectHidden(k, c.what);
    }
    mission->stopObjectives = true;
    nextTick();
  }
}

TEST_F(ObjectivesPanel, EnemiesLeftAreTheDestroyTasksUnitsAndTheEnemiesOutsideTheObjectives) {
  addTask(eTask::destroyEnemy, eqType::baloon, 3);
  addTask(eTask::protectFriend, eqType::tank, 6);  // friends do not count
  for (int k = 0; k < 2; ++k) addHull(eParty::enemy, eHull::vehicle);
  addHull(eParty::enemy, eHull::baloon).isObjective = true;  // counted by its task already
  addHull(eParty::friend_, eHull::vehicle);
  addHull(eParty::none, eHull::building);
  // The panel's two objective lines leave no room on three icons; with four there is.
  eng::SceneObject* extra = e.world().createObject("Icon3");
  auto* r = extra->addComponent<eng::MeshRenderer>();
  r->setSharedMaterial(mission->goalSymbol[0].get()->sharedMaterial());
  mission->goalSymbol.emplace_back(r);
  startPanel();
  firstTick();
  EXPECT_EQ(lines(), (std::vector<std::string>{"     Destroy balloons 0/3", "     Protect tanks 6/6",
                                               "Secondary objective", "     All enemies: 5"}));
  expectHidden(2, "the heading");
  expectIcon(3, 0, kEnemy, "the enemies left");
}

TEST_F(ObjectivesPanel, HiddenForGoodAfterTheFlownPlaneIsLost) {
  Task& fighters = addTask(eTask::destroyEnemy, eqType::fighter, 2);
  startPanel();
  firstTick();
  ASSERT_EQ(lines().front(), "     Destroy fighters 0/2");
  ASSERT_TRUE(icon(0).shown);

  Mission::PrepareGameOver();
  expectAllHidden("at once");
  // The tasks go on changing; the panel has stopped.
  finish(fighters);
  addTask(eTask::destroyEnemy, eqType::tank, 1);
  for (int tick = 0; tick < 4; ++tick) {
    nextTick();
    expectAllHidden("tick " + std::to_string(tick));
  }
}

TEST_F(ObjectivesPanel, StopsWithTheObjectivesAndDimsAtNight) {
  MissionGenerator::nightMission = true;
  addTask(eTask::destroyEnemy, eqType::fighter, 2);
  mission->stopObjectives = true;  // a start clears what an earlier phase left
  startPanel();
  EXPECT_FALSE(mission->stopObjectives);
  EXPECT_EQ(mission->goalText.get()->color(), (eng::Color{1, 1, 1, 0.5f}));
  firstTick();
  ASSERT_EQ(lines().size(), 3u);

  // The primary objectives done: hidden at once, and the next tick does not bring it back.
  mission->stopObjectives = true;
  mission->HideObjectives();
  nextTick();
  expectAllHidden("after stopObjectives");
}

TEST_F(ObjectivesPanel, SecondaryPhaseShowsTheEnemiesLeftUntilTheMissionEnds) {
  addTask(eTask::destroyEnemy, eqType::fighter, 2);
  addHull(eParty::enemy, eHull::plane).isObjective = true;
  addHull(eParty::enemy, eHull::vehicle);
  Hull& destroyed = addHull(eParty::enemy, eHull::vehicle);
  addHull(eParty::friend_, eHull::plane);
  e.step();          // the hulls' first frame gives them full hit points
  destroyed.HP = 0;  // no longer an enemy left
  // The player goes on after the primary objectives; the secondary fighters' squadron here
  // brings no planes of its own.
  e.resources().registerMemory(
      "PLANES/SecondaryObjectiveSquadron.tpl.json",
      R"({"objects":[{"id":1,"name":"Secondary","active":false,"components":[{"type":"Squadron"}]}]})");
  mission->stopObjectives = true;
  mission->ContinueMission();
  EXPECT_FALSE(mission->stopObjectives);
  firstTick();
  EXPECT_EQ(lines(), (std::vector<std::string>{"Secondary objective", "     All enemies: 2"}));
  expectHidden(0, "secondary");
  expectIcon(1, 0, kEnemy, "secondary");
  expectHidden(2, "secondary");

  mission->EndMission();
  expectAllHidden("the success window replaces the panel");
  nextTick();
  expectAllHidden("and it stays away");
}

TEST_F(ObjectivesPanel, APanelWithoutItsTextOrWithARemovedIconStillRuns) {
  addTask(eTask::destroyEnemy, eqType::fighter, 1);
  addTask(eTask::destroyEnemy, eqType::hBomber, 1);
  eng::destroy(&mission->goalSymbol[0].get()->object());
  mission->goalSymbol.emplace_back();  // an empty slot in the list
  e.step();
  startPanel();
  firstTick();
  expectIcon(1, 1, kEnemyObjective, "line 1 keeps its own icon");
  expectHidden(2, "the secondary heading");
  // Four icons in the list: room for the secondary objective, whose icon slot is empty.
  EXPECT_EQ(lines(), (std::vector<std::string>{"     Destroy fighters 0/1", "     Destroy bombers 0/1",
                                               "Secondary objective", "     All enemies: 2"}));

  eng::destroy(&mission->goalText.get()->object());
  e.step();
  nextTick();
  expectIcon(1, 1, kEnemyObjective, "without a text the icons still follow");
  Mission::PrepareGameOver();
  EXPECT_FALSE(icon(1).shown);
}

// ---- the mission scene, flown by the game executable ----

namespace {

namespace fs = std::filesystem;

// The dump writes line breaks inside a text as "\n".
std::string unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char c = s[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    } else {
      out += s[i];
    }
  }
  return out;
}

struct Flight {
  std::vector<widgetsrun::DumpLine> tree;
  eng::Texture2D shot{1, 1};
  std::string log;
};

// Flies the balloon mission with a script for `frames` frames, offscreen, and reads the last
// frame's dump and picture.
bool fly(const std::string& script, int frames, Flight& run, const std::string& args = "",
         const std::string& tag = "") {
  const fs::path bin = AERODROME_BINARY_DIR;
  const fs::path out = bin / "artifacts" / ("objectives_" + script + tag);
  fs::create_directories(out.parent_path());
  fs::remove(out.string() + ".png");
  fs::remove(out.string() + ".tree");
  const std::string fixtures = std::string(AERODROME_FIXTURES_DIR) + "/missions/";
  const std::string cmd = std::string(AERODROME_GL_RUN_ENV) + " AERODROME_DATA_DIR='" +
                          (bin / ("test_data_objectives_" + script + tag)).string() +
                          "' ALSOFT_DRIVERS=null SDL_AUDIODRIVER=dummy timeout 180 '" + (bin / "aerodrome").string() +
                          "' --offscreen --fixed-step " + args + " --mission-record '" + fixtures +
                          "balloon.mission.json' --script '" + fixtures + script + ".script' --frames " +
                          std::to_string(frames) + " --screenshot '" + out.string() + ".png' --screenshot-frame " +
                          std::to_string(frames - 1) + " --dump-tree '" + out.string() + ".tree' > '" + out.string() +
                          ".log' 2>&1";
  const int rc = std::system(cmd.c_str());
  run.log = widgetsrun::readText(out.string() + ".log");
  run.tree = widgetsrun::parseDump(widgetsrun::readText(out.string() + ".tree"));
  const std::string png = widgetsrun::readText(out.string() + ".png");
  const bool loaded = run.shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()));
  return rc == 0 && loaded;
}

// The pixels of a 19 px square around the interface point (x, y) of the interface camera
// (orthographic size 5, the picture 16:9), that look like the tint: red, green and blue each
// within 0.15 of it.
int tinted(const eng::Texture2D& shot, float x, float y, eng::Color tint) {
  const float unitsToPx = static_cast<float>(shot.height()) / 10.0f;
  const int cx = static_cast<int>(static_cast<float>(shot.width()) / 2 + x * unitsToPx);
  const int cy = static_cast<int>(static_cast<float>(shot.height()) / 2 + y * unitsToPx);
  int n = 0;
  for (int py = cy - 9; py <= cy + 9; ++py)
    for (int px = cx - 9; px <= cx + 9; ++px) {
      const eng::Color p = shot.getPixel(px, py);
      if (std::abs(p.r - tint.r) < 0.15f && std::abs(p.g - tint.g) < 0.15f && std::abs(p.b - tint.b) < 0.15f) ++n;
    }
  return n;
}

}  // namespace

// Six seconds into the balloon mission (before the balloon comes within range): the balloon's
// line with the enemy-objective bull's eye, the secondary heading, and every enemy left (the
// balloon) with the enemy's sight; the icons sit beside their lines, left of the text, and the
// panel keeps to the left edge of a wide and of a 4:3 screen.
TEST(ObjectivesPanelScene, TheBalloonMissionShowsItsObjectiveAndTheSecondaryObjective) {
  struct Screen {
    int width, height;
    float halfWidth;  // interface units from the centre to the side edge
  };
  for (const Screen sc : {Screen{1280, 720, 8.889f}, Screen{1024, 768, 6.667f}}) {
    const std::string size = std::to_string(sc.width) + "x" + std::to_string(sc.height);
    SCOPED_TRACE(size);
    Flight run;
    ASSERT_TRUE(fly("win", 200, run, "--width " + std::to_string(sc.width) + " --height " + std::to_string(sc.height),
                    "_" + size))
        << run.log;
    const auto* text = widgetsrun::findPath(run.tree, "MUI_Camera/Objectives/Text");
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->active);
    EXPECT_EQ(unescape(text->text),
              "     Destroy balloons 0/1\nSecondary objective\n     Destroy every enemy (1 left)");
    std::vector<const widgetsrun::DumpLine*> icons;
    for (int k = 0; k < 3; ++k)
      icons.push_back(widgetsrun::findPath(run.tree, "MUI_Camera/Objectives/Icon" + std::to_string(k)));
    ASSERT_TRUE(icons[0] && icons[1] && icons[2]);
    const eng::Vec3 camera{0, -2000, 0};
    const float textX = text->position.x - camera.x;
    EXPECT_GT(textX, -sc.halfWidth + 0.1f) << "the text starts inside the screen";
    EXPECT_LT(textX, -sc.halfWidth + 0.6f) << "at its left edge";
    for (int k = 0; k < 3; ++k) {
      const eng::Vec3 at = icons[static_cast<std::size_t>(k)]->position - camera;
      EXPECT_GT(at.x, textX) << "icon " << k;
      EXPECT_LT(at.x, textX + 0.25f) << "icon " << k << " sits in the blanks before its line";
      EXPECT_NEAR(text->position.y - camera.y - at.y, 0.132f + 0.33f * static_cast<float>(k), 0.05f)
          << "icon " << k << " beside line " << k;
    }
    const auto atIcon = [&](int k, eng::Color tint) {
      const eng::Vec3 at = icons[static_cast<std::size_t>(k)]->position - camera;
      return tinted(run.shot, at.x, at.y, tint);
    };
    EXPECT_GT(atIcon(0, kEnemyObjective), 10) << "the balloon's icon in the enemy-objective orange";
    EXPECT_GT(atIcon(2, kEnemy), 10) << "every enemy's icon in the enemy red";
    EXPECT_EQ(atIcon(1, kEnemyObjective) + atIcon(1, kEnemy), 0) << "the heading has no icon";
  }
}

// The plane flies into the balloon: once it is lost the panel is empty and its icons are gone,
// to the end of the run.
TEST(ObjectivesPanelScene, ThePanelIsGoneAfterThePlaneIsLost) {
  Flight run;
  ASSERT_TRUE(fly("lose", 900, run)) << run.log;
  ASSERT_NE(run.log.find("Mission end: failure"), std::string::npos) << run.log;
  for (const char* path : {"MUI_Camera/Objectives/Text", "MUI_Camera/Objectives/Text/Shadow"}) {
    const auto* t = widgetsrun::findPath(run.tree, path);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->text, "") << path;
  }
  const eng::Vec3 camera{0, -2000, 0};
  for (int k = 0; k < 3; ++k) {
    const auto* i = widgetsrun::findPath(run.tree, "MUI_Camera/Objectives/Icon" + std::to_string(k));
    ASSERT_TRUE(i);
    const eng::Vec3 at = i->position - camera;
    EXPECT_EQ(tinted(run.shot, at.x, at.y, kEnemyObjective) + tinted(run.shot, at.x, at.y, kEnemy), 0) << "icon " << k;
  }
}
