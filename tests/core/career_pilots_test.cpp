// Pilots: skills and training, recruit prices, wounding, healing and reseating, names with
// rank, and the seven portrait layers with the generated textures they name.
#include <filesystem>
#include <set>

#include "career_fixture.hpp"
#include "engine/math/random.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"

using careertest::CareerTest;

namespace {

// Each test starts with the test plane templates registered and the advanced mode on. The mode
// matters here because Hurt leaves a pilot unwounded in the basic mode.
class PilotTest : public CareerTest {
 protected:
  PilotTest() {
    registerTestPlanes();
    Player::SetAdvancedMode(true);
  }
  // The pilot joins the career list, so its index follows the order of the calls: the first one
  // made in a test is pilot 0, the second pilot 1. Tests below pass those numbers straight to
  // SetPilot and RemovePilot.
  static PilotPtr pilotWith(std::vector<int> skills, int seed = 0) {
    auto p = std::make_shared<Pilot>();
    p->skills = std::move(skills);
    p->textureID = seed;
    Player::AddPilot(p);
    return p;
  }
};

}  // namespace

TEST_F(PilotTest, NewPilotsAndRecruitPrices) {
  Pilot bomber;
  bomber.Init(ePilotSkill::bomberPilot);
  EXPECT_EQ(bomber.skills, (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ(bomber.RecruitPrice(), 20);
  EXPECT_EQ(bomber.state, ePilotState::ready);
  // Init draws the portrait seed, so only its range can be checked, both ends included.
  EXPECT_GE(bomber.textureID, 0);
  EXPECT_LE(bomber.textureID, Pilot::kMaxTextureID);
  // One skill level costs 15, 20, 10 or 10 by its index. The mixed pilot {2, 3, 1, 4} therefore
  // costs 2 x 15 + 3 x 20 + 1 x 10 + 4 x 10 = 140, and a pilot without a skill list costs nothing.
  const std::pair<std::vector<int>, int> prices[] = {
      {{1, 0, 0, 0}, 15}, {{0, 0, 1, 0}, 10}, {{0, 0, 0, 1}, 10}, {{2, 3, 1, 4}, 30 + 60 + 50}, {{}, 0}};
  for (const auto& [skills, price] : prices) {
    Pilot p;
    p.skills = skills;
    EXPECT_EQ(p.RecruitPrice(), price);
  }
}

TEST_F(PilotTest, SkillsStopAtFive) {
  Pilot p;
  // Skill 0 is full and stays at 5. Skill 1 goes from 4 to 5 on its first call and ignores the
  // second. Indices 4 and -1 lie outside the four skills and must leave the list as it is.
  p.skills = {5, 4, 0, 0};
  p.AddSkill(0);
  p.AddSkill(1);
  p.AddSkill(1);
  p.AddSkill(4);
  p.AddSkill(-1);
  EXPECT_EQ(p.skills, (std::vector<int>{5, 5, 0, 0}));
  EXPECT_EQ(p.GetSkillsSum(), 10);
  // This pilot has no skill list at all, so the index is out of range even for skill 0; the
  // readers must answer 0 instead of reaching into an empty vector.
  Pilot none;
  none.AddSkill(0);
  EXPECT_EQ(none.GetSkillsSum(), 0);
  EXPECT_EQ(none.GetSkill(0), 0);
}

TEST_F(PilotTest, BasicModeSkillRaise) {
  struct Case {
    std::vector<int> before, after;
  };
  // The raise starts at the highest skill, the lowest index winning a tie, and steps to the
  // following index, wrapping after the last, until one is below 5. In {0, 5, 3, 0} index 1 is
  // full, so index 2 goes from 3 to 4.
  const Case cases[] = {
      {{1, 1, 0, 0}, {2, 1, 0, 0}},  // a tie: the lowest index
      {{0, 1, 0, 0}, {0, 2, 0, 0}},  // the main role
      {{5, 2, 0, 0}, {5, 3, 0, 0}},  // the main role is full: the next one
      {{5, 5, 5, 5}, {5, 5, 5, 5}},  // nothing left
      {{0, 0, 0, 5}, {1, 0, 0, 5}},  // the bombardier is full: round to the fighter
      {{0, 5, 3, 0}, {0, 5, 4, 0}}, {{}, {}},
  };
  for (const Case& c : cases) {
    Pilot p;
    p.skills = c.before;
    p.BasicMode_UpgradeOneSkill();
    EXPECT_EQ(p.skills, c.after);
  }
}

TEST_F(PilotTest, WoundedPilotTakesBackItsSeatWhenHealed) {
  auto plane = ownPlane("TestCrew");
  const PilotPtr a = pilotWith({0, 0, 1, 0});
  // SetPilot takes the seat first and then the pilot's index in the career list, here seat 2 and
  // pilot 0.
  plane->SetPilot(2, Player::GetPilotIndex(a.get()));
  EXPECT_EQ(a->GetState(), ePilotState::inPlane);

  // Hurt must run while the pilot still sits in the plane, because it stores the plane and seat it
  // finds at that moment. Emptying the seat first would leave nothing for Heal to go back to.
  a->Hurt();
  EXPECT_EQ(a->planeBeforeHurtIdx, 0);
  EXPECT_EQ(a->pilotBeforeHurtIdx, 2);
  EXPECT_EQ(a->GetState(), ePilotState::wounded);
  // The argument is the pilot's list index and not the seat: pilot 0 leaves seat 2.
  plane->RemovePilot(0);  // the damage report empties the seat right after
  EXPECT_EQ(plane->GetPilotID(2), -1);

  a->Heal();
  // The stored state is plain ready even for a seated pilot; GetState works out inPlane from the
  // seat. Code that needs to know whether a pilot is flying has to ask GetState.
  EXPECT_EQ(a->state, ePilotState::ready);
  EXPECT_EQ(plane->GetPilotID(2), 0);
  EXPECT_EQ(a->GetState(), ePilotState::inPlane);
  // Clearing the plane index alone marks the memory as used up. The seat index keeps its old value
  // and means nothing without it.
  EXPECT_EQ(a->planeBeforeHurtIdx, -1);
  EXPECT_EQ(a->pilotBeforeHurtIdx, 2) << "only read together with a plane index";
}

TEST_F(PilotTest, HealingLeavesAPilotOutWhenItsSeatIsGone) {
  auto plane = ownPlane("TestCrew");
  const PilotPtr a = pilotWith({0, 0, 1, 0});
  const PilotPtr b = pilotWith({0, 0, 1, 0});
  plane->SetPilot(1, 0);
  a->Hurt();
  plane->RemovePilot(0);
  plane->SetPilot(1, 1);  // someone took the seat meanwhile
  a->Heal();
  EXPECT_EQ(a->GetState(), ePilotState::ready);
  EXPECT_EQ(plane->GetPilotID(1), 1);
  // Searching by pilot gives -1, so the healed pilot was not moved to one of the plane's free
  // seats either. Only the remembered seat counts.
  EXPECT_EQ(plane->GetPilotIndex(0), -1);

  // A remembered seat beyond the template's seats, or a plane that no longer exists.
  a->state = ePilotState::wounded;
  a->planeBeforeHurtIdx = 0;
  // TestCrew has seats 0 to 2, so 3 is the first index past the end. SetPilot grows the list for
  // such an index, which means Heal has to compare with the template before it seats anyone.
  a->pilotBeforeHurtIdx = 3;
  a->Heal();
  EXPECT_EQ(plane->GetPilotIndex(0), -1);
  a->state = ePilotState::wounded;
  // The career owns a single plane, so index 4 names none. Plane lookups by index wrap, and a
  // remembered index past the list must still end with a ready pilot and a cleared memory.
  a->planeBeforeHurtIdx = 4;
  a->pilotBeforeHurtIdx = 0;
  a->Heal();
  EXPECT_EQ(a->state, ePilotState::ready);
  EXPECT_EQ(a->planeBeforeHurtIdx, -1);
}

TEST_F(PilotTest, HurtOutsideAPlaneAndInTheBasicMode) {
  const PilotPtr a = pilotWith({1, 0, 0, 0});
  // A stale plane index from an earlier wound. Hurt has to overwrite it with -1 when the pilot is
  // not seated, or Heal would later act on the old value.
  a->planeBeforeHurtIdx = 3;
  a->Hurt();
  EXPECT_EQ(a->planeBeforeHurtIdx, -1);
  EXPECT_EQ(a->pilotBeforeHurtIdx, -1);
  EXPECT_TRUE(a->IsWounded());
  a->Heal();
  EXPECT_FALSE(a->IsWounded());

  // The pilot was healed just above, so a wound seen after this Hurt could come only from the
  // basic mode.
  Player::SetAdvancedMode(false);
  a->Hurt();
  EXPECT_FALSE(a->IsWounded()) << "basic-mode pilots are never wounded";
}

TEST_F(PilotTest, RemoveFromPlane) {
  auto plane = ownPlane("TestCrew");
  const PilotPtr a = pilotWith({0, 1, 0, 0});
  plane->SetPilot(0, 0);
  // The pilot finds its own plane and seat, so the caller passes neither. The second call below
  // finds none and must return quietly.
  a->RemoveFromPlane();
  EXPECT_EQ(plane->GetPilotID(0), -1);
  EXPECT_EQ(a->GetState(), ePilotState::ready);
  a->RemoveFromPlane();  // not seated: nothing happens
}

TEST_F(PilotTest, NameIsTheRankOfTheHighestSkillAndTheNationsName) {
  // Only two ranks are needed: the highest skill of the pilots below is 4 or 1, and that level
  // completes the key.
  Trl::data = std::unordered_map<std::string, std::string>{{"tRank_4", "Captain"}, {"tRank_1", "Cadet"}};
  Trl::initialized = true;
  // The two tables of a nation mostly differ in length, so an index taken modulo the wrong table
  // shows up as a wrong name.
  ASSERT_TRUE(PilotNames::SetNamesFromText(R"({
      "nameGER": ["A0","A1","A2","A3"], "familyGER": ["B0","B1","B2"],
      "nameEN": ["E0"], "familyEN": ["F0","F1"], "nameRUS": ["R0","R1"], "familyRUS": ["S0","S1","S2","S3","S4","S5","S6","S7","S8","S9"],
      "nameUS": [], "familyUS": ["U0"], "nameJAP": ["J0"], "familyJAP": ["K0"]})"));
  PilotNames::initialized = true;

  Player::nation = eNation::ger;
  Pilot p;
  p.skills = {2, 4, 0, 1};
  p.textureID = 123456;  // first names entry 123 mod 4 = 3, family 456 mod 3 = 0
  EXPECT_EQ(p.GetName(), "Captain A3 B0");

  Player::nation = eNation::rus;
  p.textureID = 999;  // first 0, family 999 mod 10 = 9
  EXPECT_EQ(p.GetName(), "Captain R0 S9");

  Player::nation = eNation::us;
  // The seed splits into 5 for the first name and 5 for the family name. The empty first-name
  // table must be handled before the modulo, which would divide by zero; the joining space stays.
  EXPECT_EQ(PilotNames::GetName(5005), " U0") << "an empty table gives an empty part";
  Player::nation = eNation::num;
  // Seed 1 gives first name 0 and family name 1 mod 2 = 1.
  EXPECT_EQ(PilotNames::GetName(1), "E0 F1") << "any other nation uses the English tables";

  Pilot fresh;  // no skills yet: set up as a fighter pilot first
  // GetName changes the pilot here: without a skill list it has no rank to look up, so it sets the
  // skills as well as returning the name.
  const std::string name = fresh.GetName();
  EXPECT_EQ(fresh.skills, (std::vector<int>{1, 0, 0, 0}));
  // rfind with position 0 is a prefix test. The rest of the name hangs on the pilot's seed and is
  // left open.
  EXPECT_EQ(name.rfind("Cadet ", 0), 0u) << name;
}

// A recruit of a German career: a seed from the seeded generator, the German name tables, the
// rank of its one skill and seven portrait layers that all exist.
TEST_F(PilotTest, RecruitGetsAGeneratedNameAndPortrait) {
  newCareer(eNation::ger, true);
  eng::Random probe;
  // The probe copies the generator's state and draws the seed in advance, leaving the global one
  // untouched. This works only if nothing draws in between and the seed is the first number the
  // recruit takes.
  probe.setState(eng::Random::global().state());
  const int seed = probe.rangeInclusive(0, Pilot::kMaxTextureID);

  const int index = Player::CreateAndAddPilot(ePilotSkill::bombardier);
  // The new career already holds pilots 0 to 3, and the recruit is appended after them.
  EXPECT_EQ(index, 4);
  const PilotPtr recruit = Player::GetPilot(index);
  EXPECT_EQ(recruit->textureID, seed);
  EXPECT_EQ(recruit->skills, (std::vector<int>{0, 0, 0, 1}));
  EXPECT_EQ(recruit->RecruitPrice(), 10);
  EXPECT_EQ(recruit->GetState(), ePilotState::ready);

  PilotNames::Init();
  ASSERT_EQ(PilotNames::nameGER.size(), 24u);
  // The thousands and up choose the first name and the last three digits the family name. With 24
  // entries each, seed 30500 would give 30 mod 24 = 6 and 500 mod 24 = 20.
  const std::string expectedName = Trl::Get("tRank_1") + " " + PilotNames::nameGER[(seed / 1000) % 24] + " " +
                                   PilotNames::familyGER[(seed % 1000) % 24];
  EXPECT_EQ(recruit->GetName(), expectedName);
  EXPECT_NE(Trl::Get("tRank_1"), "tRank_1") << "the rank is translated";

  const std::string g = "PILOTS/Generator/";
  const auto layers = recruit->GetPortraitLayers();
  EXPECT_EQ(layers[0].path, "") << "the German face set has no head of its own";
  // The ten-thousands digit picks the hair from nine pictures and the jacket from three, so a
  // digit of 9 wraps to hair 0 and a digit of 5 gives jacket 2.
  EXPECT_EQ(layers[5].path, g + "Hair_0" + std::to_string(seed / 10000 % 10 % 9)) << "no flying skill: hair";
  EXPECT_EQ(layers[6].path, g + "Jacket_GER_0" + std::to_string(seed / 10000 % 10 % 3));
  for (const PortraitLayer& l : layers) {
    if (!l.path.empty()) {
      EXPECT_TRUE(eng::Resources::current().exists<eng::Texture>(l.path)) << l.path;
    }
  }
}

TEST_F(PilotTest, BuiltInNameTablesHaveTheirFixedSizes) {
  PilotNames::Init();
  // Names are chosen by the seed modulo the table size. Adding or dropping one entry gives pilots
  // with an unchanged seed another name, so the sizes are fixed here.
  const std::pair<const std::vector<std::string>*, std::size_t> tables[] = {
      {&PilotNames::nameUS, 30},   {&PilotNames::familyUS, 34},  {&PilotNames::nameEN, 35},
      {&PilotNames::familyEN, 19}, {&PilotNames::nameRUS, 23},   {&PilotNames::familyRUS, 10},
      {&PilotNames::nameGER, 24},  {&PilotNames::familyGER, 24}, {&PilotNames::nameJAP, 30},
      {&PilotNames::familyJAP, 22}};
  for (auto [table, size] : tables) {
    EXPECT_EQ(table->size(), size);
    EXPECT_EQ(std::set<std::string>(table->begin(), table->end()).size(), size) << "no name twice";
    for (const auto& n : *table) EXPECT_FALSE(n.empty());
  }
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST(CareerNames, MissingNameTablesAreReportedOnce) {
  eng::TestEngine bare;  // no content at all
  // The tables live in statics that outlast a test. They are cleared first so names loaded earlier
  // cannot hide the missing file, and again at the end so the failed load does not carry over.
  careertest::resetCareerStatics();
  Player::nation = eNation::ger;
  EXPECT_EQ(PilotNames::GetName(123456), " ");
  EXPECT_EQ(PilotNames::GetName(7), " ");
  EXPECT_EQ(bare.log().count("Error cant load file :Localization/PilotNames"), 1u);
  careertest::resetCareerStatics();
}

namespace {

// Lists the layer paths in slot order, so the tests can index them: 0 head, 1 eyes, 2 nose, 3
// mouth, 4 beard, 5 headgear, hair or bandage, 6 clothes.
std::vector<std::string> paths(const Pilot& p) {
  std::vector<std::string> out;
  for (const PortraitLayer& l : p.GetPortraitLayers()) out.push_back(l.path);
  return out;
}

}  // namespace

TEST_F(PilotTest, PortraitLayersFollowTheSeedNationSkillsAndWounds) {
  const std::string g = "PILOTS/Generator/";
  Pilot p;
  p.skills = {1, 0, 0, 0};

  // Digits 2 3 4 5 6, an even seed, seed mod 1000 = 456: the default US face set.
  Player::nation = eNation::us;
  p.textureID = 23456;
  // Eyes, nose and mouth follow the last three digits, units first: 6, 5, 4. The jacket takes the
  // ten-thousands digit modulo 3, here 2.
  EXPECT_EQ(paths(p), (std::vector<std::string>{"", g + "Eyes_06", g + "Nose_05", g + "Mouth_04", g + "Beard_04",
                                                g + "Helmet_US_01", g + "Jacket_US_02"}));
  const auto layers = p.GetPortraitLayers();
  EXPECT_EQ(layers[0].slot, "_MainTex");
  EXPECT_EQ(layers[6].slot, "_MainTex7");

  // An odd US seed with a 3 in the thousands: beard digit 2. Seed mod 1000 below 150: the
  // second face set with its own head.
  p.textureID = 13101;
  EXPECT_EQ(paths(p),
            (std::vector<std::string>{g + "Head_background_BL", g + "Eyes_BL_01", g + "Nose_BL_00", g + "Mouth_BL_01",
                                      g + "Beard_BL_00", g + "Helmet_US_02", g + "Jacket_US_01"}));

  // A bomber wears the nation's bomber helmet; without a flying skill the hair shows.
  Player::nation = eNation::ger;
  p.textureID = 45678;
  // Fighter and bomber skill are level, and the bomber helmet wins.
  p.skills = {1, 1, 0, 0};
  EXPECT_EQ(paths(p)[5], g + "Helmet_GER_00");
  p.skills = {0, 0, 1, 0};
  EXPECT_EQ(paths(p)[5], g + "Hair_04");
  EXPECT_EQ(paths(p)[6], g + "Jacket_GER_01");
  EXPECT_EQ(paths(p)[4], g + "Beard_05");

  // Wounded: a bandage and pyjamas, the Japanese ones of their own.
  p.state = ePilotState::wounded;
  EXPECT_EQ(paths(p)[5], g + "Bandage_01");
  EXPECT_EQ(paths(p)[6], g + "Hospital_pyjamas_00");
  Player::nation = eNation::jap;
  EXPECT_EQ(paths(p)[0], g + "Head_background_JP");
  EXPECT_EQ(paths(p)[6], g + "Hospital_pyjamas_JP_00");
  EXPECT_EQ(paths(p)[1], g + "Eyes_JP_00");  // 8 mod 4
}

// Every path the portrait code can ask for is a texture the generator made.
TEST_F(PilotTest, EveryPortraitLayerExistsInTheGeneratedContent) {
  namespace fs = std::filesystem;
  const fs::path generated(AERODROME_GENERATED_DIR);
  ASSERT_TRUE(fs::exists(generated / "PILOTS/Generator/GENERATED.txt")) << "the portrait generator has not run";
  std::set<std::string> asked;
  Pilot p;
  for (int n = 0; n <= 5; ++n) {
    Player::nation = static_cast<eNation>(n);
    // A step of 37 shares no factor with 1000, so the 2703 seeds run through every value of the
    // last three digits and through all ten-thousands digits, without trying all 100000.
    for (int seed = 0; seed < 100000; seed += 37) {
      p.textureID = seed;
      // One skill set each for the fighter helmet, the bomber helmet and the hair.
      for (const auto& skills : {std::vector<int>{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}) {
        p.skills = skills;
        for (ePilotState s : {ePilotState::ready, ePilotState::wounded}) {
          p.state = s;
          for (const PortraitLayer& l : p.GetPortraitLayers())
            if (!l.path.empty()) asked.insert(l.path);
        }
      }
    }
  }
  // Without this the next loop would pass on an empty set.
  EXPECT_GT(asked.size(), 100u);
  for (const std::string& path : asked) EXPECT_TRUE(fs::exists(generated / (path + ".png"))) << path;
}

TEST_F(PilotTest, PortraitMaterialIsMadeOncePerKindAndRefreshed) {
  auto& res = eng::Resources::current();
  auto texture = [&](const std::string& path) { return res.load<eng::Texture>(path); };
  Player::nation = eNation::en;
  Pilot p;
  p.skills = {1, 0, 0, 0};
  p.textureID = 23456;
  const auto m = p.GetMaterial(false);
  ASSERT_NE(m, nullptr);
  const auto base = res.load<eng::Material>(Pilot::kMaterialPath);
  ASSERT_NE(base, nullptr);
  EXPECT_NE(m, base) << "a copy, so the shared base stays untouched";
  EXPECT_EQ(m->shader(), base->shader());
  EXPECT_EQ(m->getTexture("_MainTex"), base->getTexture("_MainTex")) << "the default face set keeps the base head";
  // Checked first because two missing textures would compare equal on the next line.
  ASSERT_NE(m->getTexture("_MainTex2"), nullptr);
  EXPECT_EQ(m->getTexture("_MainTex2"), texture("PILOTS/Generator/Eyes_06"));
  EXPECT_EQ(m->getTexture("_MainTex6"), texture("PILOTS/Generator/Helmet_EN_03"));
  EXPECT_EQ(m->getTexture("_MainTex7"), texture("PILOTS/Generator/Jacket_EN_02"));

  // The pilot keeps one material for each value of the flag, so asking again returns the same
  // object.
  EXPECT_EQ(p.GetMaterial(false), m);
  const auto clipped = p.GetMaterial(true);
  ASSERT_NE(clipped, nullptr);
  EXPECT_NE(clipped, m);
  EXPECT_EQ(clipped->shader(), res.load<eng::Material>(Pilot::kClippedMaterialPath)->shader());

  // A state change alone does not touch the material; the next GetMaterial call writes the new
  // layers into it. Whoever already holds the pointer then sees them too.
  p.state = ePilotState::wounded;
  EXPECT_EQ(p.GetMaterial(false), m) << "the same material takes the new layers";
  EXPECT_EQ(m->getTexture("_MainTex6"), texture("PILOTS/Generator/Bandage_02"));
  EXPECT_EQ(m->getTexture("_MainTex7"), texture("PILOTS/Generator/Hospital_pyjamas_00"));
  // The helmet and bandage went into the copy only. Written into the base, they would show on
  // other pilots.
  EXPECT_EQ(base->getTexture("_MainTex6"), nullptr);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}

TEST(CareerPortraits, MissingBaseMaterialStillGivesAPortrait) {
  eng::TestEngine bare;
  careertest::resetCareerStatics();
  Pilot p;
  p.Init(ePilotSkill::gunner);
  // With neither base material nor textures to load, the pilot must still return a usable
  // material, so callers need no null check for this case.
  const auto m = p.GetMaterial(false);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->getTexture("_MainTex2"), nullptr) << "missing layer textures leave their slots empty";
  EXPECT_EQ(bare.log().count("Pilot portrait material \"PILOTS/Generator/Pilot\" not found"), 1u);
  careertest::resetCareerStatics();
}
