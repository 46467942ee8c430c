// The daily gold reward of the base: due once per calendar day, 5 gold that grow by 2 with
// every mission won while it waits, claimed in the daily reward window.
//
// The reward belongs to the device, not to a career: its state is static and lives in three
// keys of the encrypting preferences store ("DailyRewardDate", "DailyReward_CurrDate",
// "DailyReward_CurrSum"); the claimed gold goes to the career being played.
#pragma once

#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/scene/reflect.hpp"
#include "missions/tutorial.hpp"

class DailyReward : public eng::Component {
  ENG_COMPONENT(DailyReward, eng::Component)
 public:
  static inline int initialReward = 5;
  static inline int rewardPerMission = 2;
  // Gold of the waiting reward; 0 = no reward waiting.
  static inline int currRewardSum = 0;
  // Local time at which the waiting reward became due.
  static inline eng::DateTime currRewardDate{1, 1, 1, 0, 0, 0, 0, 1, 1};  // MinDate()
  static inline eng::Ref<DailyReward> instance;

  eTutorial requiredTutorial = static_cast<eTutorial>(0);
  eng::Ref<eng::SceneObject> buttonActive;
  std::vector<eng::Ref<eng::SceneObject>> currentDayTexts;
  eng::Ref<eng::SceneObject> textRewardTitle;
  eng::Ref<eng::SceneObject> textRewardValue;
  eng::Ref<eng::SceneObject> textRewardDescription;
  eng::Ref<eng::SceneObject> buttonClaimReward;
  bool updateAfterCloseWindow = false;

  void awake() override;
  void start() override;
  void onDestroy() override;

  // Decides whether a reward is due and fills the button and the window.
  void UpdateReward();
  // The window's claim button: pays the waiting sum into the career and saves it.
  void OnClaimDailyReward();
  // The window's close button: refreshes the state after a claim.
  void OnCloseDailyRewardWindow();
  // Writes the local midnight of currRewardDate as the last claim day; removes the waiting keys.
  void SaveCurrRewardDate();

  // A won mission (not of a user campaign) grows a waiting reward.
  static void FinishedMission();
  [[nodiscard]] static bool IsButtonVisible();
  [[nodiscard]] static int GetInitialReward() { return initialReward; }
  [[nodiscard]] static int GetRewardPerMission() { return rewardPerMission; }
  [[nodiscard]] static eng::DateTime DateNow();
  // For developers: the last claim becomes yesterday's midnight, so a reward is due at the next check.
  static void DevTestResetTimer();

  // The sortable text form of a date-time ("2026-05-03T00:00:00") and its reader.
  [[nodiscard]] static std::string ToSortable(const eng::DateTime& t);
  [[nodiscard]] static std::optional<eng::DateTime> ParseSortable(std::string_view text);
  [[nodiscard]] static eng::DateTime MinDate() { return eng::DateTime{1, 1, 1, 0, 0, 0, 0, 1, 1}; }
  // Clears the statics so tests do not depend on their order.
  static void resetStatics();

 private:
  static void writeCurrRewardDate(const eng::DateTime& due);
  void setText(const eng::Ref<eng::SceneObject>& target, const std::string& text) const;
};
