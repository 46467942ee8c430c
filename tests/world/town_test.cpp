// Towns: the loader, the rectangle, the layout of the block grid and of the single-template
// kinds, friendly towns, empty template lists, and the frame schedule of a town's build from the
// loader's first frame to the merge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "editor/mission_editor.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/hull.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "missions/mission_template.hpp"
#include "world/forest_generator.hpp"
#include "world/house_generator.hpp"
#include "world/lightmap.hpp"
#include "world/merge_mesh.hpp"
#include "world/terrain_gen4.hpp"
#include "world/town_generator.hpp"
#include "world/town_loader.hpp"

namespace {

// A block: a house row of two markers, a target kept out of the merge, and three hulls of
// the three sides.
std::string blockJson(const std::string& name) {
  // The name goes to the root only, so an instance is called name + "(Clone)" and a test can tell
  // from that which template list a block came from. Everything below the root is the same in
  // every block.
  return R"({"objects": [
    {"id": 1, "name": ")" +
         name + R"("},
    {"id": 2, "name": "Row", "parent": 1, "components": [
      {"type": "MeshFilter"}, {"type": "MeshRenderer", "materials": ["Test/House"]},
      {"type": "HouseGen", "points": [{"ref": 3}, {"ref": 4}]}]},
    {"id": 3, "name": "P0", "parent": 2, "position": [0, 0, -40]},
    {"id": 4, "name": "P1", "parent": 2, "position": [0, 0, 40]},
    {"id": 5, "name": "Target", "parent": 1, "components": [
      {"type": "MeshFilter", "mesh": "builtin:box"}, {"type": "MeshRenderer", "materials": ["Test/Target"]},
      {"type": "NoMergeMesh"}]},
    {"id": 6, "name": "Shed", "parent": 1, "position": [20, 0, 0], "components": [
      {"type": "MeshFilter", "mesh": "builtin:box"}, {"type": "MeshRenderer", "materials": ["Test/Wall"]}]},
    {"id": 7, "name": "Enemy", "parent": 1, "components": [{"type": "Hull", "party": "enemy"}]},
    {"id": 8, "name": "Friend", "parent": 1, "components": [{"type": "Hull", "party": "friend"}]},
    {"id": 9, "name": "Neutral", "parent": 1, "components": [{"type": "Hull", "party": "none"}]}
  ]})";
}

// The templates live in memory, so these tests need no content files for their towns. The layout
// results live partly in static members, which outlast a test's engine and are therefore reset on
// both sides of each test.
class TownTest : public ::testing::Test {
 protected:
  eng::TestEngine e;

  void SetUp() override {
    // This comes before anything is registered or built, because a town rectangle or mission left
    // over from an earlier test would change what the generator does.
    resetStatics();
    for (const char* m : {"House", "Target", "Wall"})
      e.resources().registerMemory(std::string("Test/") + m + ".mat.json", R"({"shader": "World/Unlit"})");
    // Eight templates with the same content and different names. Only the name decides what a test
    // sees, so swapping two lists in the generator shows up at once.
    for (const char* b : {"Hi", "Lo", "Side", "Factory", "Storage", "Airfield", "HQ", "Mine"})
      e.resources().registerMemory(std::string("Town/") + b + ".tpl.json", blockJson(b));
    // One template per list leaves a single possible pick for each kind of cell, so expected block
    // names do not depend on random draws.
    registerTown("Town/Town", R"("templateHi": ["Town/Hi"], "templateLo": ["Town/Lo"], "templateSide": ["Town/Side"])");
    // The loader sits away from the location's root. With size (3, 3) and 300 m blocks the town
    // reaches 450 m to each side of (600, -900), which FrameSchedule checks.
    e.resources().registerMemory("Town/Location.tpl.json", R"({"objects": [
      {"id": 1, "name": "Location"},
      {"id": 2, "name": "TownLoader", "parent": 1, "position": [600, 0, -900], "rotation": [0, 0, 0],
       "components": [{"type": "TownLoader", "size": [3, 3], "template": "Town/Town"}]}]})");
  }
  void TearDown() override { resetStatics(); }

  // Mission::on is a plain flag that FrameSchedule switches on, so it is put back by hand next to
  // the classes' own resets.
  static void resetStatics() {
    MissionGenerator::resetStatics();
    TownGenerator::resetStatics();
    MissionEditor::resetStatics();
    Lightmap::resetStatics();
    Mission::on = false;
  }

  // A town template whose block lists are `lists` (JSON members); the structure lists are full.
  void registerTown(const std::string& path, const std::string& lists) {
    // `lists` is pasted as raw JSON members between two commas, so it must be non-empty and carry
    // no comma at either end. templateRefinery is an empty list here, and the test of empty lists
    // depends on that.
    e.resources().registerMemory(path + ".tpl.json", R"({"objects": [{"id": 1, "name": "Town", "components": [
      {"type": "MergeMesh"},
      {"type": "TownGenerator", )" + lists + R"(, "templateFactory": ["Town/Factory"],
       "templateStorage": ["Town/Storage"], "templateAirfield": ["Town/Airfield"], "templateHQ": ["Town/HQ"],
       "templateCoalMine": ["Town/Mine"], "templateRefinery": [], "templateFuelTank": ["Town/Factory"],
       "templateTownAA": ["Town/Factory"]}]}]})");
  }

  // Builds a mission with a single task and makes it the current one. Call it before town(), since
  // the objective kind decides what the town lays out. A second call points missionT at a new
  // mission and leaves the earlier objects in the world.
  void mission(eTask side, eqType kind) {
    eng::SceneObject* m = e.world().createObject("mission");
    auto* mt = m->addComponent<MissionTemplate>();
    eng::SceneObject* c = e.world().createObject("task");
    c->transform().setParent(&m->transform());
    auto* tt = c->addComponent<TaskTemplate>();
    tt->side = side;
    tt->eType = kind;
    // The task is already a child of the mission with its side and kind filled in when LoadTasks
    // runs, and missionT is set only afterwards.
    mt->LoadTasks();
    MissionGenerator::missionT = mt;
  }

  // A town placed at p as the loader places it, sized and laid out at once.
  TownGenerator& town(eng::Vec2 size, eng::Vec3 p = {1000, 20.3f, 2000}, const std::string& path = "Town/Town") {
    // No engine frame runs in this helper, so the result is the bare layout: blocks exist, but
    // their turning, house meshes and merge belong to later frames.
    const auto tpl = e.resources().load<eng::Template>(path);
    eng::SceneObject* o = e.world().instantiate(*tpl, &p);
    auto* g = o->getComponent<TownGenerator>();
    // The size has to be set before Generate, which lays out the grid from it. The position is
    // passed to instantiate for the same reason: the rectangle and the cells are measured from it.
    g->SetSize(size);
    g->Generate();
    return *g;
  }

  // parts has a slot for every cell of the grid, while only the first `placed` slots are filled.
  // The copy also lets a caller reach the blocks after the town itself has been given to destroy.
  std::vector<eng::SceneObject*> placed(const TownGenerator& g) {
    std::vector<eng::SceneObject*> out;
    for (int i = 0; i < g.placed; ++i) out.push_back(g.parts[static_cast<std::size_t>(i)].get());
    return out;
  }
  static float yawOf(const eng::SceneObject* o) { return o->transform().eulerAngles().y; }
  // True once the block's forward no longer runs along +z (it was created unturned).
  static bool isTurned(const eng::SceneObject* o) { return o->transform().forward().z < 0.999f; }
};

// Checks the borders from both sides. They count as inside, the margin widens the rectangle on all
// four sides, and the height of the point plays no part, as the case at y = 500 shows.
TEST_F(TownTest, InsideTownAndHeight) {
  // The order is min x, min z, max x, max z. With a margin of 100 the x range becomes -250 to 250,
  // so -249 is inside and 250.5 is not.
  TownGenerator::area = {-150, -300, 150, 300};
  struct Case {
    eng::Vec3 p;
    float margin;
    bool inside;
  };
  const Case cases[] = {
      {{0, 500, 0}, 0, true},   {{150, 0, 300}, 0, true},  {{-249, 0, 0}, 0, false},     {{-249, 0, 0}, 100, true},
      {{0, 0, 399}, 100, true}, {{0, 0, 401}, 100, false}, {{250.5f, 0, 0}, 100, false}, {{0, 0, -300.5f}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.p.x << ", " << c.p.z << " margin " << c.margin);
    EXPECT_EQ(TownGenerator::InsideTown(c.p, c.margin), c.inside);
    // The margin defaults to 100, so leaving it out must give the same answer as these rows.
    if (c.margin == 100) {
      EXPECT_EQ(TownGenerator::InsideTown(c.p), c.inside);
    }
    // GetH uses the bare rectangle without a margin: a point inside gets the town's ground height
    // of 19.5, any other point gets back the height that was passed in.
    if (c.margin == 0) {
      EXPECT_EQ(TownGenerator::GetH(c.p, 77), c.inside ? 19.5f : 77);
    }
  }
  // The far-away rectangle holds no point of the world.
  TownGenerator::resetStatics();
  // Both points are tried with the default margin of 100, so even the widened rectangle must stay
  // clear of them.
  EXPECT_FALSE(TownGenerator::InsideTown({8000, 0, 8000}));
  EXPECT_FALSE(TownGenerator::InsideTown({-8000, 0, -8000}));
}

// Lays out the same town again and again, because the edge cell that receives the objective is
// drawn at random. Everything else about the grid must hold in each run.
TEST_F(TownTest, GridOfThreeByThree) {
  mission(eTask::destroyEnemy, eqType::factory);
  std::set<int> objectiveCells;
  // If the four edge cells are equally likely, the chance that 24 runs miss one of them is about 4
  // * 0.75^24, or 0.4 percent.
  for (int run = 0; run < 24; ++run) {
    TownGenerator& g = town({3, 3});
    ASSERT_TRUE(g.factory);
    // Nine cells less the four skipped corners. The blocks fill the first five slots without gaps,
    // although parts keeps all nine.
    ASSERT_EQ(g.placed, 5);
    EXPECT_EQ(g.parts.size(), 9U);
    const std::vector<eng::SceneObject*> b = placed(g);
    const eng::Vec3 p = g.transform().position();
    // Cells (0, 1), (1, 0), (1, 1), (1, 2), (2, 1) in that order; the centre draws from Lo.
    const std::pair<int, int> cells[] = {{0, 1}, {1, 0}, {1, 1}, {1, 2}, {2, 1}};
    for (int i = 0; i < 5; ++i) {
      // Cell 1 is the middle of three, so it lies on the town's own position. For the town at x =
      // 1000, cell (0, 1) lands at x = 1000 - 300 = 700 with z unchanged.
      const eng::Vec3 want{p.x + 300.0f * static_cast<float>(cells[i].first - 1), p.y,
                           p.z + 300.0f * static_cast<float>(cells[i].second - 1)};
      EXPECT_NEAR((b[static_cast<std::size_t>(i)]->transform().position() - want).length(), 0, 1e-3f) << i;
    }
    EXPECT_EQ(b[2]->name(), "Lo(Clone)");
    // The rotation follows from the side the cell lies on: 180 for the low x edge, 90 for low z,
    // 270 for high z and 0 for high x. These are the stored values; the blocks themselves have not
    // been turned yet.
    EXPECT_EQ(g.rotation[0], 180);
    EXPECT_EQ(g.rotation[1], 90);
    // The inner block faces no particular side, so any quarter turn is accepted.
    EXPECT_EQ(g.rotation[2] % 90, 0);
    EXPECT_EQ(g.rotation[3], 270);
    EXPECT_EQ(g.rotation[4], 0);
    int objectives = 0;
    // Index 2 is the inner cell, which never takes the objective in this grid, so only the edge
    // blocks are looked at.
    for (int i : {0, 1, 3, 4}) {
      const eng::SceneObject* o = b[static_cast<std::size_t>(i)];
      const bool objective = o->name() == "Factory(Clone)";
      EXPECT_TRUE(objective || o->name() == "Side(Clone)") << o->name();
      // The objective structure stands outside the town object, so the merge leaves it whole.
      EXPECT_EQ(o->transform().parent() == &g.transform(), !objective);
      if (objective) {
        ++objectives;
        objectiveCells.insert(i);
      }
    }
    // Exactly one cell is given to the objective, and the other three edge cells keep their Side
    // block.
    EXPECT_EQ(objectives, 1);
    EXPECT_EQ(g.size, (eng::Vec2{3, 3}));
    // Destroying the town does not cover the objective block, which has no parent, so that one is
    // destroyed separately. The step comes last because the loop still reads the blocks' parents.
    eng::destroy(&g.object());
    for (eng::SceneObject* o : b)
      if (o->transform().parent() == nullptr) eng::destroy(o);
    e.step();
  }
  // Over the runs the objective took every one of the four edge cells.
  EXPECT_EQ(objectiveCells, (std::set<int>{0, 1, 3, 4}));
}

// Covers sizes that the generator changes before laying out. The rectangle and the first centre
// follow the size as requested, while the number of blocks follows the size as laid out.
TEST_F(TownTest, SmallAndOddSizes) {
  mission(eTask::destroyEnemy, eqType::storage);
  // One row per requested size. The area is stored as min x, min z, max x, max z.
  struct Case {
    const char* what;
    eng::Vec2 requested;
    eng::Vec2 laidOut;
    int blocks;
    eng::Vec2 firstCentre;  // relative to the town position (x, z)
    eng::Vec4 area;         // relative to the town position
  };
  // The rectangle reaches 150 * requested to each side. A first centre is -150 * (requested - 1) +
  // 300 * cell, where the first cell is (0, 1) once corners are skipped. For (4, 3) that gives x =
  // -450 and z = -300 + 300 = 0.
  const Case cases[] = {
      {"(1, 2) becomes one row of two along x", {1, 2}, {2, 1}, 2, {0, -150}, {-150, -300, 150, 300}},
      {"(2, 1) stays", {2, 1}, {2, 1}, 2, {-150, 0}, {-300, -150, 300, 150}},
      {"(1, 1) is raised to 3 x 3 but its first cell sits on the town position",
       {1, 1},
       {3, 3},
       5,
       {0, 300},
       {-150, -150, 150, 150}},
      {"(4, 3): corners skipped", {4, 3}, {4, 3}, 8, {-450, 0}, {-600, -450, 600, 450}},
      // The first cell is placed from the size as requested: (0, 2) starts half a block to +x.
      {"(0, 2) is raised to 3 x 3", {0, 2}, {3, 3}, 5, {150, 150}, {0, -300, 0, 300}},
      // A size that is no number is reported and read as the default (3, 3).
      {"(NaN, 2) is read as 3 x 3", {std::nanf(""), 2}, {3, 3}, 5, {-300, 0}, {-450, -450, 450, 450}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TownGenerator& g = town(c.requested);
    const eng::Vec3 p = g.transform().position();
    EXPECT_EQ(g.size, c.laidOut);
    EXPECT_EQ(g.placed, c.blocks);
    // The rectangle is held in world coordinates, so the town position is taken off first. The
    // small tolerance covers float rounding in that subtraction.
    EXPECT_NEAR(TownGenerator::area.x - p.x, c.area.x, 1e-3f);
    EXPECT_NEAR(TownGenerator::area.y - p.z, c.area.y, 1e-3f);
    EXPECT_NEAR(TownGenerator::area.z - p.x, c.area.z, 1e-3f);
    EXPECT_NEAR(TownGenerator::area.w - p.z, c.area.w, 1e-3f);
    // Stops the test before parts[0] is read from an empty town.
    ASSERT_GT(g.placed, 0);
    const eng::Vec3 first = g.parts[0]->transform().position();
    EXPECT_NEAR(first.x - p.x, c.firstCentre.x, 1e-3f);
    EXPECT_NEAR(first.z - p.z, c.firstCentre.y, 1e-3f);
    // Only the row with the NaN has to leave this message; the raised sizes are not checked for
    // one.
    if (std::isnan(c.requested.x)) {
      EXPECT_TRUE(e.log().contains("is not finite"));
    }
    // Reached by both (1, 2) and (2, 1), which end up with the same two cells in a row. The first
    // lies on the low x edge and the second on the high x edge, hence 180 and 0.
    if (c.laidOut == eng::Vec2{2, 1}) {
      // Both are edge blocks; with no inner cell the objective is the first one.
      EXPECT_EQ(g.parts[0]->name(), "Storage(Clone)");
      EXPECT_EQ(g.parts[1]->name(), "Side(Clone)");
      EXPECT_EQ(g.rotation[0], 180);
      EXPECT_EQ(g.rotation[1], 0);
    }
    // The pointers are collected while the town is still there, because parts belongs to the
    // generator that is destroyed next.
    std::vector<eng::SceneObject*> b = placed(g);
    eng::destroy(&g.object());
    for (eng::SceneObject* o : b)
      if (o->transform().parent() == nullptr) eng::destroy(o);
    e.step();
  }
}

// For these kinds the town is one structure instead of a grid. It stands at the town position,
// outside the town object, and does not enter the block list.
TEST_F(TownTest, SingleTemplateKinds) {
  // The flag is a pointer to a member, so one loop can read a different bool of the generator for
  // each kind.
  struct Case {
    eqType kind;
    const char* placedName;
    bool TownGenerator::*flag;
  };
  const Case cases[] = {
      {eqType::airfield, "Airfield(Clone)", &TownGenerator::airfield},
      {eqType::headquaters, "HQ(Clone)", &TownGenerator::camp},
      {eqType::coalMine, "Mine(Clone)", &TownGenerator::coalMine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::enumName(c.kind));
    mission(eTask::destroyEnemy, c.kind);
    // An uneven size shows which kinds use it: 5 * 300 by 4 * 300 gives 1500 by 1200, while the
    // airfield keeps 600 by 600 whatever was asked for.
    TownGenerator& g = town({5, 4});
    EXPECT_TRUE(g.*c.flag);
    EXPECT_FALSE(g.factory);
    EXPECT_EQ(g.placed, 0);
    // The structure is not counted in placed, so it has to be looked up in the world by its name.
    eng::SceneObject* s = e.world().find(c.placedName);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->transform().parent(), nullptr);
    EXPECT_EQ(s->transform().position(), g.transform().position());
    const float yaw = yawOf(s);
    // Checks that the yaw is a whole number of degrees, whichever one it is. The tolerance absorbs
    // the error of reading an angle back from the transform.
    EXPECT_NEAR(yaw, std::round(yaw), 1e-2f);
    const eng::Vec4 a = TownGenerator::area;
    const eng::Vec2 extent = c.kind == eqType::airfield ? eng::Vec2{600, 600} : eng::Vec2{1500, 1200};
    EXPECT_EQ((eng::Vec2{a.z - a.x, a.w - a.y}), extent);
    // A second request lays nothing out again.
    g.Generate();
    // All objects are counted, since find returns one match and could not reveal a second copy.
    int copies = 0;
    e.world().forEachObject([&](eng::SceneObject& o) { copies += o.name() == c.placedName ? 1 : 0; });
    EXPECT_EQ(copies, 1);
    eng::destroy(&g.object());
    eng::destroy(s);
    e.step();
    // The next case sets its own mission, so none is left current between two cases.
    MissionGenerator::missionT = nullptr;
  }
}

// Runs the same town for both sides. Only enemy hulls may change, and only when the task is to
// protect the town; friendly and neutral hulls keep their party.
TEST_F(TownTest, FriendlyTownNeutralisesEnemyTargets) {
  struct Case {
    eTask side;
    eParty enemyBecomes;
  };
  for (const Case c : {Case{eTask::protectFriend, eParty::none}, Case{eTask::destroyEnemy, eParty::enemy}}) {
    SCOPED_TRACE(static_cast<int>(c.side));
    mission(c.side, eqType::factory);
    TownGenerator& g = town({3, 3});
    // placed() includes the objective block outside the town object, so the change of party has to
    // reach that block as well.
    for (eng::SceneObject* b : placed(g)) {
      EXPECT_EQ(b->transform().find("Enemy")->object().getComponent<Hull>()->party, c.enemyBecomes) << b->name();
      EXPECT_EQ(b->transform().find("Friend")->object().getComponent<Hull>()->party, eParty::friend_);
      EXPECT_EQ(b->transform().find("Neutral")->object().getComponent<Hull>()->party, eParty::none);
    }
    std::vector<eng::SceneObject*> b = placed(g);
    eng::destroy(&g.object());
    for (eng::SceneObject* o : b)
      if (o->transform().parent() == nullptr) eng::destroy(o);
    e.step();
  }
}

// An empty list must cost only its own cells: the rest of the town is laid out, and the log names
// the list and the cell.
TEST_F(TownTest, EmptyTemplateListsLeaveTheirCellsEmpty) {
  // Only the list for inner cells is empty. In a 3 x 3 town that concerns the one cell (1, 1), so
  // four of the five blocks remain.
  registerTown("Town/NoInner", R"("templateHi": ["Town/Hi"], "templateLo": [], "templateSide": ["Town/Side"])");
  registerTown("Town/NoRefinery",
               R"("templateHi": ["Town/Hi"], "templateLo": ["Town/Lo"], "templateSide": ["Town/Side"])");
  {
    mission(eTask::destroyEnemy, eqType::factory);
    TownGenerator& g = town({3, 3}, {0, 20.3f, 0}, "Town/NoInner");
    EXPECT_EQ(g.placed, 4);
    EXPECT_TRUE(e.log().contains("templateLo has no template for cell (1, 1)"));
    // The loop reads the first four slots, so this also shows that the skipped cell leaves no gap
    // in the middle of parts.
    for (eng::SceneObject* b : placed(g)) EXPECT_NE(b->name(), "Lo(Clone)");
  }
  {
    // The refinery list of these towns is empty: the objective cell stays empty.
    e.log().clear();
    // A (2, 1) town puts its objective in cell (0, 0). With no refinery template that cell is left
    // out, and the single remaining block is the Side block of the other cell.
    mission(eTask::destroyEnemy, eqType::refinery);
    TownGenerator& g = town({2, 1}, {0, 20.3f, 0}, "Town/NoRefinery");
    EXPECT_EQ(g.placed, 1);
    EXPECT_TRUE(e.log().contains("templateRefinery has no template for cell (0, 0)"));
  }
  {
    // A single-template kind with an empty list places nothing.
    e.log().clear();
    // This town names no lists at all, so every list keeps its default, and there is no MergeMesh
    // beside the generator.
    e.resources().registerMemory("Town/NoAirfield.tpl.json", R"({"objects": [{"id": 1, "name": "Town",
      "components": [{"type": "TownGenerator"}]}]})");
    mission(eTask::destroyEnemy, eqType::airfield);
    TownGenerator& g = town({3, 3}, {0, 20.3f, 0}, "Town/NoAirfield");
    // The flag tells the kind of the objective, not whether anything was placed, so it is set here
    // too.
    EXPECT_TRUE(g.airfield);
    EXPECT_TRUE(e.log().contains("templateAirfield is empty"));
  }
}

// In both cases the loader must give up before it touches shared state: no town object, no
// rectangle and no log line, with the loader object gone and the location left standing.
TEST_F(TownTest, LoaderWithoutTownObjectiveOrInTheEditorOnlyRemovesItself) {
  struct Case {
    const char* what;
    bool objective;
    bool editor;
  };
  // The second case has a valid town objective, so the open editor is the only thing that can stop
  // the loader there.
  for (const Case c : {Case{"no town objective", false, false}, Case{"the editor is open", true, true}}) {
    SCOPED_TRACE(c.what);
    if (c.objective)
      mission(eTask::destroyEnemy, eqType::factory);
    else
      mission(eTask::destroyEnemy, eqType::fighter);
    eng::SceneObject* editor = nullptr;
    if (c.editor) editor = e.world().createObject("Editor");
    if (editor) MissionEditor::instance = editor->addComponent<MissionEditor>();
    const auto tpl = e.resources().load<eng::Template>("Town/Location");
    const eng::Vec3 origin{};
    eng::SceneObject* loc = e.world().instantiate(*tpl, &origin);
    // Six steps cover frames 0 to 5. A town would appear in frame 0 and its blocks in frame 4, so
    // a late start would be seen as well.
    e.stepFrames(6);
    EXPECT_EQ(loc->transform().find("TownLoader"), nullptr);
    EXPECT_EQ(e.world().find("Town(Clone)"), nullptr);
    EXPECT_EQ(TownGenerator::area, TownGenerator::kNoTown);
    EXPECT_FALSE(e.log().contains("TownType="));
    eng::destroy(loc);
    if (editor) eng::destroy(editor);
    // The static instance is cleared together with the editor object, so it does not point at a
    // destroyed component.
    MissionEditor::resetStatics();
    e.step();
  }
}

// The whole build from the location's first frame: rectangle at 0, blocks at 4, house meshes
// at 5, turning at 6, house shadows at 8, merge at 10.
TEST_F(TownTest, FrameSchedule) {
  mission(eTask::destroyEnemy, eqType::factory);
  Mission::on = true;
  // Clears the shadow texture to white, which stamped() below reads as "no shadow here".
  Lightmap::Clear();
  const auto tpl = e.resources().load<eng::Template>("Town/Location");
  const eng::Vec3 origin{};
  e.world().instantiate(*tpl, &origin);
  TownGenerator* g = nullptr;
  HouseGen* row = nullptr;
  eng::SceneObject* turned = nullptr;  // the first block with a yaw other than 0
  // Follows the marker's current place, so after the blocks are turned it looks at another pixel.
  // It needs row, which is set in frame 4, and must not be called earlier.
  const auto stamped = [&] {
    const eng::Vec2 px = Lightmap::Pixel(row->points[0]->transform().position());
    return Lightmap::rt->getPixel(static_cast<int>(px.x), static_cast<int>(px.y)) != eng::Color{1, 1, 1, 1};
  };
  for (int frame = 0; frame <= 11; ++frame) {
    SCOPED_TRACE(frame);
    e.step();
    if (frame == 0) {
      eng::SceneObject* t = e.world().find("Town(Clone)");
      ASSERT_NE(t, nullptr);
      g = t->getComponent<TownGenerator>();
      // x and z come from the loader, whose own height is 0, while the town is put at height 20.3.
      // The rectangle is 600 and -900 with 450 to each side.
      EXPECT_EQ(t->transform().position(), (eng::Vec3{600, 20.3f, -900}));
      EXPECT_EQ(TownGenerator::area, (eng::Vec4{150, -1350, 1050, -450}));
      EXPECT_EQ(e.log().countContaining("TownType=factory"), 1U);
    }
    ASSERT_NE(g, nullptr);
    // Comparing two conditions checks both directions: nothing may happen before the named frame,
    // and the result must stay from then on. The checks below use the same form.
    EXPECT_EQ(g->placed > 0, frame >= 4);
    if (frame == 4) {
      EXPECT_EQ(g->placed, 5);
      row = g->parts[0]->transform().find("Row")->object().getComponent<HouseGen>();
      for (int i = 0; i < g->placed; ++i)
        if (g->rotation[static_cast<std::size_t>(i)] != 0 && !turned)
          turned = g->parts[static_cast<std::size_t>(i)].get();
      ASSERT_NE(turned, nullptr);
      // In this frame the yaw exists only as a number in rotation. The transform stays unturned
      // for two more frames, so the house meshes of frame 5 are built in unturned blocks.
      EXPECT_FALSE(isTurned(turned));
    }
    // row and turned are still null in the first four frames.
    if (frame < 4) continue;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->mesh != nullptr, frame >= 5);
    EXPECT_EQ(isTurned(turned), frame >= 6);
    // The shadows come after the turning of frame 6, so they land where the houses finally stand.
    EXPECT_EQ(stamped(), frame >= 8);
    // The town template has no mesh filter of its own, so a missing component counts as "not
    // merged yet". It is looked up again in each frame for that reason.
    auto* merged = g->object().getComponent<eng::MeshFilter>();
    EXPECT_EQ(merged != nullptr && merged->mesh != nullptr, frame >= 10);
  }
  // Merged: the town's own rows and sheds, one sub-mesh per material (house, wall); the
  // targets and the objective block are drawn by their own renderers.
  const auto* merge = g->object().getComponent<MergeMesh>();
  ASSERT_NE(merge->mesh, nullptr);
  EXPECT_EQ(merge->mesh->subMeshCount(), 2);
  // Four of the five blocks are below the town, since the objective stands outside, and each gives
  // its row and its shed. The targets carry NoMergeMesh and are not counted.
  EXPECT_EQ(merge->indexO, 2 * 4);
  EXPECT_EQ(e.log().countContaining("TownType="), 1U);
  EXPECT_EQ(e.world().find("Location(Clone)/TownLoader"), nullptr);
}

// The town fixture's world built headless, frame by frame, from its location template: the
// record's terrain settings as a user mission (fixed channel scales) and a mission template
// with the record's objectives, which the town reads.
TEST(TownFixture, BuildScheduleForestChunksAndMergedDraws) {
  // Uses a mission record from disk instead of templates in memory, so terrain, forest and town
  // run together and must keep the frame order of FrameSchedule.
  const std::filesystem::path file =
      std::filesystem::path(AERODROME_FIXTURES_DIR) / "missions" / "world_town.mission.json";
  std::ifstream in(file, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> problems;
  const std::optional<MissionRecordFile> record = ReadMissionRecord(text, problems);
  ASSERT_TRUE(record);
  // The checks further down rely on a single factory task, so a changed record fails here with a
  // clear cause.
  ASSERT_EQ(record->tasks.size(), 1U);
  EXPECT_EQ(record->tasks[0].eType, eqType::factory);
  EXPECT_EQ(record->tasks[0].type, eTask::destroyEnemy);
  eng::TestEngineOptions o;
  o.contentRoots.push_back(file.parent_path());
  for (auto& c : eng::defaultContentRoots()) o.contentRoots.push_back(c);
  eng::TestEngine e(o);
  // There is no fixture class behind this test, so the shared statics are reset by hand here and
  // again at the end.
  MissionGenerator::resetStatics();
  TownGenerator::resetStatics();
  ForestGenerator::resetStatics();
  Lightmap::resetStatics();
  TerrainGen4::dontDelayInit = false;
  // The terrain settings must be in place before the location is instantiated, because the build
  // starts with the first frame after that.
  MissionGenerator::hType = record->hType;
  MissionGenerator::areaType = record->areaType;
  MissionGenerator::customMission = std::make_shared<CustomMissionData>();
  eng::SceneObject* m = e.world().createObject("mission");
  auto* mt = m->addComponent<MissionTemplate>();
  for (const MissionRecordFile::TaskRow& row : record->tasks) {
    eng::SceneObject* c = e.world().createObject("task");
    c->transform().setParent(&m->transform());
    auto* tt = c->addComponent<TaskTemplate>();
    // The record's `type` is the side of the task, destroy or protect, and goes into `side`; the
    // kind of target is eType in both.
    tt->side = row.type;
    tt->eType = row.eType;
  }
  mt->LoadTasks();
  MissionGenerator::missionT = mt;
  Mission::on = true;
  ASSERT_TRUE(e.resources().exists<eng::Template>(record->locationTemplate));
  const auto tpl = e.resources().load<eng::Template>(record->locationTemplate);
  const eng::Vec3 origin{};
  e.world().instantiate(*tpl, &origin);
  eng::SceneObject* cam = e.world().createObject("TownView");
  // Pitched 70 degrees down from 900 m, the middle of the view meets the ground about 900 / tan 70
  // = 328 m ahead, near z = 128, next to the town's edge at z = 150. The draws counted at the end
  // need the town in view.
  cam->transform().setPosition({0, 900, -200});
  cam->transform().setEulerAngles({70, 0, 0});
  auto* camera = cam->addComponent<eng::Camera>();
  camera->farClip = 12000;

  TownGenerator* town = nullptr;
  HouseGen* row = nullptr;
  eng::SceneObject* turned = nullptr;
  // Chunks with a built mesh, and those of them that hold trees.
  const auto forestMeshes = [](bool withTrees) {
    // A chunk without trees still gets a mesh, only one with no vertices. Counting all meshes
    // shows that the build is done; counting those with vertices shows where forest grew. Without
    // a generator the count is 0.
    int n = 0;
    if (const ForestGenerator* f = ForestGenerator::instance.get())
      for (const auto& c : f->chunk)
        if (c && c->meshes[0] && (!withTrees || c->meshes[0]->vertexCount() > 0)) ++n;
    return n;
  };
  // The shadow texture's upload count, seen as changes of its version after the first frame.
  int uploads = 0;
  std::uint64_t shadowVersion = 0;
  for (int frame = 0; frame <= 11; ++frame) {
    SCOPED_TRACE(frame);
    e.step();
    if (Lightmap::rt) {
      const auto v = Lightmap::rt->version();
      // Frame 0 only sets the version to compare with, so filling the texture at the start is not
      // taken for an upload.
      if (frame > 0 && v != shadowVersion) {
        ++uploads;
        EXPECT_EQ(frame, 9) << "the shadows go up with the forest's meshes";
      }
      shadowVersion = v;
    }
    if (frame == 0) {
      town = e.world().findComponent<TownGenerator>();
      ASSERT_NE(town, nullptr);
      // The rectangle is centred on (0, 600) and 900 m wide each way, which is again three blocks
      // of 300 m.
      EXPECT_EQ(TownGenerator::area, (eng::Vec4{-450, 150, 450, 1050}));
    }
    EXPECT_EQ(town->placed > 0, frame >= 4);
    if (frame == 4) {
      ASSERT_EQ(town->placed, 5);
      for (int i = 0; i < town->placed && !turned; ++i)
        if (town->rotation[static_cast<std::size_t>(i)] != 0) turned = town->parts[static_cast<std::size_t>(i)].get();
      ASSERT_NE(turned, nullptr);
      // Not every block needs to have a row of this name, so the search goes on until one is
      // found.
      for (int i = 0; i < town->placed && !row; ++i)
        if (eng::SceneObject* b = town->parts[static_cast<std::size_t>(i)].get())
          if (eng::Transform* r = b->transform().find("Row_0")) row = r->object().getComponent<HouseGen>();
      ASSERT_NE(row, nullptr);
    }
    if (frame >= 4) {
      EXPECT_EQ(row->mesh != nullptr, frame >= 5);
      EXPECT_EQ(turned->transform().forward().z < 0.999f, frame >= 6);
      const eng::Vec2 px = Lightmap::Pixel(row->points[0]->transform().position());
      ASSERT_TRUE(Lightmap::rt);
      // Reads the texture's pixels directly, which already hold the shadows in frame 8. The
      // version counted above changes one frame later, when they are uploaded.
      const bool stamped =
          Lightmap::rt->getPixel(static_cast<int>(px.x), static_cast<int>(px.y)) != eng::Color{1, 1, 1, 1};
      EXPECT_EQ(stamped, frame >= 8);
    }
    // Before frame 9 some chunks may already have a mesh; what must not happen is that all of them
    // do.
    EXPECT_EQ(forestMeshes(false) == ForestGenerator::kChunks, frame >= 9) << forestMeshes(false);
    const auto* merged = town->object().getComponent<eng::MeshFilter>();
    EXPECT_EQ(merged != nullptr && merged->mesh != nullptr, frame >= 10);
  }
  EXPECT_EQ(uploads, 1) << "one upload of the shadow texture";
  EXPECT_EQ(e.log().countContaining("TownType=factory"), 1U);
  EXPECT_EQ(e.log().countContaining("error"), 0U);
  // Forest over most of the land: trees in at least three quarters of the chunks.
  EXPECT_GE(forestMeshes(true), 12);

  // One sub-mesh per distinct material below the town, one draw for each; everything kept out
  // of the merge draws on its own.
  const auto* merge = town->object().getComponent<MergeMesh>();
  ASSERT_TRUE(merge->mesh);
  EXPECT_EQ(merge->mesh->subMeshCount(), merge->indexM);
  // Sub-meshes and materials are matched by position, so the renderer needs exactly as many
  // materials as the mesh has sub-meshes.
  EXPECT_EQ(town->object().getComponent<eng::MeshRenderer>()->sharedMaterials().size(),
            static_cast<std::size_t>(merge->indexM));
  // Draw records exist only in the null backend, so the cast has to succeed before draws can be
  // counted.
  const auto* nb = dynamic_cast<const eng::NullRenderBackend*>(&eng::Graphics::backend());
  ASSERT_NE(nb, nullptr);
  int townDraws = 0;
  for (const eng::DrawRecord& r : nb->records()) townDraws += r.object == town->object().name() ? 1 : 0;
  EXPECT_EQ(townDraws, merge->indexM);
  int unmergedRenderers = 0;
  for (const eng::Renderer* r : eng::RendererRegistry::all())
    if (r->transform().isChildOf(town->transform()) && &r->object() != &town->object()) ++unmergedRenderers;
  // Only the targets (kept out of the merge) still draw below the town object.
  int targets = 0;
  e.world().forEachObject([&](eng::SceneObject& obj) {
    if (obj.name() == "body" && obj.transform().isChildOf(town->transform())) ++targets;
  });
  // Without this, a town with no targets at all would pass the next check as 0 == 0.
  EXPECT_GT(targets, 0);
  EXPECT_EQ(unmergedRenderers, targets);

  Mission::on = false;
  MissionGenerator::resetStatics();
  TownGenerator::resetStatics();
  ForestGenerator::resetStatics();
  Lightmap::resetStatics();
}

}  // namespace
