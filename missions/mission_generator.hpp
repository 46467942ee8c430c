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
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"
#include "missions/current_mission.hpp"

namespace eng {
class Template;
class Material;
class TextMesh;
}  // namespace eng
class CampaignTemplate;
class Country;
class CustomCampaignData;
class CustomMissionData;
class Location;
class NationCampaign;
class Squadron;
class MissionTemplate;
class TaskTemplate;
enum class eNation : int;

class MissionGenerator : public eng::Component {
  ENG_COMPONENT(MissionGenerator, eng::Component)
 public:
  // Number of campaign kinds whose progress the record keeps (Tutorial to Premium).
  static constexpr int kCampaignKinds = 6;
  // Slots of `squadrons`: objectives beyond them get no squadron.
  static constexpr int kMaxSquadrons = 32;
  // The generator object as content places it (its CampaignTemplate, regions, no texts).
  static constexpr std::string_view kGeneratorTemplate = "_PARAMETERS/MissionGenerator";
  // Name of the holder under which the generated squadrons survive the load of the mission scene.
  static constexpr std::string_view kMissionDataName = "Mission Data";

  // ---- members set in the scene ----
  // Generate the current mission when the component starts.
  bool initOnStart = true;
  // Per nation (`eNation` order) the template whose root carries its NationCampaign.
  std::vector<std::shared_ptr<eng::Template>> regions;
  // The briefing window's text; may be absent.
  eng::Ref<eng::TextMesh> text;
  // The briefing's reward texts.
  std::vector<eng::Ref<eng::TextMesh>> textReward;
  // The task template being turned into a squadron during GenerateSquadrons.
  static inline const TaskTemplate* taskT = nullptr;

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

  // ---- the generated parts of the record ----
  // The current country (one of the nation campaign's regions); none for a user mission's choice.
  static inline eng::Ref<Country> country;
  // The regions of the player's nation; none for a user mission.
  static inline eng::Ref<NationCampaign> nationCampaign;
  // The loaded campaign template ("MISSIONS/CAMPAIGNS/Campaign_" + campName) and the template
  // holding it (the record points into it).
  static inline eng::Ref<CampaignTemplate> campaignT;
  static inline std::shared_ptr<eng::Template> campaignTemplateRes;
  // The nation template the country and nationCampaign point into.
  static inline std::shared_ptr<eng::Template> regionsTemplate;
  // The generator's own CampaignTemplate: what the generated objectives need of a location.
  static inline eng::Ref<CampaignTemplate> campaignTemplate;
  // The "Mission Data" holder, kept across scene loads.
  static inline eng::Ref<eng::SceneObject> missionData;
  // Descriptor of the chosen location template.
  static inline eng::Ref<Location> location;
  // Generation overrides for tests: the country and the location id to use.
  static inline eng::Ref<Country> testCountry;
  static inline int testLocationID = -1;
  // Squadrons created so far, the id of the next one.
  static inline int sNum = 0;
  // The generator of the current scene.
  static inline eng::Ref<MissionGenerator> instance;
  // The object of the mission template built from the user mission (destroyed when dropped).
  static inline eng::Ref<eng::SceneObject> customMissionObject;
  // Bounds of the retries: how many times InitCurrentMission went round for missing equipment
  // and for no fitting location in its last call (read by tests and the print command).
  static inline int lastEquipmentRetries = 0;
  static inline int lastLocationRetries = 0;
  // The last call fell back to location 3 after every country had been tried.
  static inline bool lastLocationFallback = false;

  // ---- generation ----
  void start() override;
  // Campaign kind from the finished missions: Tutorial below 3, Base on multiples of 7, else
  // Defense.
  static void InitCampaignID();
  // Generates the whole record on `instance` (see the .cpp for the retries).
  void InitCurrentMission(bool forceResetCountry);
  // campaignID = i, any user mission dropped, then the mission generated anew on `instance`.
  static void SetCampaign(int i);
  // Buttons 0 to 3: Defense, Attack, Naval, Premium (test overrides cleared).
  static void SetMissionType(int i);
  static void SetMissionTypeWithTestCountry(int i, Country* c);
  static void SetMissionTypeWithTestCountryAndLocation(int i, Country* c, int locationId);
  // The countries the country choice draws from for the current mission template.
  [[nodiscard]] static std::vector<Country*> TestGetCurrentTargetCountries();
  // The first tutorial mission with fixed choices (the introduction scene).
  void InitFirstMission();
  // Selects a user mission: the player's nation becomes the campaign's, the mission template is
  // built from the mission.
  static void InitCustomMissionType(std::shared_ptr<CustomCampaignData> campaign,
                                    std::shared_ptr<CustomMissionData> mission, bool test);
  // Drops a user mission and everything built for it.
  static void ResetCustomMissionType();
  // Drops the selection (the briefing's back button); the holder stays.
  static void OnCancelCustomMissionType();
  // Destroys everything under the "Mission Data" holder (not the holder).
  static void ClearMissionData();
  // Destroys the scene objects of the previous squadrons.
  static void Clear();
  // Climate of the player's home country.
  [[nodiscard]] eCondition GetBaseAreaType() const;
  // The enemy: the user mission's; else by the player's nation (see the .cpp).
  [[nodiscard]] static eNation GetRandomEnemyNation(const Country* c);
  // One task per task template, one squadron per unit objective, the location requirements.
  static void GenerateSquadrons();
  // A new inactive squadron under the holder at pos, facing (0, pos.y, 0); none once the 32
  // slots are used (logged).
  static Squadron* AddSquadron(eng::Vec3 pos, std::shared_ptr<eng::Template> unit, eParty party, eng::Vec3 spread,
                               bool random);
  static Squadron* AddPlanes(std::shared_ptr<eng::Template> unit, eParty party);
  static Squadron* AddZeppelins(std::shared_ptr<eng::Template> unit, eParty party);
  static Squadron* AddBaloons(std::shared_ptr<eng::Template> unit, eParty party);
  static Squadron* AddGroundObjects(std::shared_ptr<eng::Template> unit, eParty party);
  static Squadron* AddConvoy(std::shared_ptr<eng::Template> unit, eParty party);
  static Squadron* AddTrain(std::shared_ptr<eng::Template> unit, eParty party);
  static Squadron* AddBoats(std::shared_ptr<eng::Template> unit, eParty party);
  // Terrain height type and a location of the country that fits the requirements.
  static void LoadRandomLocationTemplate();
  // country = the nation campaign's country of countryID (the home country when unknown).
  static void RestoreCountry();
  // Keeps or draws the country of the mission.
  static void InitCountry(bool forceResetCountry);

  // ---- briefing ----
  // The briefing into `text` (and "TextChanged"), then the reward texts.
  void Print();
  static void PrintS();
  // Location line and objectives.
  [[nodiscard]] static std::string GetBriefing();
  [[nodiscard]] static std::string GetTasksText();

  // ---- reward ----
  // The reward of the mission being generated (ReGenerateReward).
  static void GenerateReward();
  // Computes `reward` from the career's mode, the campaign kind, hardcore mode and the mission
  // skills; doubled when the video was watched; all zero for a user mission.
  static void ReGenerateReward();
  // GenerateReward, then the briefing of `instance` printed again.
  static void UpdateRewards();
  // The extra of a campaign kind: in advanced mode Defense 70 (silver), Attack 100 (fuel),
  // Naval 5 (reputation); in both modes Premium gives GetPremiumMissionOrModeGoldReward.
  [[nodiscard]] static int GetCampaignTypeExtraReward(int campID, bool checkDoubleReward);
  // Gold of a Premium campaign mission: 25 in basic mode, 30 + 3 a missionGold level in
  // advanced mode; twice that when checkDoubleReward and the reward was doubled.
  [[nodiscard]] static int GetPremiumMissionOrModeGoldReward(bool checkDoubleReward);
  // The hardcore-mode bonus (gold in basic mode, reputation in advanced mode): 10, or 20 when
  // checkDoubleReward and the reward was doubled.
  [[nodiscard]] static int GetHardcoreMode_basicModeGoldReward(bool checkDoubleReward);
  [[nodiscard]] static int GetHardcoreMode_advancedModeGoldReward(bool checkDoubleReward);
  // Gold of the secondary objective in basic mode.
  [[nodiscard]] static int GetSecondaryReward_basicModeGold();
  // The double-reward video was watched: the reward doubles once and the briefing shows it.
  static void SetDoubledRewardByVideo();
  // The briefing's reward texts: texts 0 to 3 the four slots, text 4 the gold in basic mode.
  void PrintReward();

  // Back to the program-start values (tests).
  static void resetStatics();

 private:
  eng::Task StartupTask();
  // One pass of the generation; false when it must go round again (see InitCurrentMission).
  bool generateOnce(bool& forceResetCountry, int& equipmentTries, int& locationTries,
                    std::vector<const Country*>& triedCountries);
  // Loads the nation campaign of the player's nation from `regions`.
  void loadNationCampaign();
};
