// The current-mission record: which campaign is being played, how far each campaign has come,
// the home country and climate of the mission, and its reward.
//
// The record lives in static members of the generator component, so it survives every scene
// load. The career resets the campaign progress when a new career begins, saves and restores it
// with the nation save, and sets the climate of a new career. Generating missions from the
// record belongs to the generator itself and is added with it.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"

// Campaign kind of `MissionGenerator::campaignID`; -1 stands for a user mission.
enum class eCampaign : int { Tutorial = 0, Base = 1, Defense = 2, Attack = 3, Naval = 4, Premium = 5, num = 6 };

// Climate of a mission or a country.
enum class eCondition : int { england = 0, europe = 1, tropical = 2, winter = 3, desert = 4, num = 5 };

ENG_ENUM_NAMES(eCondition, {"england", 0}, {"europe", 1}, {"tropical", 2}, {"winter", 3}, {"desert", 4});

class MissionGenerator : public eng::Component {
  ENG_COMPONENT(MissionGenerator, eng::Component)
 public:
  // Number of campaign kinds whose progress the record keeps (Tutorial to Premium).
  static constexpr int kCampaignKinds = 6;

  // Campaign kind being played (`eCampaign` value), -1 for a user mission.
  static inline int campaignID = -1;
  // Per campaign kind the index of its next mission; empty until Init() creates it.
  static inline std::vector<int> missionID;
  // `Country.countryID` of the current country.
  static inline int countryID = 0;
  // Climate of the current mission.
  static inline eCondition areaType = eCondition::england;
  // Reward of the current mission by `eCash` order (gold, silver, fuel, reputation); empty until
  // the first reward is computed.
  static inline std::vector<int> reward;

  // A mission of a user campaign is being flown, and whether it is an editor test flight.
  static inline bool customMission = false;
  static inline bool customMissionIsTest = false;
  // The mission defends the home base (its task list holds the own-base target).
  static inline bool ourBaseMission = false;
  // Mission tokens armed for this mission: called squadrons, the four token planes, kamikaze.
  static inline bool bombersAssist = false;
  static inline bool fightersAssist = false;
  static inline bool usePlane1 = false;
  static inline bool usePlane2 = false;
  static inline bool usePlane3 = false;
  static inline bool usePlane4 = false;
  static inline bool useKamikaze = false;
  // The enemy nation lacks a unit that the mission being generated asks for.
  static inline bool missingEquipment = false;

  // Resets the campaign progress: campaign 0 and six zero mission indices.
  static void Init();
  // The mission was settled: the current campaign's next mission comes up. A user mission
  // keeps its own bookkeeping, and an editor test flight changes nothing.
  static void MissionFinished();
  // The equipment catalogue had no unit for an object of this mission: sets missingEquipment.
  static void MissingObjectForMission() { missingEquipment = true; }
  // Disarms all seven mission tokens.
  static void ResetTokens();
  // True while the current mission defends the home base.
  [[nodiscard]] static bool IsOurBaseMission() { return ourBaseMission; }
  // Back to the program-start values (tests).
  static void resetStatics();
};
