// The in-flight notice, the sight and the free-flight spawn: the notice's timed showing, hiding and
// panel fitting; the sight's placement for each mode and its queries; the free flight's planes and
// its log lines.
#include <gtest/gtest.h>

#include "core/pause_manager.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "flight/free_flight.hpp"
#include "flight/steering_fixture.hpp"

namespace {

// Adds an in-flight notice, built by hand from a root with a text and a panel below it, to the
// steering set-up.
class FlightNoticeTest : public SteeringTest {
 protected:
  // A notice with its text and its background panel.
  Message& makeNotice() {
    eng::SceneObject* o = e.world().createObject("Message");
    eng::SceneObject* text = e.world().createObject("Text");
    text->transform().setParent(&o->transform(), false);
    eng::SceneObject* panel = e.world().createObject("Panel");
    panel->transform().setParent(&o->transform(), false);
    // The fitting test expects to find exactly this scale until the panel has been fitted.
    panel->transform().setLocalScale({6, 1, 0.5f});
    auto* tm = text->addComponent<eng::TextMesh>();
    tm->setCharacterSize(0.1f);
    tm->setAnchor(eng::TextAnchor::MiddleCenter);
    auto* m = o->addComponent<Message>();
    // The fields can be filled only after the component exists, so hiding has to wait until both
    // are set.
    m->text = tm;
    m->bkg = panel;
    Message::Hide();  // as a scene's notice hides itself when created with its fields set
    return *m;
  }
};

// The calls are static and may come when the scene has no notice. Show must then do nothing, and
// visibility must stay false even after it.
TEST_F(FlightNoticeTest, WithoutANoticeEveryOperationIsANoOp) {
  Message::Show("nothing to show it on", 3);
  Message::Hide();
  EXPECT_FALSE(Message::IsVisible());
}

// The time runs on the game clock: 1.5 s pass, the 3 s of pause add nothing, and another 0.7 s
// make 2.2, past the 2 s asked for. Were the pause counted, the notice would be gone at 4.5.
TEST_F(FlightNoticeTest, ANoticeShowsForItsGameTimeAndStandsStillWhilePaused) {
  Message& m = makeNotice();
  EXPECT_FALSE(Message::IsVisible()) << "hidden when created";
  EXPECT_FALSE(m.bkg->ownActive());

  // Shrunk on purpose, so that the check below proves that Show puts the scale back to 1.
  m.transform().setLocalScale({0.5f, 0.5f, 0.5f});
  Message::Show("Too high", 2);
  EXPECT_TRUE(Message::IsVisible());
  EXPECT_TRUE(m.bkg->ownActive());
  EXPECT_EQ(m.text->text(), "Too high");
  EXPECT_EQ(m.transform().localScale(), (eng::Vec3{1, 1, 1}));
  seconds(1.5);
  EXPECT_TRUE(Message::IsVisible());
  PauseManager::SetTimeScale(0);
  seconds(3);
  EXPECT_TRUE(Message::IsVisible()) << "paused: game time stands still";
  PauseManager::SetTimeScale(1);
  seconds(0.7);
  EXPECT_FALSE(Message::IsVisible());
  EXPECT_FALSE(m.bkg->ownActive());

  // Without a time it stays until hidden; a time that is not a number counts as none.
  Message::Show("Press accelerate");
  // A full minute, to tell a notice without a time limit from one with some long default.
  seconds(60);
  EXPECT_TRUE(Message::IsVisible());
  Message::Hide();
  EXPECT_FALSE(Message::IsVisible());
  Message::Show("never ending", std::numeric_limits<float>::quiet_NaN());
  seconds(5);
  EXPECT_TRUE(Message::IsVisible());
  EXPECT_EQ(e.log().countContaining("not a finite number"), 1u);
}

// The panel takes the text's size plus a margin of 0.9 across and 0.2 down, divided by the
// interface scale. A text 3 wide and 0.4 high at scale 2 gives 1.95 by 0.3, and panel and text
// both move down by half that height, 0.15.
TEST_F(FlightNoticeTest, ThePanelIsFittedToTheTextAfterTheFrame) {
  Message& m = makeNotice();
  // A scale other than 1, so that leaving out the division would show in the numbers.
  MUI_data::scale = 2;
  Message::Show("A notice of some length");
  // The bounds give half sizes, hence the doubling. They are read before the fitting frame, so the
  // expected panel follows from the text alone.
  const eng::Vec3 size = m.text->bounds().extents * 2.0f;
  ASSERT_GT(size.x, 0.5f);
  EXPECT_EQ(m.bkg->transform().localScale(), (eng::Vec3{6, 1, 0.5f})) << "fitted after the frame's updates";
  frames(1);
  const eng::Vec3 s = m.bkg->transform().localScale();
  EXPECT_NEAR(s.x, (size.x + 0.9f) / 2, 1e-4f);
  EXPECT_NEAR(s.y, (size.y + 0.2f) / 2, 1e-4f);
  EXPECT_FLOAT_EQ(s.z, 0.5f) << "a flat text keeps the panel's depth";
  EXPECT_NEAR(m.bkg->transform().localPosition().y, -0.5f * (size.y + 0.2f) / 2, 1e-4f);
  EXPECT_NEAR(m.text->transform().localPosition().y, -0.5f * (size.y + 0.2f) / 2, 1e-4f);
}

// Begins with no sight at all, when the queries must answer false and the transform is null. The
// first Setup then makes one, and each later call moves the same sight and changes its material.
TEST_F(FlightNoticeTest, TheSightIsPlacedForEachMode) {
  EXPECT_FALSE(Crosshair::IsBomb());
  EXPECT_FALSE(Crosshair::IsBack());
  EXPECT_FALSE(Crosshair::IsDive());
  EXPECT_EQ(Crosshair::t(), nullptr);
  makeSteering();
  PlaneBody& p = addPlane("Flown", {10, 300, 20}, 90);
  // The expected offsets are in world space and hold for this rotation only: ahead is +x, so the
  // bomb sight lies 40 ahead and 40 below, and the rear one at -200.
  p.transform().setLocalEulerAngles({0, 90, 0});  // the nose along +x
  const eng::Vec3 at = p.transform().position();
  struct Case {
    eCrosshairType type;
    eng::Vec3 offset;
    std::size_t material;
    bool bomb, back, dive;
  };
  const Case cases[] = {
      {eCrosshairType::forward, {200, 0, 0}, 1, false, false, false},
      {eCrosshairType::back, {-200, 0, 0}, 1, false, true, false},
      {eCrosshairType::bomb, {40, -40, 0}, 0, true, false, false},
      {eCrosshairType::dive, {60, 0, 0}, 2, false, false, true},
  };
  for (const Case& c : cases) {
    Crosshair::Setup(&p, c.type);
    ASSERT_NE(Crosshair::instance.get(), nullptr) << "made from the template";
    eng::Transform* t = Crosshair::t();
    const eng::Vec3 d = t->position() - (at + c.offset);
    EXPECT_LT(d.length(), 1e-3f) << static_cast<int>(c.type);
    EXPECT_EQ(t->parent(), &p.transform()) << "it rides with the plane";
    const eng::Vec3 toPlane = (at - t->position()).normalized();
    EXPECT_GT(eng::Vec3::dot(t->forward(), toPlane), 0.999f) << "and faces it";
    const Crosshair& s = *Crosshair::instance;
    ASSERT_EQ(s.mat.size(), 3u);
    // Forward and back share material 1, so the material alone does not tell these two modes
    // apart; the queries below do.
    EXPECT_EQ(t->object().getComponent<eng::Renderer>()->sharedMaterial(), s.mat[c.material]);
    EXPECT_EQ(Crosshair::IsBomb(), c.bomb);
    EXPECT_EQ(Crosshair::IsBack(), c.back);
    EXPECT_EQ(Crosshair::IsDive(), c.dive);
  }
  // Hiding switches off the renderer and keeps the object, so this pointer remains usable and must
  // be the one found again after the next Setup.
  const Crosshair* first = Crosshair::instance.get();
  Crosshair::Hide();
  EXPECT_FALSE(first->object().getComponent<eng::Renderer>()->enabled());
  Crosshair::Setup(&p, eCrosshairType::forward);
  EXPECT_EQ(Crosshair::instance.get(), first) << "one sight, set up again";
  EXPECT_TRUE(first->object().getComponent<eng::Renderer>()->enabled());
}

// Half stick swings the mark by 35 degrees about the plane, which at 200 m is about 115 m
// sideways. The distance stays 200, and the test leaves open to which side it goes.
TEST_F(FlightNoticeTest, TheRearSightSwingsWithTheRearGunStick) {
  makeCamera();
  PlaneSteering& s = makeSteering();
  PlaneBody& p = addPlane("Flown", {0, 300, 0}, 0);
  frames(1);
  PlaneSteering::SetPlane(&p);
  s.SetBackCannonsMode(true);
  frames(1);
  const eng::Vec3 at = p.transform().position();
  eng::Vec3 d = Crosshair::t()->position() - at;
  EXPECT_NEAR(d.length(), 200, 0.5f);
  EXPECT_LT(d.z, -199) << "straight behind with the stick centred";
  s.backCannonJoystick = {0.5f, 0};
  frames(1);
  // Measured afresh from the plane's present position, since the plane has flown on during the
  // frame.
  d = Crosshair::t()->position() - p.transform().position();
  EXPECT_NEAR(d.length(), 200, 0.5f);
  // 35 degrees round the plane's up axis: the mark swings to one side.
  EXPECT_NEAR(std::fabs(d.x), 200 * std::sin(35 * 3.14159265f / 180), 2);
}

}  // namespace

namespace {

class FreeFlightTest : public SteeringTest {};

// Follows the free flight in order: creation turns the mission on, the first frame fills the
// roster, the next hands the first plane to the player, and from then on a line is logged each
// second until that plane is lost.
TEST_F(FreeFlightTest, SpawnsItsPlanesForThePlayerAndLogsEverySecondUntilTheLoss) {
  // Switched off first, so that finding it on after the component is added proves who set it.
  PlaneBody::missionOn = false;
  addGround();
  makeSteering();
  eng::SceneObject* o = e.world().createObject("FreeFlight");
  o->addComponent<FreeFlight>();
  EXPECT_TRUE(PlaneBody::missionOn) << "planes fly from its creation on";
  frames(1);
  std::vector<eng::Ref<PlaneBody>>* roster = PlaneSteering::GetPlanes();
  ASSERT_NE(roster, nullptr);
  ASSERT_TRUE((*roster)[0] && (*roster)[1] && (*roster)[2] && (*roster)[3]);
  EXPECT_FALSE((*roster)[4]) << "the Camel, the Gotha, the rocket Nieuport and the torpedo bomber";
  EXPECT_EQ((*roster)[3]->object().name(), "Cb__Friedrichshafen_GIII(Clone)");
  PlaneBody& camel = *(*roster)[0];
  PlaneBody& gotha = *(*roster)[1];
  EXPECT_EQ(camel.object().name(), "Af__Sopwith_Camel(Clone)");
  EXPECT_FLOAT_EQ(gotha.transform().position().x, -100);
  EXPECT_FLOAT_EQ(gotha.transform().position().y, 320);
  // The tolerance leaves room for the frame flown since the spawn.
  EXPECT_NEAR(gotha.transform().position().z, -100, 3) << "spawned at -100, flying north since";
  // Team membership is held in several places, the hull and the pilot among them, and they have to
  // agree.
  for (PlaneBody* p : {&camel, &gotha}) {
    const Hull* h = p->getComponent<Hull>();
    EXPECT_EQ(h->party, eParty::friend_);
    EXPECT_TRUE(h->isPlayerTeam);
    EXPECT_TRUE(p->getComponent<AIPilot>()->isPlayerTeam);
    EXPECT_EQ(p->hull.get(), h) << "one of the player's planes for the flight model";
  }
  EXPECT_EQ(PlaneSteering::GetPlane(), nullptr) << "the first plane comes a frame later";
  frames(1);
  EXPECT_EQ(PlaneSteering::GetPlane(), &camel);

  // Just over two seconds, so the lines for t=1.0 and t=2.0 are out and the third is not. Both
  // still show steering=0; the one after Accelerate shows 1.
  seconds(2.1);
  EXPECT_EQ(e.log().countContaining("FreeFlight t="), 2u);
  EXPECT_TRUE(e.log().contains("FreeFlight t=1.0 pos=0.0 300.0 "));
  EXPECT_TRUE(e.log().contains(" pitch=0.0 heading=0.0 roll=0.0 speed="));
  EXPECT_TRUE(e.log().contains("steering=0")) << "the phone build waits for the accelerate command";
  steering().Accelerate();
  seconds(1);
  EXPECT_TRUE(e.log().contains("FreeFlight t=3.0 ")) << e.log().countContaining("FreeFlight");
  EXPECT_TRUE(e.log().contains("steering=1"));

  // The camel reference must not be used from here on. The loss is noticed at the next log time,
  // 4.0, and the remaining seconds add neither a second loss line nor a fourth flight line.
  e.world().destroy(&camel.object());
  seconds(3);
  EXPECT_EQ(e.log().countContaining("FreeFlight lost t=4.0"), 1u);
  EXPECT_EQ(e.log().countContaining("FreeFlight lost"), 1u) << "once";
  EXPECT_EQ(e.log().countContaining("FreeFlight t="), 3u);
}

}  // namespace
