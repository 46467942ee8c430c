/*
 * Runs a mission from scene start to claimed reward as a set of coroutines on one component.
 * Start-up waits for a location template, builds the world and spawns the planes, then starts an
 * objective poll and a panel that rebuilds itself. The poll's verdict leads to the failure window,
 * straight to success, or to a question whose answer may open a second phase with its own poll.
 * The static flags and the private ended and failed flags tie these tasks together: each task
 * rereads some of them after its waits, and the first ending reached blocks the other. The reward
 * record belongs to the generator; it is broken down for display at success and the career is
 * settled later, on the claim.
 */
#include "missions/mission.hpp"

#include <algorithm>
#include <string>

#include "core/achievements.hpp"
#include "core/daily_reward.hpp"
#include "core/mechanic.hpp"
#include "core/mui_data.hpp"
#include "core/mui_sound.hpp"
#include "core/player.hpp"
#include "core/player_plane.hpp"
#include "core/premium.hpp"
#include "core/sound_manager.hpp"
#include "core/trl.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/message.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/world.hpp"
#include "flight/fx_manager.hpp"
#include "flight/hull.hpp"
#include "flight/hull_manager.hpp"
#include "flight/plane_body.hpp"
#include "flight/plane_steering.hpp"
#include "flight/radar.hpp"
#include "missions/custom_campaign_data.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/radio.hpp"
#include "missions/road_vehicle.hpp"
#include "missions/tutorial.hpp"
#include "online/cloud_save_user_session.hpp"
#include "ui/mui_click.hpp"
#include "world/bridge.hpp"
#include "world/change_material.hpp"
#include "world/color_setup.hpp"
#include "world/weather.hpp"

namespace {

// Lies outside the 0 to 3 range of the ordinary token planes, so the same spawn function can serve
// both and branch on this one number.
constexpr int kKamikazeToken = 47;
// The secondary objective's bonus in advanced mode (in basic mode it is gold, see the generator).
constexpr int kSecondarySilver = 50;
constexpr int kSecondaryExp = 5;

// Decides two things: how far back the player's planes start and which radio message closes a
// successful mission. An empty task list gives false.
bool hasProtectTask() {
  for (const Task& t : MissionGenerator::tasks)
    if (t.type == eTask::protectFriend) return true;
  return false;
}

// The endings ask this after their waits, because a scene load may have begun meanwhile and no
// result window should open over it.
bool sceneLoading() { return MUI_click_LoadScene_Fade::IsLoading(); }

// A plane template of the catalogue at pos, unrotated; none (logged) for an id outside it.
eng::SceneObject* createPlane(const std::string& id, eng::Vec3 pos) {
  // The id can fail in two ways: it is not in the catalogue, or its template resource does not
  // exist. Existence is tested before loading, so both cases end in a log line and a null result,
  // which the spawn functions pass on without counting a plane.
  const std::optional<std::string> path = PlaneBody::TemplatePath(id);
  if (!path) {
    eng::log::error("Mission: plane id \"{}\" is not in the catalogue; not spawned", id);
    return nullptr;
  }
  eng::Resources& res = eng::Resources::current();
  const auto tpl = res.exists<eng::Template>(*path) ? res.load<eng::Template>(*path) : nullptr;
  if (!tpl) {
    eng::log::error("Mission: no plane template {}", *path);
    return nullptr;
  }
  return eng::World::current().instantiate(*tpl, &pos);
}

void setFriend(eng::SceneObject& o) {
  if (Hull* h = o.getComponent<Hull>()) h->party = eParty::friend_;
}

}  // namespace

std::span<Task> Mission::tasks() { return MissionGenerator::tasks; }

// gameOver and secondaryCompleted are static and outlive the scene, so a new mission has to clear
// them here or its poll would stop at the first check after an earlier lost flight.
void Mission::awake() {
  gameOver = false;
  killsCount = 0;
  instance = this;
  primaryCompleted = false;
  secondaryCompleted = false;
  HideObjectives();
  // The lambda captures nothing and reads the static flag, so it stays valid after this component
  // is destroyed.
  Radio::missionOn = [] { return on; };
  // Kills credited to the player's shots count for the running mission. One entry serves every
  // mission, so loading mission after mission does not grow the damage model's list.
  auto& listeners = Hull::enemyDestroyedListeners;
  // target() yields a pointer only when the stored callable has exactly this function pointer
  // type; lambdas and other callables give null and are passed over. The entry must therefore be
  // added as a plain function pointer, as below, or the search would not find it next time.
  const auto isOurs = [](const Hull::EnemyDestroyedFn& f) {
    const auto* fn = f.target<void (*)(Hull&, bool)>();
    return fn != nullptr && *fn == &CountPlayerKill;
  };
  if (std::none_of(listeners.begin(), listeners.end(), isOurs)) listeners.emplace_back(&CountPlayerKill);
}

// The listener stays registered after a mission ends, so kills can arrive with no mission present;
// they are dropped.
void Mission::CountPlayerKill(Hull& /*hull*/, bool byPlayer) {
  if (byPlayer && instance.get()) IncreaseKillCount();
}

void Mission::start() { startTask(startUp(), "MissionStartUp"); }

// The next mission may already have put itself into instance when this one is destroyed, so the
// reference is cleared only if it still points here.
void Mission::onDestroy() {
  on = false;
  if (instance.get() == this) instance = nullptr;
}

eng::Task Mission::startUp() {
  on = true;
  PlaneBody::missionOn = true;
  RoadVehicle::Reset();
  while (!MissionGenerator::locationTemplate) co_await eng::NextFrame{};

  // Frame F: the world builds itself from the location template over the next frames.
  const eng::Vec3 origin{};
  eng::World::current().instantiate(*MissionGenerator::locationTemplate, &origin);
  ColorSetup::Set(MissionGenerator::GetColorSetup());
  eng::Shader::setGlobalColor("_HueColor", MissionGenerator::GetTownHue());
  if (MissionGenerator::areaType == eCondition::desert) Weather::SetDesert();
  FX_Manager::Init();
  SoundManager::Init();
  // Started after the location is placed. It creates the planes, then waits one frame before
  // handing over control, which is shorter than the two frames waited below before the squadrons
  // spawn.
  startTask(SpawnPlayerPlanes(), "MissionSpawnPlayerPlanes");
  SetBridgeParty();

  co_await eng::Frames{2};
  MissionGenerator::SpawnObjects();

  co_await eng::NextFrame{};
  startTask(objectivePoll(), "MissionObjectivePoll");
  startTask(soloDecision(), "MissionSoloDecision");
}

eng::Task Mission::soloDecision() {
  // The objectives panel starts 2 s into the poll; the solo decision comes 3.5 s after that.
  co_await eng::Seconds{2};
  restartPanel(ShowObjectives(), "MissionShowObjectives");
  co_await eng::Seconds{3.5f};
  // The tutorial's opening radio takes the moment over in a first career; solo stays undecided.
  if (!Tutorial::RadioOnMissionStart()) solo = playerPlanesCount <= 1;
}

// Ends itself on the first verdict other than none, so the completed and failed paths are each
// started at most once from here. When gameOver is set it leaves without a verdict, since
// GameOver() reports that failure itself.
eng::Task Mission::objectivePoll() {
  pollStart_ = eng::Time::time();
  co_await eng::Seconds{5};
  for (;;) {
    co_await eng::Seconds{2.1f};
    if (gameOver) co_return;
    const eTaskResult r = Evaluate();
    eng::log::info("Objective check at {:.1f} s: {}", eng::Time::time() - pollStart_, eng::enumName(r));
    if (r == eTaskResult::completed) {
      startTask(primaryCompletedTask(), "MissionPrimaryCompleted");
      co_return;
    }
    if (r == eTaskResult::failed) {
      startTask(missionFailed(), "MissionFailed");
      co_return;
    }
  }
}

// The text goes through a local, so a check that does not fail leaves an earlier reason untouched.
eTaskResult Mission::Evaluate() {
  std::string why;
  const eTaskResult r = EvaluateTasks(tasks(), &why);
  if (r == eTaskResult::failed) reason = why;
  return r;
}

void Mission::click(const eng::Ref<eng::SceneObject>& button) {
  if (eng::SceneObject* b = button.get()) eng::sendMessage(*b, "Click");
}

// Counterpart of EndMission: each tests both flags and sets its own, so a mission shows one
// ending, whichever came first. The reason is written before the click that opens the window.
void Mission::failNow(const std::string& why) {
  if (ended_ || failed_) return;
  failed_ = true;
  CancelHiddenUiMode();
  if (eng::TextMesh* t = failText.get()) t->setText(why);
  eng::log::info("Mission end: failure: {}", why);
  click(failButton);
}

// If the flown plane is lost during the 1 s wait, GameOver() fails the mission at once with its
// own reason and the call at the end here does nothing.
eng::Task Mission::missionFailed() {
  stopObjectives = true;
  HideObjectives();
  co_await eng::Seconds{1};
  if (sceneLoading()) co_return;
  failNow(reason);
}

// Enemies are counted after the 3 s wait, so kills made in that time still count. With none left,
// the secondary objective is already met and the mission ends without a question; otherwise the
// player is asked whether to go on.
eng::Task Mission::primaryCompletedTask() {
  HideObjectives();
  stopObjectives = true;
  co_await eng::Seconds{3};
  if (sceneLoading()) co_return;
  primaryCompleted = true;
  if (HullManager::CountEnemy() <= 0) {
    secondaryCompleted = true;
    EndMission();
    co_return;
  }
  CancelHiddenUiMode();
  click(questionButton);
  eng::TextMesh* q = questionText.get();
  // In advanced mode the question keeps the text it has in the scene; the other modes write their
  // own, and in basic mode it names the gold at stake.
  if (!q || Player::advancedMode) co_return;
  if (Player::communityMode)
    q->setText(Trl::Get("tMissionQuestion_customMode"));
  else
    q->setText(Trl::GetFormat("tMissionQuestion_basicMode", MissionGenerator::GetSecondaryReward_basicModeGold()));
  eng::sendMessage(q->object(), "TextChanged");
}

// The first poll has returned by the time the question is shown, so the poll started here is the
// only one running. The extra fighters are requested before it starts, which makes them part of
// the enemies it waits for.
void Mission::ContinueMission() {
  secondaryCompleted = false;
  MissionGenerator::SpawnSecondaryFighters(2);
  MissionGenerator::SpawnSecondaryFighters(2);
  startTask(secondaryPoll(), "MissionSecondaryPoll");
  restartPanel(ShowSecondaryObjectives(), "MissionShowSecondaryObjectives");
}

// The primary tasks are still evaluated, because one of them can fail late, for example a friend
// to protect. A completed verdict is ignored here; only an enemy count of zero ends the phase
// well. Failure is tested first, so it wins when both are true in the same check.
eng::Task Mission::secondaryPoll() {
  for (;;) {
    co_await eng::Seconds{2.1f};
    if (gameOver) co_return;
    if (Evaluate() == eTaskResult::failed) {
      startTask(missionFailed(), "MissionFailed");
      co_return;
    }
    if (HullManager::CountEnemy() <= 0) {
      secondaryCompleted = true;
      EndMission();
      co_return;
    }
  }
}

// Reached from the polls and also by message. A player who stops after the primary objectives
// arrives with secondaryCompleted still false, so Print() grants no secondary bonus. The flag is
// set before anything else, so a repeated call cannot fill the window or play the message again.
void Mission::EndMission() {
  if (sceneLoading() || ended_ || failed_) return;
  ended_ = true;
  stopObjectives = true;
  // The secondary phase ends here with its panel still up; the success window replaces it.
  HideObjectives();
  Print();
  Radio::Stop();
  Radio::Message(hasProtectTask() ? eRadio::missionCompleteProtect : eRadio::missionCompleteAttack);
  CancelHiddenUiMode();
  eng::log::info("Mission end: success");
  click(completeButton);
  MUI_Sound::Play(2);
}

// The flag is set before the first payment, so a second press finds it set. A custom mission
// settles only Player::EndMission() and leaves before the premium, achievement and daily steps and
// before the save. For the others the save comes last, so it follows every step that may change
// the career.
void Mission::ClaimMissionReward() {
  // The claim button may be pressed again while the next scene loads; the career is paid once.
  if (rewardClaimed_ || !ended_) return;
  rewardClaimed_ = true;
  Player::EndMission();
  if (MissionGenerator::customMission) return;
  eng::log::info("ClaimMissionReward");
  if (MissionGenerator::IsPremiumMission()) Premium::FinishedPremiumMission();
  Premium::EndMission(solo);
  Achievements::EndMission(solo);
  DailyReward::FinishedMission();
  Mechanic::ShowNoDamagedPlanesText();
  if (Tutorial::IsFinished()) PlaneSteering::ApplyPlanesHP();
  Player::Save();
}

void Mission::OnSkipTutorial() {
  Tutorial::SkipTutorial();
  Player::Save();
}

// Called before each result or question window is opened, so the hide-interface overlay does not
// stay up with it.
void Mission::CancelHiddenUiMode() {
  eng::SceneObject* w = hiddenUIWindow.get();
  if (w && w->activeInHierarchy()) w->setActive(false);
}

void Mission::Print() {
  using G = MissionGenerator;
  const auto show = [](const eng::Ref<eng::SceneObject>& o, bool visible) {
    if (eng::SceneObject* p = o.get()) p->setActive(visible);
  };
  const bool testFlight = G::customMission && G::customMissionIsTest;
  if (Player::communityMode) {
    show(successWndNormalMode, false);
    show(successWndCommunityMode, true);
    if (eng::TextMesh* k = killPointsCommunityMode.get()) k->setText(std::to_string(killsCount));
    show(textInfoCommunityNotLoggedToCloud, !CloudSave_UserSession::IsLoggedIn() && !testFlight);
    show(textInfoCommunityInEditor, testFlight);
    return;
  }
  show(successWndNormalMode, true);
  show(successWndCommunityMode, false);
  for (const auto& line : advancedModeLines) show(line, Player::advancedMode);
  // An index past the end or an empty reference gives null, and write() then skips the figure, so
  // a scene may leave out some of the numbers.
  const auto text = [this](std::size_t i) { return i < reward.size() ? reward[i].get() : nullptr; };
  const auto write = [&text](std::size_t i, int v) {
    if (eng::TextMesh* t = text(i)) t->setText(std::to_string(v));
  };
  if (Player::basicMode)
    if (const eng::TextMesh* first = text(0))
      for (std::size_t i = 1; i < reward.size(); ++i)
        if (eng::TextMesh* t = text(i)) t->setColor(first->color());
  show(textInfoCommunityMode, false);
  // Every figure starts at 0, so bonuses that do not apply read 0 rather than the scene's
  // placeholder text. A test flight stops right after this and never touches the reward record.
  for (std::size_t i = 0; i < reward.size(); ++i) write(i, 0);
  if (testFlight) return;

  // The code below indexes four cash slots directly, so a shorter record is padded with zeros
  // first.
  if (G::reward.size() < 4) G::reward.resize(4, 0);
  const auto slotIndex = [](eCash c) { return static_cast<std::size_t>(c); };
  // The slots as the mission earned them: a second fill of the window must not show the
  // secondary bonus inside the figures it lists on its own line.
  const auto earned = [&](eCash c) {
    return eng::saturatingSub(G::reward[slotIndex(c)], secondaryBonus_[slotIndex(c)]);
  };
  const bool hardcore = MUI_data::Get(eCheck::hardcoreMode);
  for (std::size_t i = 4; i-- > 0;) write(i, earned(static_cast<eCash>(i)));
  // The stored gold already includes the bonuses, which have lines of their own, so they are taken
  // out here. With 100 gold stored and a premium bonus of 30, figure 0 shows 70 and figure 7 shows
  // 30. In basic mode the hardcore bonus is removed the same way.
  int gold = earned(eCash::gold);
  if (G::IsPremiumMission()) gold = eng::saturatingSub(gold, G::GetPremiumMissionOrModeGoldReward(true));
  if (Player::basicMode && hardcore) gold = eng::saturatingSub(gold, G::GetHardcoreMode_basicModeGoldReward(true));
  write(0, gold);
  if (G::IsPremiumMission()) write(7, G::GetPremiumMissionOrModeGoldReward(true));
  if (hardcore) {
    if (Player::advancedMode) {
      const int bonus = G::GetHardcoreMode_advancedModeGoldReward(true);
      // In advanced mode the hardcore bonus is part of the exp slot, so it is subtracted there;
      // this overwrites the figure 3 written by the loop above.
      write(3, eng::saturatingSub(earned(eCash::exp), bonus));
      write(6, bonus);
    } else {
      write(6, G::GetHardcoreMode_basicModeGoldReward(true));
    }
  }
  if (secondaryCompleted) {
    // The bonus is shown on every fill, but enters the reward once a mission.
    const auto grant = [&](eCash c, int v) {
      if (secondaryBonusAdded_) return;
      // With 200 silver earned, the first fill shows 200, then raises the slot to 250 and
      // remembers 50. A second fill computes 250 - 50 and shows 200 again, while the slot stays at
      // 250.
      G::reward[slotIndex(c)] = eng::saturatingAdd(G::reward[slotIndex(c)], v);
      secondaryBonus_[slotIndex(c)] = v;
    };
    if (Player::advancedMode) {
      write(4, kSecondarySilver);
      write(5, kSecondaryExp);
      grant(eCash::silver, kSecondarySilver);
      grant(eCash::exp, kSecondaryExp);
    } else {
      write(4, G::GetSecondaryReward_basicModeGold());
      grant(eCash::gold, G::GetSecondaryReward_basicModeGold());
    }
    // Set only after all grants: advanced mode makes two, and setting it inside grant() would drop
    // the second.
    secondaryBonusAdded_ = true;
  }
  if (Player::advancedMode)
    if (eng::TextMesh* t = text(8)) t->setText("-" + std::to_string(Player::BaseCost()));
}

// Example for advanced mode: 30 gold with a premium bonus of 30 leaves nothing for the base line,
// so it is hidden; 31 gold shows it. An empty record counts as 0 gold.
void Mission::Condition_IsBaseGoldReward(ShowWhenScriptConditionResult& result) {
  using G = MissionGenerator;
  const int gold = G::reward.empty() ? 0 : G::reward[0];
  const int premium = G::IsPremiumMission() ? G::GetPremiumMissionOrModeGoldReward(true) : 0;
  result.ret = Player::basicMode || gold > premium;
}

void Mission::Condition_IsCommunityMode(ShowWhenScriptConditionResult& result) { result.ret = Player::communityMode; }
void Mission::Condition_IsNotCommunityMode(ShowWhenScriptConditionResult& result) {
  result.ret = !Player::communityMode;
}

void Mission::clearObjectives() {
  if (eng::TextMesh* t = goalText.get()) t->setText({});
  for (const auto& r : goalSymbol)
    if (eng::Renderer* s = r.get()) s->setEnabled(false);
}

void Mission::HideObjectives() { clearObjectives(); }

void Mission::showSymbol(std::size_t i, int cell, int colorIndex) {
  if (i >= goalSymbol.size()) return;
  eng::Renderer* r = goalSymbol[i].get();
  if (!r) return;
  const std::shared_ptr<eng::Material> m = r->material();
  if (m) {
    // Each cell is a quarter of the strip wide: cell 2 gives offset 0.5, and a cell above 3 is
    // held at 0.75, the last one.
    m->setTextureOffset("_MainTex", {0.25f * static_cast<float>(std::clamp(cell, 0, 3)), 0});
    // The target icons keep their health in the table's alpha; beside a line the icon is whole.
    eng::Color c = Radar::c[static_cast<std::size_t>(colorIndex)];
    c.a = 1;
    m->setColor("_Color", c);
  }
  r->setEnabled(true);
}

// One handle serves both panels, so starting the secondary panel also ends a primary one still
// waiting for its next rebuild.
void Mission::restartPanel(eng::Task task, const char* name) {
  if (panelTask_.running()) stopTask(panelTask_);
  panelTask_ = startTask(std::move(task), name);
}

void Mission::fillObjectives() {
  clearObjectives();
  const std::span<Task> all = tasks();
  const std::size_t icons = goalSymbol.size();
  std::size_t lines = 0;
  for (const Task& t : all)
    if (!t.GetText().empty()) ++lines;

  std::string text;
  std::size_t i = 0;
  int left = 0;
  for (const Task& t : all) {
    // Counted before the empty-line test, so a task without a panel line still adds its targets to
    // the enemies left. Leaving the loop early makes this sum incomplete, but the secondary part
    // that uses it is then not shown.
    if (t.type == eTask::destroyEnemy) left = eng::saturatingAdd(left, t.GetCount());
    const std::string line = t.GetText();
    if (line.empty()) continue;
    text += kObjectiveIndent + line + "\n";
    // A friend to protect in the friendly objective colour, everything else as an enemy objective.
    const eParty side = t.type == eTask::protectFriend ? eParty::friend_ : eParty::enemy;
    showSymbol(i, TaskTemplate::GetSymbol(t.eType), Radar::ColorIndex(side, true, false));
    ++i;
    // More lines than icons: the last icon's line tells of the rest instead.
    if (lines > icons && i + 1 >= icons) {
      text += Trl::Get("tMoreObjectivesOnList");
      break;
    }
  }
  // Room for two more lines: the secondary heading (no icon) and the enemies left (icon).
  if (i + 1 < icons) {
    showSymbol(i + 1, 0, Radar::ColorIndex(eParty::enemy, false, false));
    const int enemies = eng::saturatingAdd(left, HullManager::CountNonObjectiveEnemy());
    text += Trl::Get("tSecondaryObjective") + "\n" + kObjectiveIndent + Trl::GetFormat("tDestroyAllEnemies", enemies);
  }
  if (eng::TextMesh* g = goalText.get()) g->setText(std::move(text));
}

void Mission::fillSecondaryObjectives() {
  clearObjectives();
  showSymbol(1, 0, Radar::ColorIndex(eParty::enemy, false, false));
  if (eng::TextMesh* g = goalText.get())
    g->setText(Trl::Get("tSecondaryObjective") + "\n" + kObjectiveIndent +
               Trl::GetFormat("tDestroyAllEnemies", HullManager::CountEnemy()));
}

eng::Task Mission::ShowObjectives() {
  clearObjectives();
  // At night the panel dims, so it does not glare over the dark scene.
  if (MissionGenerator::nightMission)
    if (eng::TextMesh* g = goalText.get()) g->setColor({1, 1, 1, 0.5f});
  stopObjectives = false;
  for (;;) {
    co_await eng::Seconds{kObjectivesPeriod};
    // Tested after the wait and before the fill: whoever hides the panel also sets one of these
    // flags, so a task waking up later cannot write the text back.
    if (stopObjectives || gameOver) co_return;
    fillObjectives();
  }
}

eng::Task Mission::ShowSecondaryObjectives() {
  clearObjectives();
  // The primary phase ended by setting this flag, so it must be cleared or the new panel would
  // stop at its first wake-up.
  stopObjectives = false;
  for (;;) {
    co_await eng::Seconds{kObjectivesPeriod};
    if (stopObjectives || gameOver) co_return;
    fillSecondaryObjectives();
  }
}

// First half of losing the flown plane: the polls and panels see the flag at their next wake-up
// and return, while GameOver() opens the failure window separately.
void Mission::PrepareGameOver() {
  gameOver = true;
  if (Mission* m = instance.get()) m->HideObjectives();
}

// Shows the failure at once, without the 1 s wait of a failed objective. After a success or an
// earlier failure, failNow() ignores it.
void Mission::GameOver() {
  Mission* m = instance.get();
  if (!m || sceneLoading()) return;
  m->reason = Trl::Get("tFailReason_PlaneDestroyed");
  m->failNow(m->reason);
}

void Mission::IncreaseKillCount() {
  if (Mission* m = instance.get()) m->killsCount = eng::saturatingAdd(m->killsCount, 1);
}

int Mission::GetKillsCount() {
  const Mission* m = instance.get();
  return m ? m->killsCount : 0;
}

int Mission::GetTargetsCount() {
  int n = 0;
  for (const Task& t : MissionGenerator::tasks)
    if (t.type == eTask::destroyEnemy) n = eng::saturatingAdd(n, t.GetCount());
  return n;
}

// The flags are static, so they are reset for missions without a bridge task. With several bridge
// tasks the last one decides the objective flag; one that neither destroys nor protects clears it
// but keeps the party set earlier.
void Mission::SetBridgeParty() {
  Bridge::party = eParty::none;
  Bridge::isObjective = false;
  for (const Task& t : MissionGenerator::tasks) {
    if (!t.bridge) continue;
    Bridge::isObjective = false;
    if (t.type == eTask::destroyEnemy) {
      Bridge::party = eParty::enemy;
      Bridge::isObjective = true;
    } else if (t.type == eTask::protectFriend) {
      Bridge::party = eParty::friend_;
      Bridge::isObjective = true;
    }
  }
}

// Heading and x shift have opposite signs. An owned plane gets heading -50 and +800 in the
// morning, -20 and +100 at noon, and 50 and -800 in other weather; token planes use 2500 and 1000
// in place of 800 and 100.
std::optional<Mission::SpawnShift> Mission::WeatherShift(bool token) {
  if (Player::finishedMissions < 3) return std::nullopt;
  const float far = token ? 2500.0f : 800.0f;
  const float near = token ? 1000.0f : 100.0f;
  switch (MissionGenerator::weather) {
    case eWeather::morning:
    case eWeather::morningCloudy: return SpawnShift{-50, far};
    case eWeather::noon:
    case eWeather::noonCloudy: return SpawnShift{-20, near};
    default: return SpawnShift{50, -far};
  }
}

eng::SceneObject* Mission::SpawnPlayerPlane(PlayerPlane& pp, eng::Vec3 pos) {
  const std::optional<SpawnShift> shift = WeatherShift(false);
  // The shift moves the spawn point itself, so the plane never appears at the unshifted spot.
  if (shift) pos.x += shift->dx;
  eng::SceneObject* o = createPlane(pp.templateID, pos);
  if (!o) return nullptr;
  // Counted only once the object exists, so planes that could not be created do not affect the
  // solo decision.
  playerPlanesCount = eng::saturatingAdd(playerPlanesCount, 1);
  setFriend(*o);
  // A colorID of -1 selects the plane's own colour setup instead of a numbered one.
  if (pp.colorID == -1)
    eng::sendMessage(*o, "SetColorSetup", std::any(pp.colorSetup));
  else
    eng::sendMessage(*o, "SetColorID", pp.colorID);
  // The handlers receive the address of the career's plane, not a copy of it.
  eng::sendMessage(*o, "SetPlayerPlane", std::any(&pp));
  eng::sendMessage(*o, "SetPlayerTeam");
  eng::sendMessage(*o, "ApplyPilots", std::any(&pp));
  PlaneSteering::AddPlane(o->getComponent<PlaneBody>());
  eng::sendMessage(*o, "SetHeading", shift ? shift->heading : 0.0f);
  return o;
}

// Token planes have no owned plane behind them, so no pilots or colours are sent; the ordinary
// ones are made aces with all upgrades instead.
eng::SceneObject* Mission::SpawnPlayerTokenPlane(int t, eng::Vec3 pos) {
  const std::optional<SpawnShift> shift = WeatherShift(true);
  if (shift) pos.x += shift->dx;
  eng::SceneObject* o = createPlane(Premium::GetTokenPlane(t), pos);
  if (!o) return nullptr;
  playerPlanesCount = eng::saturatingAdd(playerPlanesCount, 1);
  setFriend(*o);
  eng::sendMessage(*o, "SetPlayerTeam");
  if (t == kKamikazeToken) {
    eng::sendMessage(*o, "SetKamikaze");
  } else {
    eng::sendMessage(*o, "SetAce");
    eng::sendMessage(*o, "AllUpgrades");
  }
  PlaneSteering::AddPlane(o->getComponent<PlaneBody>());
  // Unshifted token planes keep the template's own heading, which faces the same way as 0.
  eng::sendMessage(*o, "SetHeading", shift ? shift->heading : 0.0f);
  return o;
}

eng::Task Mission::SpawnPlayerPlanes() {
  playerPlanesCount = 0;
  // Slot 2 is at x 200 and height 560. With a friend to protect, the planes start at z -300
  // instead of -1000.
  const float z = hasProtectTask() ? -300.0f : -1000.0f;
  const auto slot = [z](int k) {
    return eng::Vec3{100.0f * static_cast<float>(k), kSlotHeight + 20.0f * static_cast<float>(k), z};
  };
  // A plane that cannot be created (an id outside the catalogue) leaves its slot to the next one.
  int k = 0;
  bool ready = false;
  if (const CustomMissionData* user = MissionGenerator::customMission.get()) {
    // A user mission brings its own planes: each becomes an owned plane of the temporary career,
    // fully crewed and upgraded to the mission's level.
    for (const CustomMissionPlane& p : user->planes) {
      auto pp = std::make_shared<PlayerPlane>(p.id);
      Player::AddPlayerPlane(pp);
      // The nation's random preset for the mission's climate, as for a new career's planes.
      pp->colorID = ChangeMaterial::GetNationColor(Player::nation);
      pp->loadoutID = p.loadoutID;
      pp->FillAllPilots();
      pp->InitCustomMissionUpgradesAndPilots(p.level);
      pp->InitHP();
      pp->state = ePlaneState::fly;
      if (SpawnPlayerPlane(*pp, slot(k))) ++k;
    }
  } else {
    for (const PlayerPlanePtr& pp : Player::planes) {
      if (!pp || pp->state != ePlaneState::fly || !pp->HasPilots()) continue;
      // Set before the spawn attempt, so the fallback below depends on having a plane fit to fly,
      // not on whether its creation succeeded.
      ready = true;
      if (SpawnPlayerPlane(*pp, slot(k))) ++k;
    }
    if (!ready) {
      // Nobody can fly: the first owned plane goes up alone. With no plane at all nothing
      // spawns and the controls' dead-plane watch ends the mission as failed.
      for (const PlayerPlanePtr& pp : Player::planes) {
        if (!pp) continue;
        SpawnPlayerPlane(*pp, {0, kSoloFallbackHeight, z});
        break;
      }
    }
  }
  // Token planes line up on the negative x side and start at 1, since x 0 belongs to the first
  // owned plane: the first is at x -100, height 540. The kamikaze planes continue the same count,
  // and unlike k it advances even when a spawn fails.
  int token = 1;
  const auto tokenSlot = [&token, z] {
    const float f = static_cast<float>(token++);
    return eng::Vec3{-100.0f * f, kSlotHeight + 20.0f * f, z};
  };
  const bool use[4] = {MissionGenerator::usePlane1, MissionGenerator::usePlane2, MissionGenerator::usePlane3,
                       MissionGenerator::usePlane4};
  for (int i = 0; i < 4; ++i)
    if (use[i]) SpawnPlayerTokenPlane(i, tokenSlot());
  if (MissionGenerator::useKamikaze)
    for (int i = 0; i < Premium::kamikazePlanesCnt; ++i) SpawnPlayerTokenPlane(kKamikazeToken, tokenSlot());

  // Control is handed over only after every plane has been added to the flight controls and has
  // had a frame to start.
  co_await eng::NextFrame{};
  if (PlaneSteering* s = PlaneSteering::instance.get()) s->NextPlane(false);
}

void Mission::resetStatics() {
  on = false;
  instance = nullptr;
  gameOver = false;
  secondaryCompleted = false;
}

// The quoted names are the keys by which fields and messages are looked up, so changing one means
// changing the data or sender that uses it.
ENG_REFLECT(Mission) {
  t.field("goalText", &Mission::goalText);
  t.field("goalSymbol", &Mission::goalSymbol);
  t.field("failText", &Mission::failText);
  t.field("failButton", &Mission::failButton);
  t.field("completeButton", &Mission::completeButton);
  t.field("questionButton", &Mission::questionButton);
  t.field("questionText", &Mission::questionText);
  t.field("reward", &Mission::reward);
  t.field("successWndNormalMode", &Mission::successWndNormalMode);
  t.field("successWndCommunityMode", &Mission::successWndCommunityMode);
  t.field("killPointsCommunityMode", &Mission::killPointsCommunityMode);
  t.field("textInfoCommunityNotLoggedToCloud", &Mission::textInfoCommunityNotLoggedToCloud);
  t.field("textInfoCommunityInEditor", &Mission::textInfoCommunityInEditor);
  t.field("textInfoCommunityMode", &Mission::textInfoCommunityMode);
  t.field("advancedModeLines", &Mission::advancedModeLines);
  t.field("hiddenUIWindow", &Mission::hiddenUIWindow);
  t.message("ContinueMission", &Mission::ContinueMission);
  t.message("EndMission", &Mission::EndMission);
  t.message("ClaimMissionReward", &Mission::ClaimMissionReward);
  t.message("OnSkipTutorial", &Mission::OnSkipTutorial);
  t.message("CancelHiddenUiMode", &Mission::CancelHiddenUiMode);
  t.message("Condition_IsCommunityMode", &Mission::Condition_IsCommunityMode);
  t.message("Condition_IsNotCommunityMode", &Mission::Condition_IsNotCommunityMode);
  t.message("Condition_IsBaseGoldReward", &Mission::Condition_IsBaseGoldReward);
}
