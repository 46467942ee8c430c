// The current-mission record: which campaign is being played, how far each campaign has come,
// the home country, the mission template with its objectives, the climate, weather and terrain
// of the mission, its tokens and its reward.
//
// The record lives in static members of the generator component, so it survives every scene
// load. The career resets the campaign progress when a new career begins, saves and restores it
// with the nation save, and sets the climate of a new career. The world builders, the mission
// scene and the briefing read it through the queries below; the kind rules tell the editor and
// the generator which objectives fit a location and a nation.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"

namespace eng {
class Template;
class Material;
}  // namespace eng
class CustomCampaignData;
class CustomMissionData;
class Location;
class Squadron;
class MissionTemplate;
enum class eNation : int;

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

  // The selected user campaign and mission (none for a campaign mission), and whether the
  // mission is the editor's test flight.
  static inline std::shared_ptr<CustomCampaignData> customCampaign;
  static inline std::shared_ptr<CustomMissionData> customMission;
  static inline bool customMissionIsTest = false;
  // Whether the mission defends the home base while no mission template is loaded (then
  // there are no task templates to ask); with a template IsOurBaseMission() reads its tasks.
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

  // Highest location id of generated missions (ids 0 to 7), and the ids the editor offers.
  static constexpr int maxLocation = 7;
  static constexpr int maxLocationAll = 12;
  static constexpr int locationFirstIdx = 1;

  // The current mission template (a campaign's mission, or the one built from a user mission).
  static inline eng::Ref<MissionTemplate> missionT;
  // Runtime objectives, one per task template in template order; the mission scene polls these.
  static inline std::vector<Task> tasks;
  // Squadrons generated for the mission, in creation order; the mission scene starts them.
  static inline std::vector<eng::Ref<Squadron>> squadrons;
  // Nation of the enemy forces (secondary fighters are of its fighter kind).
  static inline eNation enemyNation = static_cast<eNation>(0);
  // Location template id ("MISSIONS/LOCATION_" + id); -1 when no location fits.
  static inline int locationID = 1;
  // The location template the mission scene places at the origin; none until a location is chosen.
  static inline std::shared_ptr<eng::Template> locationTemplate;
  static inline eTerrainH hType = eTerrainH::mountains;
  static inline eWeather weather = eWeather::morning;
  static inline bool nightMission = false;
  // The mission has a train objective: the roads are railways with steel bridges.
  static inline bool train = false;
  // Forest template of the climate; loaded on first demand when none is set.
  static inline std::shared_ptr<eng::Template> forestTemplate;
  static inline bool doubledRewardByVideo = true;
  // Town anti-aircraft removal scale, (finished missions - 1) / 20 in whole numbers.
  static inline float townAADeleteMul = -1;

  // Resets the campaign progress: campaign 0 and six zero mission indices.
  static void Init();
  // The mission was settled: the current campaign's next mission comes up. A user mission
  // keeps its own bookkeeping, and an editor test flight changes nothing.
  static void MissionFinished();
  // The equipment catalogue had no unit for an object of this mission: sets missingEquipment.
  static void MissingObjectForMission() { missingEquipment = true; }
  // Disarms all seven mission tokens.
  static void ResetTokens();

  // ---- queries on the record (all read the task templates of missionT) ----
  // The player's home base is attacked: some task template has kind ourBase. False for a user
  // mission. Without a mission template the ourBaseMission flag answers.
  [[nodiscard]] static bool IsOurBaseMission();
  // Some objective is a refinery, storage, fuel tank, factory or town anti-aircraft (not the
  // airfield, headquarters, coal mine or home base).
  [[nodiscard]] static bool IsTown();
  // The kind of the last town-structure objective (102 to 110), else 0.
  [[nodiscard]] static eqType GetTownType();
  // Over the town-structure objectives in order, protect sets friend and destroy sets enemy; the
  // last one wins; none without any.
  [[nodiscard]] static eParty GetTownParty();
  // GetTownParty(), or when that is none the same rule over the ammunition and fuel convoys,
  // the trains and the bridge (a tanks convoy does not count).
  [[nodiscard]] static eParty GetTownBridgeParty();
  // Full-screen colour style: 9 at night, else climate + 1, 0 for an unknown climate.
  [[nodiscard]] static int GetColorSetup();
  [[nodiscard]] static int GetColorSetup(int climate) { return climate >= 0 && climate <= 4 ? climate + 1 : 0; }
  // The town tint of the climate (the shader colour "_HueColor").
  [[nodiscard]] static eng::Color GetTownHue() { return townHue[climateIndex(areaType)]; }
  [[nodiscard]] static bool IsPremiumMission() { return campaignID == static_cast<int>(eCampaign::Premium); }
  // forestTemplate, loaded first from "MISSIONS/" + the climate's forest when none is set.
  [[nodiscard]] static std::shared_ptr<eng::Template> GetForestTemplate();
  // The bridge template: steel railway bridges on a train mission, stone road bridges otherwise.
  [[nodiscard]] static std::string_view BridgeTemplatePath() {
    return train ? "BRIDGES/Bridge_steel_train" : "BRIDGES/Bridge_stone_road";
  }
  // The template at BridgeTemplatePath(); none when the content lacks it.
  [[nodiscard]] static std::shared_ptr<eng::Template> GetBridgeTemplate();
  // A fresh instance of the climate's material set ("MISSIONS/" + missionMat), made a child of
  // the current Location when there is one; its renderer's materials (0 ground, 1 shore,
  // 2 water, 3 rail, 4 road). Empty when the content lacks the set. A new object every call.
  [[nodiscard]] static std::vector<std::shared_ptr<eng::Material>> GetMissionMaterials();
  // The rail material (slot 3) on a train mission, else the road material (slot 4); none when
  // the set lacks it.
  [[nodiscard]] static std::shared_ptr<eng::Material> GetRoadMaterial();
  // Asks every squadron's unit template with a livery to load its default texture.
  static void PreloadMaterials();

  // ---- kind rules ----
  [[nodiscard]] static bool IsTownEqType(eqType t) {
    return static_cast<int>(t) >= static_cast<int>(eqType::refinery) &&
           static_cast<int>(t) <= static_cast<int>(eqType::ourBase);
  }
  // The objective's object count can be edited (convoys and single structures have none).
  [[nodiscard]] static bool IsTaskUsingObjectsCount(eqType t) { return eqTypeRow(t).count; }
  // Only fighter and bomber objectives come in waves.
  [[nodiscard]] static bool IsTaskUsingWavesCount(eqType t) { return eqTypeRow(t).waves; }
  // The location has what an objective of the kind needs; markers, grounded planes, the
  // spotlight, the artillery and the home base fit no location.
  [[nodiscard]] static bool IsTaskValidInLocation(eqType t, const Location& l);
  // Every kind but the zeppelin fits every nation; see IsZeppelinsValidInNation.
  [[nodiscard]] static bool IsTaskValidInNation(eqType t, eTask side, eNation n);
  // Zeppelins are enemies of the en and rus campaigns and friends of the ger campaign.
  [[nodiscard]] static bool IsZeppelinsValidInNation(eTask side, eNation n);
  // ---- mission scene ----
  // Resets every task, starts every generated squadron ("StartSquadron") and the called
  // bomber and fighter squadrons of the tokens.
  static void SpawnObjects();
  // The bomber token used during the flight: a bomber squadron joins and the mission is not solo.
  static void SpawnLateBomberAssist();
  // An extra enemy fighter squadron of num planes a wave, two waves, started at once.
  static void SpawnSecondaryFighters(int num);

  // Back to the program-start values (tests).
  static void resetStatics();
};
