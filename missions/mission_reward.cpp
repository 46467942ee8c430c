// The reward of a generated mission: four amounts by cash kind (gold, silver, fuel, reputation),
// computed when the mission is generated and again whenever something that changes it happens
// (a commander skill learned, the double-reward video watched). The career pays the positive
// amounts when the player claims a won mission; the success window of the mission scene shows
// how the amounts were made up.
//
// Every sum saturates: skill levels come from a save and may be anything.
#include <cstddef>
#include <string>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/text_mesh.hpp"
#include "missions/mission_generator.hpp"

namespace {

constexpr int kBasicGold = 15;
constexpr int kCommunityGold = 10;
constexpr int kAdvancedGold = 3;
constexpr int kAdvancedSilver = 200;
constexpr int kAdvancedFuel = 250;
constexpr int kAdvancedExp = 10;
constexpr int kHardcoreBonus = 10;
constexpr int kSecondaryBasicGold = 5;
constexpr int kPremiumBasicGold = 25;
constexpr int kPremiumAdvancedGold = 30;

// The extra a campaign kind brings in advanced mode; the Premium kind has its own rule.
constexpr int kDefenseSilver = 70;
constexpr int kAttackFuel = 100;
constexpr int kNavalExp = 5;

// Each skill level adds this much to its slot.
constexpr int kGoldPerLevel = 3;
constexpr int kSilverPerLevel = 30;
constexpr int kFuelPerLevel = 50;
constexpr int kExpPerLevel = 2;

int& slot(eCash c) { return MissionGenerator::reward[static_cast<std::size_t>(c)]; }

void add(eCash c, int v) { slot(c) = eng::saturatingAdd(slot(c), v); }

bool hardcore() { return MUI_data::Get(eCheck::hardcoreMode); }

int doubledWhen(bool doubled, int v) { return doubled ? eng::saturatingMul(v, 2) : v; }

// A level below 0 (a damaged save) adds nothing rather than taking from the reward.
int levelBonus(eSkills s, int perLevel) {
  const int level = Player::GetSkill(s);
  return level > 0 ? eng::saturatingMul(level, perLevel) : 0;
}

}  // namespace

void MissionGenerator::GenerateReward() { ReGenerateReward(); }

void MissionGenerator::UpdateRewards() {
  GenerateReward();
  PrintS();
}

void MissionGenerator::ReGenerateReward() {
  if (reward.size() < 4) reward.resize(4, 0);
  // The slots computed this time. Doubling applies to them alone and to their fresh figures: a
  // reward recomputed after the video (a skill learned in the base) is twice the new base, never
  // four times the old one, and a slot the mode leaves alone is never doubled again.
  const std::size_t written = Player::basicMode || Player::communityMode ? 1 : 4;
  if (written == 1) {
    // Only gold: the career pays no silver, fuel or reputation in basic mode, and nothing at
    // all in community mode.
    int gold = Player::communityMode ? kCommunityGold : kBasicGold;
    if (IsPremiumMission() && !Player::communityMode)
      gold = eng::saturatingAdd(gold, GetCampaignTypeExtraReward(static_cast<int>(eCampaign::Premium), false));
    if (hardcore()) gold = eng::saturatingAdd(gold, kHardcoreBonus);
    slot(eCash::gold) = gold;
  } else {
    slot(eCash::gold) = kAdvancedGold;
    slot(eCash::silver) = kAdvancedSilver;
    slot(eCash::fuel) = kAdvancedFuel;
    slot(eCash::exp) = kAdvancedExp;
    if (campaignID >= 0) {
      const int extra = GetCampaignTypeExtraReward(campaignID, false);
      switch (static_cast<eCampaign>(campaignID)) {
        case eCampaign::Defense: add(eCash::silver, extra); break;
        case eCampaign::Attack: add(eCash::fuel, extra); break;
        case eCampaign::Naval: add(eCash::exp, extra); break;
        case eCampaign::Premium: add(eCash::gold, extra); break;
        default: break;
      }
    }
    if (hardcore()) add(eCash::exp, kHardcoreBonus);
    add(eCash::silver, levelBonus(eSkills::missionSilver, kSilverPerLevel));
    add(eCash::fuel, levelBonus(eSkills::missionFuel, kFuelPerLevel));
    add(eCash::exp, levelBonus(eSkills::missionExp, kExpPerLevel));
  }
  if (doubledRewardByVideo)
    for (std::size_t i = 0; i < written; ++i) reward[i] = eng::saturatingMul(reward[i], 2);
  // User missions pay nothing.
  if (customMission)
    for (int& r : reward) r = 0;
}

int MissionGenerator::GetCampaignTypeExtraReward(int campID, bool checkDoubleReward) {
  if (campID == static_cast<int>(eCampaign::Premium)) return GetPremiumMissionOrModeGoldReward(checkDoubleReward);
  if (Player::basicMode) return 0;
  switch (campID) {
    case static_cast<int>(eCampaign::Defense): return kDefenseSilver;
    case static_cast<int>(eCampaign::Attack): return kAttackFuel;
    case static_cast<int>(eCampaign::Naval): return kNavalExp;
    default: return 0;
  }
}

int MissionGenerator::GetPremiumMissionOrModeGoldReward(bool checkDoubleReward) {
  // Without a skill table GetSkill reads 0, which is the advanced base of 30.
  const int gold = Player::basicMode
                       ? kPremiumBasicGold
                       : eng::saturatingAdd(kPremiumAdvancedGold, levelBonus(eSkills::missionGold, kGoldPerLevel));
  return doubledWhen(checkDoubleReward && doubledRewardByVideo, gold);
}

int MissionGenerator::GetHardcoreMode_basicModeGoldReward(bool checkDoubleReward) {
  return doubledWhen(checkDoubleReward && doubledRewardByVideo, kHardcoreBonus);
}

int MissionGenerator::GetHardcoreMode_advancedModeGoldReward(bool checkDoubleReward) {
  return doubledWhen(checkDoubleReward && doubledRewardByVideo, kHardcoreBonus);
}

int MissionGenerator::GetSecondaryReward_basicModeGold() { return kSecondaryBasicGold; }

void MissionGenerator::SetDoubledRewardByVideo() {
  // A second video for the same mission must not double the doubled reward.
  if (doubledRewardByVideo) return;
  doubledRewardByVideo = true;
  for (int& r : reward) r = eng::saturatingMul(r, 2);
  if (MissionGenerator* g = instance.get()) g->PrintReward();
}

void MissionGenerator::PrintReward() {
  const auto show = [this](std::size_t text, std::size_t value) {
    if (text >= textReward.size() || value >= reward.size()) return;
    if (eng::TextMesh* t = textReward[text].get()) t->setText(std::to_string(reward[value]));
  };
  for (std::size_t i = 4; i-- > 0;) show(i, i);
  if (Player::basicMode) show(4, static_cast<std::size_t>(eCash::gold));
}
