/*
 * Decides how each objective of a mission stands and looks up the fixed data of unit kinds and
 * climates. `EvaluateTasks` asks every task for its result; an open task refreshes its maximum,
 * counts what is left and may settle as completed or failed, with a radio message for destroy and
 * protect tasks. Counts come from deployed setups, from statics of the bridge and factories, or
 * from the squadron, depending on flags that `SetKindFlags` must have set beforehand.
 */
#include "missions/current_mission.hpp"

#include <algorithm>

#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "flight/squadron.hpp"
#include "missions/convoy_setup.hpp"
#include "missions/factory.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/radio.hpp"
#include "missions/train_setup.hpp"
#include "world/bridge.hpp"

namespace {

using N = eLocationNeed;

struct Row {
  eqType kind;
  EqTypeRow row;
};

// Only kinds with something of their own are listed; markers, grounded planes, the spotlight,
// the artillery and num share the default row.
constexpr Row kRows[] = {
    {eqType::fighter, {"tFighters", "Fighters", 0, N::always, true, true}},
    {eqType::hBomber, {"tBombers", "Bombers", 1, N::always, true, true}},
    {eqType::zBomber, {"tBombers", "Bombers", 1, N::always, true, true}},
    {eqType::zeppelin, {"tZeppelins", "Zeppelins", 1, N::always, true, false}},
    {eqType::baloon, {"tBaloons", "Baloons", 2, N::tanks, true, false}},
    {eqType::tank, {"tTanks", "Tanks", 2, N::tanks, true, false}},
    {eqType::static_aa, {"tAAguns", "AAguns", 3, N::tanks, true, false}},
    {eqType::vehicle_aa, {"tAAvechicles", "AAvechicles", 0, N::tanks, true, false}},
    {eqType::truck, {"tTrucks", "Trucks", 0, N::tanks, true, false}},
    {eqType::convoyAmmo, {"tAmmoConvoy", "AmmoConvoy", 2, N::road, false, false}},
    {eqType::convoyFuel, {"tFuelConvoy", "FuelConvoy", 2, N::road, false, false}},
    {eqType::convoyTanks, {"tTanksConvoy", "TanksConvoy", 1, N::road, false, false}},
    {eqType::train, {"tTrain", "Train", 2, N::road, true, false}},
    {eqType::trainFuel, {"tFuelTrain", "FuelTrain", 2, N::road, true, false}},
    {eqType::trainAmmo, {"tAmmoTrain", "AmmoTrain", 2, N::road, true, false}},
    {eqType::trainTanks, {"tTanksTrain", "TanksTrain", 2, N::road, true, false}},
    {eqType::boat, {"tBoat", "Boat", 0, N::boats, true, false}},
    {eqType::cutter, {"tCutter", "Cutter", 0, N::ships, true, false}},
    {eqType::destroyer, {"tDestroyer", "Destroyer", 1, N::ships, true, false}},
    {eqType::cruiser, {"tCruiser", "Cruiser", 1, N::ships, true, false}},
    {eqType::carrier, {"tCarrier", "Carrier", 1, N::ships, true, false}},
    {eqType::ship, {"tShip", "Ship", 2, N::ships, true, false}},
    {eqType::bridge, {"tBridge", "Bridge", 1, N::bridge, false, false}},
    {eqType::refinery, {"tRefinery", "Refinery", 1, N::town, false, false}},
    {eqType::storage, {"tStorage", "Storage", 1, N::town, false, false}},
    {eqType::fuelTank, {"tFuelTanks", "FuelTanks", 1, N::town, false, false}},
    {eqType::factory, {"tAmmoFactory", "AmmoFactory", 1, N::town, false, false}},
    {eqType::airfield, {"tAirfield", "Airfield", 1, N::town, false, false}},
    {eqType::townAA, {"tTownAA", "TownAA", 3, N::town, true, false}},
    // The headquarters objective is told as artillery; it has no keys of its own.
    {eqType::headquaters, {"tArtillery", "Artillery", 1, N::town, false, false}},
    {eqType::coalMine, {"tCoalMine", "CoalMine", 0, N::town, false, false}},
    {eqType::ourBase, {"tOurBase", "OurBase", 0, N::never, false, false}},
};

// Lives as long as the program, as the table does, so `eqTypeRow` can return a reference to it.
constexpr EqTypeRow kDefaultRow{};

// Cars of the train or convoy setups that a squadron deployed: each setup counts its own, so two
// train objectives of one mission are counted apart. A squadron without a deployed setup (none
// spawned yet, or its road was missing) reads the counts of the setup that spawned last.
struct CarCounts {
  int current = 0;
  int max = 0;
};

// `Setup` must offer its own counts and the static pair under the same names as `ConvoySetup`. Two
// deployed setups with 3 of 5 and 2 of 4 cars left give 5 of 9.
template <class Setup>
CarCounts SetupCounts(const Squadron* s) {
  CarCounts sum;
  // Kept apart from the sums because a wiped-out convoy also sums to 0 current cars; testing the
  // sum instead would bring in the counts of another convoy.
  bool any = false;
  if (s) {
    for (const eng::Ref<eng::SceneObject>& unit : s->planes) {
      const eng::SceneObject* o = unit.get();
      const Setup* setup = o ? o->getComponent<Setup>() : nullptr;
      if (!setup) continue;
      any = true;
      sum.current = eng::saturatingAdd(sum.current, setup->myCurrentCars);
      sum.max = eng::saturatingAdd(sum.max, setup->myMaxCars);
    }
  }
  if (!any) return {Setup::currentCars, Setup::maxCars};
  return sum;
}

}  // namespace

const EqTypeRow& eqTypeRow(eqType t) {
  for (const Row& r : kRows)
    if (r.kind == t) return r.row;
  return kDefaultRow;
}

std::size_t climateIndex(eCondition c) {
  // The range is tested on the signed value, since a negative one turned into `size_t` would
  // become a huge index.
  const int i = static_cast<int>(c);
  if (i >= 0 && i < static_cast<int>(missionMat.size())) return static_cast<std::size_t>(i);
  eng::log::error("MissionGenerator: climate {} is unknown, europe's sets are used", i);
  return static_cast<std::size_t>(eCondition::europe);
}

// ---- Task ----

void Task::SetKindFlags() {
  // The tests rely on the stored numbers of `eqType`. The factory range skips 106 and 107, which
  // are the airfield and the town guns, so at most one flag ends up set. Each flag is assigned
  // either way, so a second call after a change of kind leaves no stale flag.
  const int k = static_cast<int>(eType);
  convoy = k >= 35 && k <= 37;
  train = k >= 51 && k <= 54;
  bridge = eType == eqType::bridge;
  factory = (k >= 102 && k <= 105) || (k >= 108 && k <= 110);
  airfield = eType == eqType::airfield;
  aa = eType == eqType::townAA;
}

eTaskResult Task::GetResult(bool evaluate) {
  if (result == eTaskResult::none && evaluate) Evaluate();
  return result;
}

void Task::Evaluate() {
  // Must come before the switch, because `EvaluateProtect` compares against `num`. For a task
  // counted through its squadron, `GetMax` returns `num` itself and nothing changes.
  num = GetMax();
  switch (type) {
    case eTask::destroyEnemy: EvaluateDestroy(GetCount()); break;
    case eTask::protectFriend: EvaluateProtect(GetCount()); break;
    case eTask::ignoreEnemy:
    // The ignore sides complete without a radio message.
    case eTask::ignoreFriend: result = eTaskResult::completed; break;
  }
}

// The message is sent once per task as long as calls come through `GetResult`, which skips tasks
// that already have a result.
void Task::EvaluateDestroy(int count) {
  if (count > 0) return;
  result = eTaskResult::completed;
  Radio::Message(eRadio::objectiveFulfilled);
}

// Never completes the task: while enough is left the result stays none. The test for count > 0
// matters when `num` is 1, as half of it is 0 and a count of 0 would otherwise pass.
void Task::EvaluateProtect(int count) {
  // Half in whole numbers: of 5 protected objects 2 left still stand, 1 left fails.
  if (count > 0 && count >= num / 2) return;
  result = eTaskResult::failed;
  Radio::Message(MissionGenerator::IsOurBaseMission() ? eRadio::missionFailedBaseDestroyed
                                                      : eRadio::missionFailedProtect);
}

// The flags are tested in the same order as in `GetMax`, so both numbers describe the same
// objects. Factory, airfield and town gun tasks share one static count. A task without a squadron
// counts 0, which completes a destroy task and fails a protect task at its next evaluation.
int Task::GetCount() const {
  if (train) return SetupCounts<TrainSetup>(squadron.get()).current;
  if (convoy) return SetupCounts<ConvoySetup>(squadron.get()).current;
  if (bridge) return Bridge::count;
  if (factory || airfield || aa) return Factory::count;
  const Squadron* s = squadron.get();
  return s ? s->GetCount() : 0;
}

// A plain squadron task has no other source for its maximum than `num`, so `num` must be filled
// before the first evaluation.
int Task::GetMax() const {
  if (train) return SetupCounts<TrainSetup>(squadron.get()).max;
  if (convoy) return SetupCounts<ConvoySetup>(squadron.get()).max;
  if (bridge) return 1;
  if (factory || airfield || aa) return Factory::max;
  return num;
}

std::string Task::GetReason() const { return type == eTask::protectFriend ? Trl::Get("tFailReason") : std::string(); }

// Reads live counts but never settles the task, so drawing the panel cannot end an objective. With
// 3 of 8 left, a destroy task shows 5/8 and a protect task 3/8.
std::string Task::GetText() const {
  if (result != eTaskResult::none) return {};
  std::string text = TaskTemplate::GetTaskText(type, eType, false);
  if (text.empty()) return text;
  const int max = GetMax();
  const int count = GetCount();
  const int progress = type == eTask::destroyEnemy ? eng::saturatingSub(max, count) : count;
  text += ' ';
  text += std::to_string(progress);
  text += '/';
  text += std::to_string(max);
  return text;
}

// A failure ends the first loop, so later tasks stay unevaluated in that call. `reason` may be
// null and is written only on failure.
eTaskResult EvaluateTasks(std::span<Task> tasks, std::string* reason) {
  for (Task& t : tasks) {
    if (t.GetResult(true) != eTaskResult::failed) continue;
    if (reason) *reason = t.GetReason();
    return eTaskResult::failed;
  }
  // Needs the first loop to have evaluated every task, so it only reads results. An open protect
  // task does not hold back the win.
  for (Task& t : tasks)
    if (t.type == eTask::destroyEnemy && t.GetResult(false) == eTaskResult::none) return eTaskResult::none;
  return eTaskResult::completed;
}
