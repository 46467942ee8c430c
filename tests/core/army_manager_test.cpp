// The equipment catalogue: which entries the career's progress opens, the first fitting list,
// the missing-equipment report, lists without entries, the kept catalogue object, and the
// shipped catalogue with every unit it lists loading as a live, shootable object.
#include "core/army_manager.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/achievements.hpp"
#include "core/player.hpp"
#include "core/premium.hpp"
#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/math/random.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/renderer.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "missions/convoy_setup.hpp"
#include "missions/mission_generator.hpp"
#include "missions/train_setup.hpp"

namespace {

// These classes keep their state in statics, which outlive a test's engine, so whatever one test
// sets would leak into the next. The fixed seed makes the random picks of a test the same on every
// run.
void resetAll() {
  ArmyManager::resetStatics();
  MissionGenerator::resetStatics();
  Player::resetStatics();
  Premium::resetStatics();
  Achievements::resetStatics();
  Trl::resetStatics();
  Hull::resetStatics();
  HullManager::resetStatics();
  PlaneManager::resetStatics();
  PlaneBody::resetStatics();
  eng::Random::global().seed(99);
}

// Describes one EquipmentList child. Specs become children in vector order, and both a repeated
// nation and kind and an empty `units` are allowed, as tests about the first list and about empty
// lists depend on them.
struct ListSpec {
  eNation nation;
  eqType kind;
  std::vector<std::string> units;
};

// A headless engine with a catalogue written from `lists` (none at all when `withCatalogue` is
// false) and, unless `withUnits` is false, one bare unit template per path the lists name.
class Catalogue {
 public:
  // Clears the statics first, so a test must set Player::finishedMissions after building its
  // catalogue. Ids run on from the root's 1: two lists take 2 and 3, and the extra "notes" child
  // takes 4.
  explicit Catalogue(const std::vector<ListSpec>& lists, bool withCatalogue = true, bool withUnits = true) {
    resetAll();
    // Leaves with nothing registered, so the catalogue template itself cannot be found; an empty
    // `lists` instead gives a catalogue object that has no list child.
    if (!withCatalogue) return;
    std::string objects = R"({"id":1,"name":"ArmyManager","components":[{"type":"ArmyManager"}]})";
    int id = 2;
    std::set<std::string> paths;
    for (const ListSpec& l : lists) {
      std::string units;
      for (const std::string& u : l.units) {
        units += (units.empty() ? "\"" : ",\"") + u + "\"";
        // Collected in a set so that a path named by several lists is registered once.
        paths.insert(u);
      }
      objects += R"(,{"id":)" + std::to_string(id++) + R"(,"name":"list","parent":1,"components":[)" +
                 R"({"type":"EquipmentList","nation":")" + std::string(eng::enumName(l.nation)) + R"(","eqKind":")" +
                 std::string(eng::enumName(l.kind)) + R"(","units":[)" + units + "]}]}";
    }
    // A child without a list is passed over, wherever it stands.
    objects += R"(,{"id":)" + std::to_string(id) + R"(,"name":"notes","parent":1})";
    e.resources().registerMemory("_PARAMETERS/ArmyManager.tpl.json", R"({"objects":[)" + objects + "]}");
    // With `withUnits` false the lists still name their paths, but no template stands behind them.
    for (const std::string& p : paths)
      if (withUnits) e.resources().registerMemory(p + ".tpl.json", R"({"objects":[{"id":1,"name":"unit"}]})");
  }
  // The body runs before the member `e` is destroyed, so the statics let go of the catalogue while
  // its engine still exists.
  ~Catalogue() { resetAll(); }
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Which entries of `units` come up in `draws` picks of (nation, kind).
  std::set<int> drawnEntries(eNation nation, eqType kind, const std::vector<std::string>& units, int draws = 400) {
    // Entries are recognised by template address, which relies on the resources handing out the
    // same object for a path here and inside Get.
    std::map<const eng::Template*, int> index;
    for (std::size_t i = 0; i < units.size(); ++i)
      index[e.resources().load<eng::Template>(units[i]).get()] = static_cast<int>(i);
    // Besides entry numbers the set can hold -1 for a pick that gave no template and -2 for a
    // template outside `units`, so comparing with an exact set also rules out both. With three
    // open entries and even picks, the chance of missing one in 400 draws is negligible.
    std::set<int> seen;
    for (int i = 0; i < draws; ++i) {
      auto tpl = ArmyManager::Get(nation, kind);
      if (!tpl) {
        seen.insert(-1);
        continue;
      }
      auto it = index.find(tpl.get());
      seen.insert(it == index.end() ? -2 : it->second);
    }
    return seen;
  }

  // Public because tests read its log, register further templates and step its frames.
  eng::TestEngine e;
};

// Builds numbered paths from 0: unitPaths(2, "UNITS/test/first") gives "UNITS/test/first0" and
// "UNITS/test/first1".
std::vector<std::string> unitPaths(int n, const std::string& prefix = "UNITS/test/u") {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(prefix + std::to_string(i));
  return out;
}

TEST(ArmyManager, ProgressOpensOneEntryPerSevenFinishedMissions) {
  struct Case {
    int finished, templates;
    std::set<int> entries;
  };
  // Entry 0 is open from the start and each full seven missions open one more, up to the list's
  // length: 20 / 7 = 2 opens entries 0 to 2, while 100 missions with two templates stay at 0 and
  // 1. A negative count still leaves entry 0, and the largest int must not overflow on the way to
  // the cap.
  const Case cases[] = {
      {0, 5, {0}},      {6, 5, {0}},   {7, 5, {0, 1}}, {20, 5, {0, 1, 2}},
      {100, 2, {0, 1}}, {100, 1, {0}}, {-30, 3, {0}},  {2147483647, 3, {0, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("finished " + std::to_string(c.finished) + ", templates " + std::to_string(c.templates));
    const auto units = unitPaths(c.templates);
    Catalogue cat({{eNation::ger, eqType::tank, units}});
    Player::finishedMissions = c.finished;
    EXPECT_EQ(cat.drawnEntries(eNation::ger, eqType::tank, units), c.entries);
    EXPECT_FALSE(MissionGenerator::missingEquipment);
    EXPECT_EQ(cat.e.log().countContaining("ArmyManager.NotFound"), 0u);
  }
}

TEST(ArmyManager, OnlyTheFirstListOfANationAndKindIsUsed) {
  const auto first = unitPaths(2, "UNITS/test/first");
  const auto second = unitPaths(2, "UNITS/test/second");
  Catalogue cat({{eNation::en, eqType::fighter, unitPaths(1, "UNITS/test/enFighter")},
                 {eNation::ger, eqType::fighter, first},
                 {eNation::ger, eqType::fighter, second},
                 {eNation::ger, eqType::truck, unitPaths(1, "UNITS/test/truck")}});
  // Enough missions to open every entry of either fighter list. A pick from the second list would
  // show up as -2, because its templates are not in `first`.
  Player::finishedMissions = 100;
  EXPECT_EQ(cat.drawnEntries(eNation::ger, eqType::fighter, first), (std::set<int>{0, 1}));
  ASSERT_TRUE(ArmyManager::instance);
  EXPECT_EQ(ArmyManager::instance->data.size(), 4u) << "every list child in order, the other child skipped";
  EXPECT_TRUE(ArmyManager::Has(eNation::ger, eqType::truck));
  EXPECT_FALSE(ArmyManager::Has(eNation::en, eqType::truck));
  EXPECT_TRUE(ArmyManager::HasNation(eNation::en));
  EXPECT_FALSE(ArmyManager::HasNation(eNation::rus));
}

TEST(ArmyManager, AMissingKindIsReportedAndMarksTheMission) {
  Catalogue cat({{eNation::ger, eqType::zeppelin, unitPaths(1)}});
  ASSERT_TRUE(ArmyManager::Get(eNation::ger, eqType::zeppelin));
  EXPECT_FALSE(MissionGenerator::missingEquipment) << "a unit that exists marks nothing";

  // No list exists for this nation, so Get answers null, logs the nation and kind by their enum
  // names and sets the flag that the successful call above left alone.
  EXPECT_EQ(ArmyManager::Get(eNation::jap, eqType::zeppelin), nullptr);
  EXPECT_EQ(cat.e.log().count("ArmyManager.NotFound jap zeppelin"), 1u);
  EXPECT_TRUE(MissionGenerator::missingEquipment);
  // The section markers are kinds like any other to the catalogue, and are named the same way.
  EXPECT_EQ(ArmyManager::Get(eNation::ger, eqType::_____SHIPS__), nullptr);
  EXPECT_EQ(cat.e.log().count("ArmyManager.NotFound ger _____SHIPS__"), 1u);
}

TEST(ArmyManager, AListWithoutTemplatesCountsAsNotFound) {
  // The search stops at the first list matching nation and kind, even an empty one, so the usable
  // second list is not reached. Each of the 20 picks logs its own report; the message is not
  // limited to one.
  Catalogue cat({{eNation::rus, eqType::train, {}}, {eNation::rus, eqType::train, unitPaths(1)}});
  Player::finishedMissions = 50;
  EXPECT_EQ(cat.drawnEntries(eNation::rus, eqType::train, unitPaths(1), 20), (std::set<int>{-1}))
      << "the empty first list hides the second";
  EXPECT_EQ(cat.e.log().count("ArmyManager.NotFound rus train"), 20u);
  EXPECT_TRUE(MissionGenerator::missingEquipment);
  EXPECT_FALSE(ArmyManager::Has(eNation::rus, eqType::train)) << "Has agrees with Get";
  EXPECT_TRUE(ArmyManager::HasNation(eNation::rus));
  const auto problems = ArmyManager::CheckCatalogue(cat.e.resources());
  // Just the empty list is a problem; the duplicate behind it has a template that loads and adds
  // no entry.
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("no unit templates"), std::string::npos) << problems[0];
}

TEST(ArmyManager, AListedTemplateThatDoesNotExistAnswersNone) {
  // The list is found and has an entry, but loading that entry fails. The result for the caller is
  // the same as for a missing list: null and a marked mission.
  Catalogue cat({{eNation::us, eqType::boat, {"UNITS/test/gone"}}}, true, false);
  EXPECT_EQ(ArmyManager::Get(eNation::us, eqType::boat), nullptr);
  EXPECT_TRUE(MissionGenerator::missingEquipment);
  EXPECT_TRUE(cat.e.log().contains("UNITS/test/gone"));
  const auto problems = ArmyManager::CheckCatalogue(cat.e.resources());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("list: no unit template \"UNITS/test/gone\""), std::string::npos) << problems[0];
}

TEST(ArmyManager, ACatalogueWithoutListsOrWithoutTemplateAnswersNone) {
  {
    // The two cases sit in their own blocks so that the first catalogue's destructor resets the
    // statics before the second is built.
    Catalogue cat({});
    EXPECT_EQ(ArmyManager::Get(eNation::us, eqType::fighter), nullptr);
    // The warning comes when the catalogue object is created, so its count also shows how often
    // that happened: it must still be 1 after the later HasNation query.
    EXPECT_EQ(cat.e.log().count("Missing EquipmentList children in ArmyManager object"), 1u);
    EXPECT_EQ(cat.e.log().count("ArmyManager.NotFound us fighter"), 1u);
    EXPECT_FALSE(ArmyManager::HasNation(eNation::us));
    EXPECT_EQ(cat.e.log().count("Missing EquipmentList children in ArmyManager object"), 1u) << "created once";
  }
  {
    Catalogue cat({}, false);
    EXPECT_EQ(ArmyManager::Get(eNation::en, eqType::ship), nullptr);
    EXPECT_EQ(cat.e.log().count("ArmyManager.NotFound en ship"), 1u);
    EXPECT_TRUE(MissionGenerator::missingEquipment);
    EXPECT_FALSE(ArmyManager::Has(eNation::en, eqType::ship));
    EXPECT_TRUE(ArmyManager::CheckCatalogue(cat.e.resources()).empty()) << "no catalogue, nothing to check";
  }
}

TEST(ArmyManager, TheCatalogueIsCreatedOnceAndKeptAcrossSceneLoads) {
  Catalogue cat({{eNation::jap, eqType::cutter, unitPaths(1)}});
  cat.e.resources().registerMemory("Scenes/Next.scene.json", R"({"objects":[{"id":1,"name":"Other"}]})");
  EXPECT_TRUE(ArmyManager::Has(eNation::jap, eqType::cutter));
  // Kept to tell a surviving catalogue from one created anew: Has and Get would answer the same
  // after a silent re-creation, but this reference would no longer match the instance.
  const eng::Ref<ArmyManager> first = ArmyManager::instance;
  ASSERT_TRUE(first);
  ASSERT_TRUE(cat.e.loadScene("Next"));
  // Gives the requested load frames to happen in; the scene name check below makes sure it did, as
  // the rest would prove nothing otherwise.
  cat.e.stepFrames(2);
  EXPECT_EQ(cat.e.world().sceneName(), "Next");
  ASSERT_TRUE(first) << "the scene load left the catalogue alone";
  EXPECT_TRUE(ArmyManager::Get(eNation::jap, eqType::cutter));
  EXPECT_EQ(ArmyManager::instance.get(), first.get());
  EXPECT_EQ(cat.e.world().findComponents<ArmyManager>(true).size(), 1u);
}

TEST(ArmyManager, UpdateNameJoinsNationAndKind) {
  Catalogue cat({{eNation::ger, eqType::fighter, unitPaths(1)}, {eNation::jap, eqType::headquaters, unitPaths(1)}});
  // Creates the catalogue directly, since no query has done so yet and `instance` is read next.
  // Both list objects start out named "list", so the new names can only come from UpdateName.
  ArmyManager::Init();
  ASSERT_EQ(ArmyManager::instance->data.size(), 2u);
  for (auto& list : ArmyManager::instance->data) list->UpdateName();
  EXPECT_EQ(ArmyManager::instance->data[0]->object().name(), "ger__fighter");
  EXPECT_EQ(ArmyManager::instance->data[1]->object().name(), "jap__headquaters");
}

TEST(ArmyManager, ANewLoadoutCarriesFiveMediumBombsAndNoRockets) {
  const Loadout fresh;
  EXPECT_EQ(fresh.bombType, eMissile::bombMed);
  EXPECT_EQ(fresh.bombs, 5);
  EXPECT_EQ(fresh.rockets, 0);
  EXPECT_FALSE(fresh.hookObject);
  // A loadout written in a template without values takes the same ones.
  Catalogue cat({});
  // The bay's own `bombs` is 2 while the first loadout entry is empty, so reading 5 there shows
  // that an entry falls back to Loadout's defaults and not to the bay's value. The second entry
  // overrides just its bomb count.
  cat.e.resources().registerMemory(
      "Planes/LoadoutTest.tpl.json",
      R"({"objects":[{"id":1,"name":"p","components":[{"type":"BombBay","bombs":2,"loadout":[{},{"bombs":3}]}]}]})");
  auto tpl = cat.e.resources().load<eng::Template>("Planes/LoadoutTest");
  ASSERT_TRUE(tpl);
  const auto* bay = tpl->getComponent<BombBay>();
  ASSERT_NE(bay, nullptr);
  ASSERT_EQ(bay->loadout.size(), 2u);
  EXPECT_EQ(bay->loadout[0].bombType, eMissile::bombMed);
  EXPECT_EQ(bay->loadout[0].bombs, 5);
  EXPECT_EQ(bay->loadout[0].rockets, 0);
  EXPECT_EQ(bay->loadout[1].bombs, 3);
}

// The hull kind each unit kind is shot as.
eHull hullKindOf(eqType k) {
  // A zeppelin is shot as a plane, although it has no PlaneBody. Kinds not named here, such as
  // tanks, guns, trucks and grounded fighters, fall to the default, so a new flying or floating
  // kind needs its own case.
  switch (k) {
    case eqType::fighter:
    case eqType::hBomber:
    case eqType::zBomber:
    case eqType::zeppelin: return eHull::plane;
    case eqType::baloon: return eHull::baloon;
    case eqType::boat:
    case eqType::cutter:
    case eqType::destroyer:
    case eqType::cruiser:
    case eqType::carrier:
    case eqType::ship: return eHull::ship;
    default: return eHull::vehicle;
  }
}

TEST(ArmyManager, TheShippedCatalogueFieldsEveryKindAndEveryUnitIsShootable) {
  resetAll();
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  std::vector<std::string> problems;
  // Collects what the resources complain about during the whole test. The sink points at a local
  // that is destroyed before the engine, so it has to be taken out again at the end.
  e.resources().setProblemSink(&problems);
  EXPECT_TRUE(ArmyManager::CheckCatalogue(e.resources()).empty());

  // Kinds that each of the five nations must field. The zeppelin is left out because it is
  // expected for one nation alone and is checked separately; adding a kind here raises the
  // expected list count at the end by five.
  const eqType kinds[] = {eqType::fighter,    eqType::hBomber,         eqType::zBomber,     eqType::baloon,
                          eqType::tank,       eqType::static_aa,       eqType::vehicle_aa,  eqType::truck,
                          eqType::convoyAmmo, eqType::convoyFuel,      eqType::convoyTanks, eqType::train,
                          eqType::trainFuel,  eqType::trainAmmo,       eqType::trainTanks,  eqType::boat,
                          eqType::cutter,     eqType::destroyer,       eqType::cruiser,     eqType::carrier,
                          eqType::ship,       eqType::fighter_Grounded};
  const eNation nations[] = {eNation::us, eNation::en, eNation::rus, eNation::ger, eNation::jap};
  for (eNation n : nations) {
    for (eqType k : kinds) EXPECT_TRUE(ArmyManager::Has(n, k)) << eng::enumName(n) << " " << eng::enumName(k);
    EXPECT_EQ(ArmyManager::Has(n, eqType::zeppelin), n == eNation::ger) << eng::enumName(n);
  }
  Player::finishedMissions = 1000;
  ASSERT_TRUE(ArmyManager::Get(eNation::ger, eqType::zeppelin));
  EXPECT_FALSE(MissionGenerator::missingEquipment);

  ASSERT_TRUE(ArmyManager::instance);
  std::set<std::pair<eNation, eqType>> seen;
  int units = 0;
  for (const auto& list : ArmyManager::instance->data) {
    ASSERT_TRUE(list);
    SCOPED_TRACE(list->object().name());
    // insert reports false for a pair already seen; a second list for the same pair would be dead
    // data, as Get uses the first.
    EXPECT_TRUE(seen.insert({list->nation, list->eqKind}).second) << "one list per nation and kind";
    ASSERT_FALSE(list->units.empty());
    // One shootable target: a hull of the list's kind on the "Hull" layer, a collider, meshes, and
    // hit points that a hit beyond its armour takes off after its first frame.
    const auto checkTarget = [&](const eng::Template& tpl) {
      const eng::Vec3 pos{0, 200, 0};
      eng::SceneObject* o = e.world().instantiate(tpl, &pos);
      ASSERT_NE(o, nullptr);
      auto* hull = o->getComponent<Hull>();
      ASSERT_NE(hull, nullptr);
      EXPECT_EQ(hull->hullType, hullKindOf(list->eqKind));
      EXPECT_EQ(o->layer(), eng::kLayerHull);
      EXPECT_TRUE(o->getComponent<eng::BoxCollider>() || o->getComponent<eng::SphereCollider>());
      // Aircraft need a PlaneBody and all other targets must lack one; the zeppelin is the
      // exception among plane hulls.
      EXPECT_EQ(o->getComponent<PlaneBody>() != nullptr,
                hullKindOf(list->eqKind) == eHull::plane && list->eqKind != eqType::zeppelin);
      const auto filters = o->getComponentsInChildren<eng::MeshFilter>(true);
      EXPECT_FALSE(filters.empty());
      for (const auto* mf : filters) EXPECT_TRUE(mf->mesh) << mf->name();
      // Hit points are compared after frames have run, so that the hull has been set up by then.
      e.stepFrames(2);
      ASSERT_EQ(hull->HP, hull->maxHP);
      // Armour is subtracted from a hit: with an armour of 5, a hit of 15 takes off 10. Going
      // through `armor` keeps the check independent of each unit's values.
      hull->Hit(static_cast<float>(hull->armor + 10));
      EXPECT_EQ(hull->HP, hull->maxHP - 10);
      // Every target is placed at the same point, so each is removed before the next one is
      // created.
      e.world().destroy(o);
      e.step();
    };
    for (const std::string& path : list->units) {
      SCOPED_TRACE(path);
      auto tpl = e.resources().load<eng::Template>(path);
      ASSERT_TRUE(tpl);
      // Trains and convoys are spawners without a hull of their own: each of their cars is the target.
      const auto* train = tpl->root().getComponent<TrainSetup>();
      const auto* convoy = tpl->root().getComponent<ConvoySetup>();
      if (train || convoy) {
        // The range test relies on the train kinds standing together in eqType, from train to
        // trainTanks. It works both ways: a train kind must use TrainSetup, and a convoy must not
        // be listed under one.
        EXPECT_EQ(train != nullptr, list->eqKind >= eqType::train && list->eqKind <= eqType::trainTanks);
        const auto& cars = train ? train->wagons : convoy->cars;
        EXPECT_GE(cars.size(), 3u);
        for (const auto& car : cars) {
          ASSERT_TRUE(car);
          checkTarget(*car);
        }
      } else {
        checkTarget(*tpl);
      }
      ++units;
    }
  }
  // Five nations with 22 kinds each and the single zeppelin list make 111; since pairs are unique,
  // this also rules out lists for kinds not named above.
  EXPECT_EQ(seen.size(), 5u * std::size(kinds) + 1u);
  // More units than lists means that at least one list offers a choice that progress can open.
  EXPECT_GT(units, static_cast<int>(seen.size()));
  e.resources().setProblemSink(nullptr);
  // The message is evaluated only when the check fails, so front() is not called on an empty
  // vector.
  EXPECT_TRUE(problems.empty()) << problems.front();
  resetAll();
}

}  // namespace
