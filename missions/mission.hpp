// Mission: the controller of the mission scene. It places the location template of the current
// mission, spawns the player's planes into the flight controls, starts the generated squadrons,
// polls the objectives and ends the flight in failure or success; on the player's claim it pays
// the reward into the career in a fixed order.
//
// Start-up (frame F is the first frame in which the record holds a location template):
//   at once `on` is set; at F the template is placed at the origin, the effect pool and sounds
//   are prepared, the tasks are taken from the record, the player-plane spawn task starts and the
//   bridges learn their party; at F + 1 the player takes the first plane; at F + 2 the squadrons
//   start; at F + 3 the objective poll starts: it waits 5 s and then checks every 2.1 s, so the
//   first check comes 7.1 s after it began. Every check logs
//   "Objective check at <t> s: <none|completed|failed>".
//
// The objectives panel starts 2 s into the poll and follows the open tasks; it is hidden at the
// ends, when the primary objectives are done and when the flown plane is lost.
//
// The ends log "Mission end: success" or "Mission end: failure: <reason>". EndMission and
// ClaimMissionReward act once per mission: a second click on the claim button, or a late timer,
// pays nothing twice.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"
#include "ui/show_when_script_condition.hpp"

namespace eng {
class Renderer;
class TextMesh;
}  // namespace eng
class PlayerPlane;

class Mission : public eng::Component {
  ENG_COMPONENT(Mission, eng::Component)
 public:
  // Planes of the player sit in slots 100 m apart, climbing 20 m a slot, at this height.
  static constexpr float kSlotHeight = 520;
  static constexpr float kSoloFallbackHeight = 500;

  // Seconds between two rebuilds of the objectives panel.
  static constexpr float kObjectivesPeriod = 1.123f;
  // Blanks before an objective line, the room its icon takes.
  static constexpr const char* kObjectiveIndent = "     ";

  // ---- set in the scene ----
  // The objectives panel: one text of "\n"-separated lines and the icon renderers beside them
  // (icon k beside line k). Each icon shows one cell of a four-cell strip, chosen by its
  // material's "_MainTex" offset, tinted through "_Color".
  eng::Ref<eng::TextMesh> goalText;
  std::vector<eng::Ref<eng::Renderer>> goalSymbol;
  eng::Ref<eng::TextMesh> failText;
  eng::Ref<eng::SceneObject> failButton;      // opens the failure window on "Click"
  eng::Ref<eng::SceneObject> completeButton;  // opens the success window on "Click"
  eng::Ref<eng::SceneObject> questionButton;  // opens the question window on "Click"
  eng::Ref<eng::TextMesh> questionText;
  // The success window's numbers: 0 gold without the bonuses, 1 silver, 2 fuel, 3 reputation
  // without the hardcore bonus, 4 secondary bonus (silver, in basic mode gold), 5 its
  // reputation, 6 hardcore bonus, 7 Premium bonus, 8 base upkeep.
  std::vector<eng::Ref<eng::TextMesh>> reward;
  eng::Ref<eng::SceneObject> successWndNormalMode;               // the reward part of the success window
  eng::Ref<eng::SceneObject> successWndCommunityMode;            // what a community mission shows instead
  eng::Ref<eng::TextMesh> killPointsCommunityMode;               // the kills of a community mission
  eng::Ref<eng::SceneObject> textInfoCommunityNotLoggedToCloud;  // the result is not sent
  eng::Ref<eng::SceneObject> textInfoCommunityInEditor;          // a test flight records nothing
  eng::Ref<eng::SceneObject> textInfoCommunityMode;              // hidden outside community mode
  // Lines of the reward part that mean something only in advanced mode (silver, fuel,
  // reputation, upkeep): hidden in basic mode.
  std::vector<eng::Ref<eng::SceneObject>> advancedModeLines;
  eng::Ref<eng::SceneObject> hiddenUIWindow;  // the hide-interface overlay

  // ---- mission state ----
  bool primaryCompleted = false;
  bool solo = false;  // the player flew alone
  int killsCount = 0;
  bool stopObjectives = false;  // the objectives panel stops updating
  int playerPlanesCount = 0;
  std::string reason;  // the failure reason

  // ---- static state ----
  static inline bool on = false;  // a mission is running
  static inline eng::Ref<Mission> instance;
  static inline bool gameOver = false;            // the flown plane was lost
  static inline bool secondaryCompleted = false;  // every enemy was destroyed

  // The objectives being polled: the record's tasks.
  [[nodiscard]] static std::span<Task> tasks();

  // ---- entry points of the flight controls (act on the instance, nothing without one) ----
  static void PrepareGameOver();
  static void GameOver();

  // killsCount + 1 when a mission instance exists (an enemy destroyed by the player's shot).
  static void IncreaseKillCount();
  // The damage model's listener: a kill credited to the player raises the running mission's count.
  static void CountPlayerKill(Hull& hull, bool byPlayer);
  // killsCount of the instance, 0 without one.
  [[nodiscard]] static int GetKillsCount();
  // Objects left over all destroyEnemy tasks (saturating).
  [[nodiscard]] static int GetTargetsCount();

  // The verdict over all tasks; a failure sets reason.
  eTaskResult Evaluate();
  // The player chose to go on after the primary objectives: the secondary phase starts.
  void ContinueMission();
  // Success: fills the success window and opens it. Once per mission; nothing during a scene load.
  void EndMission();
  // Pays the career in order (see the .cpp). Once per mission.
  void ClaimMissionReward();
  void OnSkipTutorial();
  void OnSpawnLateBomberAssist() { solo = false; }
  void CancelHiddenUiMode();
  // Fills the success window: the reward broken down into its parts, or in community mode the
  // kills. Adds the secondary-objective bonus to the reward, on the first call of a mission only.
  void Print();
  // Visibility conditions of the windows' community texts (also by message).
  void Condition_IsCommunityMode(ShowWhenScriptConditionResult& result);
  void Condition_IsNotCommunityMode(ShowWhenScriptConditionResult& result);
  // The success window's gold line: always in basic mode; in advanced mode when the gold is more
  // than the Premium bonus (0 outside a Premium campaign mission).
  void Condition_IsBaseGoldReward(ShowWhenScriptConditionResult& result);

  // ---- spawns ----
  // The player's planes: slots, tokens, kamikaze planes (see the .cpp for the layout).
  eng::Task SpawnPlayerPlanes();
  // One owned plane at pos; none when its id is not a plane of the catalogue.
  eng::SceneObject* SpawnPlayerPlane(PlayerPlane& pp, eng::Vec3 pos);
  // Token plane t (0 to 3, 47 for the kamikaze plane) at pos.
  eng::SceneObject* SpawnPlayerTokenPlane(int t, eng::Vec3 pos);
  // The weather's heading and x shift for spawns from 3 finished missions on; none before.
  struct SpawnShift {
    float heading = 0;
    float dx = 0;
  };
  [[nodiscard]] static std::optional<SpawnShift> WeatherShift(bool token);
  // Sets the bridges' party and objective flag from the bridge tasks.
  static void SetBridgeParty();

  // ---- objectives panel ----
  // Empty text, every icon hidden.
  void HideObjectives();
  // The open objectives, rebuilt every kObjectivesPeriod until stopObjectives or gameOver: a
  // line with its icon per task that has a panel line, then the secondary objective (destroy
  // every enemy) with the enemies left, when icons remain for it. Tasks beyond the icons are
  // summed up by the more-objectives note, which takes the last icon's line.
  eng::Task ShowObjectives();
  // The secondary phase: the heading and the enemies left, rebuilt like ShowObjectives.
  eng::Task ShowSecondaryObjectives();

  // Whether the reward was claimed and the success window opened (tests and log checks).
  [[nodiscard]] bool rewardClaimed() const { return rewardClaimed_; }
  [[nodiscard]] bool ended() const { return ended_; }

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Back to the program-start values (tests).
  static void resetStatics();

 private:
  eng::Task startUp();
  eng::Task objectivePoll();
  eng::Task soloDecision();
  eng::Task missionFailed();
  eng::Task primaryCompletedTask();
  eng::Task secondaryPoll();
  // One rebuild of each panel.
  void fillObjectives();
  void fillSecondaryObjectives();
  // Empties the panel's text and hides its icons; the start of every rebuild.
  void clearObjectives();
  // Icon i (when it exists) shows strip cell `cell` in colour entry `colorIndex` of the radar's
  // table.
  void showSymbol(std::size_t i, int cell, int colorIndex);
  // Stops the panel task that is running, so a new one never races it for the panel.
  void restartPanel(eng::Task task, const char* name);
  void click(const eng::Ref<eng::SceneObject>& button);
  void failNow(const std::string& why);

  double pollStart_ = 0;
  eng::TaskHandle panelTask_;
  bool ended_ = false;
  bool failed_ = false;
  bool rewardClaimed_ = false;
  // The secondary bonus went into the reward (once a mission), and what it added by cash kind.
  bool secondaryBonusAdded_ = false;
  std::array<int, 4> secondaryBonus_{};
};
