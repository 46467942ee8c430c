// Level of detail: which model an object shows at which distance, with and without the chase
// camera's viewpoint, the quality factor, missing models, the switch-off and the spread of the
// first checks; and the decal switch of the hangar plane model.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_camera.hpp"
#include "screens/player_planes.hpp"
#include "world/block_front_decal.hpp"
#include "world/l_o_d.hpp"

namespace {

class LevelOfDetailTest : public ::testing::Test {
 protected:
  LevelOfDetailTest() { reset(); }
  ~LevelOfDetailTest() override { reset(); }
  static void reset() {
    L_O_D::resetStatics();
    PlaneCamera::resetStatics();
    PlayerPlanes::resetStatics();
  }

  struct Model {
    L_O_D* lod;
    eng::SceneObject* hi;
    eng::SceneObject* low;
  };

  // An object at pos with a detailed and a coarse child; either may be left out. Both start
  // shown, so a check that hides them is seen.
  Model add(eng::Vec3 pos, bool withHi = true, bool withLow = true, const std::string& name = "plane") {
    eng::World& w = e.world();
    eng::SceneObject* o = w.createObject(name);
    o->transform().setPosition(pos);
    Model m{nullptr, nullptr, nullptr};
    if (withHi) {
      m.hi = w.createObject("hiRes");
      m.hi->transform().setParent(&o->transform(), false);
    }
    if (withLow) {
      m.low = w.createObject("lowRes");
      m.low->transform().setParent(&o->transform(), false);
    }
    m.lod = o->addComponent<L_O_D>();
    m.lod->hiRes = eng::Ref<eng::SceneObject>(m.hi);
    m.lod->lowRes = eng::Ref<eng::SceneObject>(m.low);
    return m;
  }

  // Past the first check of every object (the first delay is at most 0.3 s).
  void settle() { e.stepSeconds(L_O_D::kMaxFirstDelay + 0.05); }

  eng::TestEngine e;
};

// Without a chase camera the distance is measured from the world origin, divided by the
// quality factor.
TEST_F(LevelOfDetailTest, DistanceFromTheOriginWithTheQualityFactor) {
  struct Case {
    float distance, mul;
    bool hi, low;
  };
  const std::vector<Case> cases = {
      {450, 1.0f, true, false},    // inside the detail distance
      {450, 0.8f, false, true},    // 450² / 0.8 > 500²: coarse in low quality
      {500, 1.0f, false, false},   // exactly at the detail distance: neither
      {1000, 1.0f, false, true},   // between the distances
      {2000, 1.0f, false, false},  // exactly at the last distance: neither
      {2500, 1.0f, false, false},  // beyond it
      {1900, 0.8f, false, false},  // 1900² / 0.8 > 2000²
      {450, 0.0f, true, false},    // a factor of 0 counts as 1 (no division by zero)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " m, mul " << c.mul);
    L_O_D::mul = c.mul;
    const Model m = add(eng::Vec3{c.distance, 0, 0});
    settle();
    EXPECT_EQ(m.hi->ownActive(), c.hi);
    EXPECT_EQ(m.low->ownActive(), c.low);
    e.world().destroy(&m.lod->object());
    e.step();
  }
}

// With a chase camera its viewpoint is the centre and the quality factor does not apply.
TEST_F(LevelOfDetailTest, TheChaseCameraViewpointIsTheCentre) {
  eng::SceneObject* cam = e.world().createObject("camera");
  cam->addComponent<PlaneCamera>()->setEnabled(false);
  cam->transform().setPosition(eng::Vec3{3000, 100, 0});
  L_O_D::mul = 0.8f;
  const Model nearCam = add(eng::Vec3{3000, 100, 450});  // 2.9 km from the origin
  const Model atOrigin = add(eng::Vec3{});               // 3 km from the camera
  const Model between = add(eng::Vec3{3000, 100, -800});
  settle();
  EXPECT_TRUE(nearCam.hi->ownActive());
  EXPECT_FALSE(nearCam.low->ownActive());
  EXPECT_FALSE(atOrigin.hi->ownActive());
  EXPECT_FALSE(atOrigin.low->ownActive());
  EXPECT_FALSE(between.hi->ownActive());
  EXPECT_TRUE(between.low->ownActive());

  // The object moves to exactly the detail distance: both hidden at the next check; and back.
  nearCam.lod->transform().setPosition(eng::Vec3{3000, 600, 0});
  e.stepSeconds(L_O_D::kCheckInterval + 0.01);
  EXPECT_FALSE(nearCam.hi->ownActive());
  EXPECT_FALSE(nearCam.low->ownActive());
  nearCam.lod->transform().setPosition(eng::Vec3{3000, 599, 0});
  e.stepSeconds(L_O_D::kCheckInterval + 0.01);
  EXPECT_TRUE(nearCam.hi->ownActive());
}

TEST_F(LevelOfDetailTest, MissingModelsAreReportedOnceAndTheOtherStillSwitches) {
  const Model noLow = add(eng::Vec3{0, 0, 100}, true, false, "Fokker");
  const Model noHi = add(eng::Vec3{0, 0, 800}, false, true, "Albatros");
  e.step();
  EXPECT_EQ(e.log().count("Missiong low res lod in object Fokker"), 1u);
  EXPECT_EQ(e.log().count("Missiong hi res lod in object Albatros"), 1u);
  EXPECT_EQ(e.log().countContaining("Missiong"), 2u);
  settle();
  EXPECT_TRUE(noLow.hi->ownActive());
  EXPECT_TRUE(noHi.low->ownActive());
  noLow.lod->transform().setPosition(eng::Vec3{0, 0, 700});
  noHi.lod->transform().setPosition(eng::Vec3{0, 0, 3000});
  e.stepSeconds(1.0);
  EXPECT_FALSE(noLow.hi->ownActive());
  EXPECT_FALSE(noHi.low->ownActive());
  EXPECT_EQ(e.log().countContaining("Missiong"), 2u) << "reported on start only";

  // Without the warning flag nothing is reported.
  const Model quiet = [&] {
    Model m = add(eng::Vec3{}, true, false, "Quiet");
    m.lod->warningOnMissingLOD = false;
    return m;
  }();
  e.step();
  EXPECT_FALSE(e.log().contains("Quiet"));
  EXPECT_TRUE(quiet.hi->ownActive());
}

TEST_F(LevelOfDetailTest, SwitchedOffObjectsKeepTheirModelsAndSayNothing) {
  L_O_D::off = true;
  const Model far = add(eng::Vec3{0, 0, 5000}, true, false, "Far");
  e.step();            // it starts in this frame
  L_O_D::off = false;  // read when an object starts, not later
  settle();
  e.stepSeconds(1.0);
  EXPECT_TRUE(far.hi->ownActive());
  EXPECT_FALSE(e.log().contains("Missiong"));
}

TEST_F(LevelOfDetailTest, SetCloseLODShowsTheDetailUntilTheNextCheck) {
  const Model m = add(eng::Vec3{0, 0, 1000});
  settle();
  ASSERT_TRUE(m.low->ownActive());
  eng::sendMessage(m.lod->object(), "SetCloseLOD");
  EXPECT_TRUE(m.hi->ownActive());
  EXPECT_FALSE(m.low->ownActive());
  e.stepSeconds(L_O_D::kCheckInterval + 0.01);
  EXPECT_FALSE(m.hi->ownActive());
  EXPECT_TRUE(m.low->ownActive());
}

// Many objects created in one frame do not all check in the same frame, and each checks about
// three times a second.
TEST_F(LevelOfDetailTest, ChecksAreSpreadOverFramesAndRunThreeTimesASecond) {
  std::vector<Model> models;
  for (int i = 0; i < 40; ++i) models.push_back(add(eng::Vec3{0, 0, 1000}));
  std::vector<int> firstFrame(models.size(), -1);
  for (int f = 0; f < 12; ++f) {  // 0.4 s at 30 frames a second
    e.step();
    for (std::size_t i = 0; i < models.size(); ++i)
      if (firstFrame[i] < 0 && !models[i].hi->ownActive()) firstFrame[i] = f;
  }
  int distinct = 0;
  for (int f = 0; f < 12; ++f)
    if (std::count(firstFrame.begin(), firstFrame.end(), f) > 0) ++distinct;
  EXPECT_GE(distinct, 5);
  for (int f : firstFrame) EXPECT_GE(f, 0) << "every object checked within 0.3 s";

  // Move one object close and count the frames until it notices: at most one interval.
  models[0].lod->transform().setPosition(eng::Vec3{0, 0, 10});
  int frames = 0;
  while (!models[0].hi->ownActive() && frames < 100) {
    e.step();
    ++frames;
  }
  EXPECT_LE(frames, 11);  // 0.32 s
}

// ---------------------------------------------------------------- decals

class BlockFrontDecalTest : public LevelOfDetailTest {
 protected:
  eng::SceneObject* decal(bool front, bool side) {
    eng::SceneObject* o = e.world().createObject("decal");
    o->setActive(false);
    o->addComponent<eng::MeshRenderer>();
    o->addComponent<eng::MeshCollider>();
    auto* b = o->addComponent<BlockFrontDecal>();
    b->front = front;
    b->side = side;
    return o;
  }
  static bool shown(const eng::SceneObject* o) {
    return o->getComponent<eng::Renderer>()->enabled() && o->getComponent<eng::MeshCollider>()->enabled();
  }
  static bool hidden(const eng::SceneObject* o) {
    return !o->getComponent<eng::Renderer>()->enabled() && !o->getComponent<eng::MeshCollider>()->enabled();
  }
};

TEST_F(BlockFrontDecalTest, DecalsFollowTheDisplayedPlanesSheet) {
  eng::SceneObject* sheetObject = e.world().createObject("sheet");
  auto* sheet = sheetObject->addComponent<PlaneBody>();
  PlayerPlanes::planeBody = eng::Ref<PlaneBody>(sheet);
  struct Case {
    bool front, side, blockFront, blockSide, visible;
  };
  const std::vector<Case> cases = {
      {true, false, true, false, false}, {true, false, false, true, true}, {false, true, false, true, false},
      {false, true, true, false, true},  {true, true, true, false, true},   // both flags: the side rule decides
      {true, true, false, true, false},  {false, false, true, true, true},  // neither flag: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "front " << c.front << " side " << c.side << " blocks " << c.blockFront
                                    << c.blockSide);
    sheet->blockFrontDecal = c.blockFront;
    sheet->blockSideDecal = c.blockSide;
    eng::SceneObject* o = decal(c.front, c.side);
    o->setActive(true);
    EXPECT_TRUE(c.visible ? shown(o) : hidden(o));
  }

  // The rule is applied again each time the object becomes active.
  sheet->blockFrontDecal = true;
  eng::SceneObject* o = decal(true, false);
  o->setActive(true);
  ASSERT_TRUE(hidden(o));
  o->setActive(false);
  sheet->blockFrontDecal = false;
  o->setActive(true);
  EXPECT_TRUE(shown(o));
}

TEST_F(BlockFrontDecalTest, WithNoPlaneOnDisplayTheDecalIsLeftAlone) {
  eng::SceneObject* o = decal(true, true);
  o->getComponent<eng::Renderer>()->setEnabled(false);
  o->setActive(true);
  EXPECT_FALSE(o->getComponent<eng::Renderer>()->enabled());
  EXPECT_TRUE(o->getComponent<eng::MeshCollider>()->enabled());
}

}  // namespace
