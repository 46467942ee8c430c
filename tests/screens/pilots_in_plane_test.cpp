// The hangar's seat icons: one per seat of the shown plane in columns of five, each with its
// seat type's picture row or the seated pilot's portrait, rebuilt when the plane changes; and
// what a click on one remembers for the pilots window.
#include "screens/pilots_in_plane.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "screens/menu_pilots.hpp"
#include "screens/player_planes.hpp"
#include "tests/core/career_fixture.hpp"

namespace {

// Checks that the seat icons follow the plane shown in the hangar. show() puts an owned plane, its
// model and its data sheet into the PlayerPlanes statics, and after a few frames the icons can be
// read back from PilotsInPlane. From there the tests look at position, picture and seated pilot,
// and at what a click leaves in the statics for the pilots window. Those statics outlast a test,
// so the fixture clears them at both ends.
constexpr const char* kScene = R"({"objects":[
  {"id":1,"name":"Seats","position":[-7,2,0],"components":[{"type":"PilotsInPlane","icon":{"ref":2}},
     {"type":"ControllerSelectionWindow"}]},
  {"id":2,"name":"SeatIcon","parent":1,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},
     {"type":"MeshRenderer","materials":["Materials/UI_Button"]},{"type":"BoxCollider"},{"type":"ControllerSelectable"},
     {"type":"PilotButton","icon":{"ref":3,"component":"MeshRenderer"},"hand":{"ref":4}}]},
  {"id":3,"name":"SeatType","parent":2,"components":[{"type":"MeshFilter","mesh":"builtin:quad"},{"type":"MeshRenderer","materials":["Materials/UI_Button"]}]},
  {"id":4,"name":"Hand","parent":2}]})";

class PilotsInPlaneTest : public careertest::CareerTest {
 protected:
  PilotsInPlaneTest() {
    PlayerPlanes::resetStatics();
    PilotsInPlane::resetStatics();
    registerTestPlanes();
    e.resources().registerMemory(
        "Planes/TestMixed.tpl.json",
        careertest::planeTemplate("TestMixed", R"(["fighterPilot","bombardier","gunner"])", 500));
    e.resources().registerMemory("Scenes/Seats.scene.json", kScene);
    newCareer(eNation::en, true);
    // Drops the planes a new career starts with, so the tests work with those they add themselves.
    Player::planes.clear();
    EXPECT_TRUE(e.loadSceneNow("Seats"));
    e.stepFrames(1);
    e.world().forEachObject([&](eng::SceneObject& o) {
      if (!seats) seats = o.getComponent<PilotsInPlane>();
    });
  }
  ~PilotsInPlaneTest() override {
    PlayerPlanes::resetStatics();
    PilotsInPlane::resetStatics();
  }

  // Shows an owned plane of that template in the hangar and lets the icons rebuild.
  PlayerPlanePtr show(const std::string& id) {
    PlayerPlanePtr pp = ownPlane(id);
    auto tpl = e.resources().load<eng::Template>("Planes/" + id);
    EXPECT_TRUE(tpl);
    eng::SceneObject* plane = e.world().instantiate(*tpl);
    // All three statics describe the same plane and are set together before a frame runs, so the
    // icons are not built from a mixture of two planes.
    PlayerPlanes::currentPlane = plane;
    PlayerPlanes::planeBody = plane->getComponent<PlaneBody>();
    PlayerPlanes::playerPlane = pp;
    e.stepFrames(3);
    return pp;
  }
  std::vector<PilotButton*> icons() const {
    std::vector<PilotButton*> out;
    // References to destroyed icons are skipped, so the result counts living icons rather than
    // entries.
    for (const auto& r : seats->buttons)
      if (eng::SceneObject* o = r.get()) out.push_back(o->getComponent<PilotButton>());
    return out;
  }

  PilotsInPlane* seats = nullptr;
};

TEST_F(PilotsInPlaneTest, SevenSeatsMakeTwoColumnsOfFiveAndTwo) {
  show("TestSeven");
  const auto b = icons();
  ASSERT_EQ(b.size(), 7u);
  for (std::size_t i = 0; i < b.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "seat " << i);
    ASSERT_TRUE(b[i]);
    EXPECT_EQ(b[i]->seat, static_cast<int>(i));
    EXPECT_EQ(&b[i]->object().transform().parent()->object(), &seats->object());
    const eng::Vec3 at = b[i]->object().transform().position();
    const std::size_t column = i / 5;
    // Seat 6 falls in column 6 / 5 = 1 and row 6 % 5 = 1, which puts it at x -7 + 2.25 = -4.75 and
    // y 2 - 1.5 = 0.5.
    EXPECT_NEAR(at.x, -7.0f + 2.25f * static_cast<float>(column), 1e-4f);
    EXPECT_NEAR(at.y, 2.0f - 1.5f * static_cast<float>(i % 5), 1e-4f);
    EXPECT_TRUE(b[i]->object().activeInHierarchy());
  }
  EXPECT_FALSE(seats->icon->ownActive());
}

TEST_F(PilotsInPlaneTest, SeatTypePicksItsRowAndASeatedPilotHidesTheHand) {
  // The steps of show() are written out here because the gunner has to be in seat 2 before the
  // icons are built.
  PlayerPlanePtr pp = ownPlane("TestMixed");
  const int gunner = Player::CreateAndAddPilot(ePilotSkill::gunner);
  pp->SetPilot(2, gunner);
  auto tpl = e.resources().load<eng::Template>("Planes/TestMixed");
  ASSERT_TRUE(tpl);
  eng::SceneObject* plane = e.world().instantiate(*tpl);
  PlayerPlanes::currentPlane = plane;
  PlayerPlanes::planeBody = plane->getComponent<PlaneBody>();
  PlayerPlanes::playerPlane = pp;
  e.stepFrames(3);

  const auto b = icons();
  ASSERT_EQ(b.size(), 3u);
  // Each seat type picks a row of the picture by its vertical texture offset. Seats 0 and 1 are
  // empty and show the hand; seat 2 has its pilot and hides it.
  const struct {
    ePilotSkill type;
    float offsetY;
    bool hand;
  } expected[] = {{ePilotSkill::fighterPilot, 0.75f, true},
                  {ePilotSkill::bombardier, 0.0f, true},
                  {ePilotSkill::gunner, 0.25f, false}};
  for (std::size_t i = 0; i < b.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "seat " << i);
    EXPECT_EQ(b[i]->pilotType, expected[i].type);
    EXPECT_FLOAT_EQ(b[i]->icon->material()->getTextureOffset("_MainTex").y, expected[i].offsetY);
    EXPECT_EQ(b[i]->hand->ownActive(), expected[i].hand);
  }
  // The portrait goes on the icon object's own renderer, while the seat type picture above is on a
  // child.
  EXPECT_EQ(b[2]->object().getComponent<eng::Renderer>()->sharedMaterial(),
            Player::GetPilot(gunner)->GetMaterial(false));

  // A click remembers the seat and its skill for the pilots window.
  b[1]->Click();
  EXPECT_EQ(PilotsInPlane::seat, 1);
  EXPECT_EQ(PilotsInPlane::selectSeatAfterFill, 1);
  EXPECT_EQ(PilotsInPlane::pilotType, ePilotSkill::bombardier);
}

TEST_F(PilotsInPlaneTest, AnotherPlaneReplacesTheIconsAndNoPlaneLeavesNone) {
  show("TestSeven");
  ASSERT_EQ(icons().size(), 7u);
  // Copied before the change, since the list itself is about to be filled with new icons.
  std::vector<eng::Ref<eng::SceneObject>> old = seats->buttons;
  // Set to a real seat so that the -1 checked below can only come from the change of plane, which
  // forgets the remembered seat.
  PilotsInPlane::selectSeatAfterFill = 0;
  show("TestCrew");
  EXPECT_EQ(icons().size(), 3u);
  for (const auto& r : old) EXPECT_FALSE(r.get());
  EXPECT_EQ(PilotsInPlane::selectSeatAfterFill, -1);
  // Only the model is taken away; the owned plane and its data sheet stay set, so an absent model
  // alone must clear the icons.
  PlayerPlanes::currentPlane.reset();
  e.stepFrames(3);
  EXPECT_TRUE(icons().empty());
}

TEST_F(PilotsInPlaneTest, BasicModeShowsNoIcons) {
  // The mode is switched before the plane is shown, so the icons' first build already runs in
  // basic mode.
  Player::SetAdvancedMode(false);
  show("TestCrew");
  EXPECT_TRUE(icons().empty());
}

}  // namespace
