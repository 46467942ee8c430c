// User campaigns: the campaigns players build in the mission editor, fly, and share.
//
// A campaign travels as one line of text (the campaign format): fields joined by "|" at the
// campaign level, ";" inside a mission and "#" inside a translated name. The same text is
// stored under "Custom_<campaignUID>" in the encrypting store, carried in the cloud save,
// uploaded to and downloaded from the community server and read when a user mission is flown,
// so every writer and reader goes through the operations here. The text has no version field;
// the readers accept the two older shapes found in stored data (a name without "#", a mission
// without its trailing enemy nation).
//
// Reading is all or nothing: a text is outside input, so a reader either fills the record
// whole or leaves it as it was and says why (the mission, the field and the value).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/vec.hpp"
#include "missions/current_mission.hpp"
#include "online/cloud_save_saves.hpp"

enum class eNation : int;

// A text in several languages (campaign and mission names). Pairs keep the order in which
// their languages were added; a stored name holds at least one language, none twice.
class CustomMissionTranslatedText {
 public:
  static constexpr std::string_view defLang = "EN";

  // Language code in which the author wrote the text.
  std::string editorLang;
  std::vector<std::pair<std::string, std::string>> lang2text;

  // Empty: no editor language, no texts (community rows before their title arrives).
  CustomMissionTranslatedText() = default;
  // Editor language "EN" and {"EN": text}.
  explicit CustomMissionTranslatedText(std::string text);

  // editorLang, then "#code#text" per pair; ";", "|" and "#" inside texts become blanks.
  [[nodiscard]] std::string StoreToString() const;
  // Never fails: one piece is an old plain name ({"EN": the text}); otherwise the editor
  // language and then code/text pairs, an unpaired last piece ignored and a repeated language
  // keeping its first text. (The campaign and mission readers refuse those two faults.)
  void LoadFromString(std::string_view save);

  // The text of lang; when it is absent (or empty and retDefault is set) and retDefault is set:
  // the "EN" text if present (even empty), else the first non-empty text, else "???".
  [[nodiscard]] std::string GetText(std::string_view lang, bool retDefault) const;
  [[nodiscard]] std::string GetEditorText() const { return GetText(editorLang, true); }
  // The interface language's text (with fall-back) when community texts are translated, else
  // the "EN" text with fall-back.
  [[nodiscard]] std::string GetLocalizedText() const;
  // Replaces or adds the text of lang; a new language or a changed text marks the editor's
  // current campaign changed.
  void SetText(std::string_view lang, std::string text);

  friend bool operator==(const CustomMissionTranslatedText&, const CustomMissionTranslatedText&) = default;
};

// One objective of a user mission: side, unit kind, units per wave, waves.
struct CustomMissionTask {
  eTask type = eTask::destroyEnemy;
  eqType eqKind = eqType::fighter;
  int count = 1;
  int waves = 1;

  CustomMissionTask() = default;
  CustomMissionTask(eTask t, eqType k, int c, int w) : type(t), eqKind(k), count(c), waves(w) {}
  friend bool operator==(const CustomMissionTask&, const CustomMissionTask&) = default;
};

// One player plane of a user mission: the plane template id (may contain blanks), the index of
// its weapon loadout and its upgrade and pilot level.
struct CustomMissionPlane {
  std::string id;
  int loadoutID = 0;
  int level = 1;

  CustomMissionPlane() = default;
  CustomMissionPlane(std::string planeId, int loadout, int lvl)
      : id(std::move(planeId)), loadoutID(loadout), level(lvl) {}
  friend bool operator==(const CustomMissionPlane&, const CustomMissionPlane&) = default;
};

class CustomMissionData {
 public:
  CustomMissionTranslatedText missionName;
  int locationID = 1;
  eTerrainH terrainHeightType = eTerrainH::plain;
  // Seed of the relief for the generated height types; drawn from the game's random generator
  // (0 to 999999) when the mission is made.
  int terrainHeightRSeed = 0;
  // The three channel scales of a custom relief (terrainHeightType num).
  eng::Vec3 customTerrainHeight{100, 100, 100};
  eCondition terrainCondition = eCondition::europe;
  // A night mission stores eWeather::num.
  eWeather weatherType = eWeather::noon;
  std::vector<CustomMissionTask> tasks;
  std::vector<CustomMissionPlane> planes;
  eNation enemyNation;

  CustomMissionData();

  [[nodiscard]] std::string StoreToString() const;
  // Reads one mission record with the campaign reader's checks. On a fault returns false with
  // the reason (field and value) and leaves the mission unchanged. What the record does not hold
  // is kept: the custom heights of a generated relief, the enemy of an old record without one;
  // an enemy that is no nation reads as none (us) with a warning.
  [[nodiscard]] bool LoadFromString(std::string_view save, std::string* reason = nullptr);
};

class CustomCampaignData {
 public:
  static constexpr std::string_view saveKeyPrefix = "Custom_";
  static constexpr int minRating = 1;
  static constexpr int maxRating = 5;

  enum class eDifficulty : int { All = 0, Easy = 1, Medium = 2, Hard = 3 };
  enum class eSortBy : int { CompletedMissions = 0, Rating = 1, New = 2, Random = 3, CompletedCampaigns = 4 };

  // Local identity; -1 in the editor for no campaign, 0 for a new one never saved.
  int campaignUID = 0;
  eNation nation;
  CustomMissionTranslatedText campaignName;
  bool active = false;
  eDifficulty difficulty = eDifficulty::Easy;
  // Missions in flying order; shared so that the generator and the screens can hold the one
  // being flown and find it again by identity.
  std::vector<std::shared_ptr<CustomMissionData>> missions;
  // Unsaved edits exist (not stored).
  bool changed = false;
  // The server's identity of a campaign downloaded from the community (not stored).
  std::int64_t guid = 0;
  // The campaign lives under SaveKey(campaignUID) in the store: read by Load or written by the
  // editor (not part of the text). Uid 0 is both a stored key and "never saved", so only this
  // flag tells the editor whether a save keeps the key or takes a new uid. A campaign filled by
  // LoadFromString alone is not stored.
  bool stored = false;

  CustomCampaignData();

  // The storage key of a campaign uid: "Custom_" followed by the uid in decimal.
  [[nodiscard]] static std::string SaveKey(int uid) { return std::string(saveKeyPrefix) + std::to_string(uid); }

  [[nodiscard]] std::string StoreToString() const;
  // Reads a whole campaign, every mission checked. Refused, with the mission, field and value:
  // fewer fields than the counts announce (or more), a field that is not a number (NaN and
  // infinity included), a nation other than en, rus or ger, a value outside its table (climate,
  // weather, height type, difficulty, task side or kind), a location without its template
  // "MISSIONS/LOCATION_<id>", more than MissionEditor's task, plane or mission limits, a plane
  // outside the catalogue, a loadout the plane lacks (0 always passes), a name without a language
  // or with one twice. Counts, waves, levels and custom heights out of range are clamped with a
  // warning. On a fault returns false with the reason and leaves the campaign unchanged (its guid
  // is never part of the text). A mission whose enemy the campaign's nation cannot fight gets the
  // first possible enemy and marks the campaign changed.
  [[nodiscard]] bool LoadFromString(std::string_view save, std::string* reason = nullptr);

  // en and rus fight ger; ger fights rus, then en; other nations have none.
  [[nodiscard]] std::vector<eNation> GetPossibleEnemies() const;
  // Position of that very mission object, -1 when it is not one of this campaign's.
  [[nodiscard]] int GetMissionIndex(const CustomMissionData* mission) const;

  // Writes the text under SaveKey(campaignUID) and flushes the store.
  void Save() const;
  // Reads the text stored under "Custom_<uid>"; a missing key or a refused text (logged with
  // its key) leaves the campaign as it was (false). The key wins over the text's first field: the
  // campaign takes uid `uid` (a text that says otherwise is logged), so that saving it writes back
  // under the key it came from and never over another campaign.
  bool Load(int uid);

  // The properties that travel with a campaign text in the cloud, in this order: "active"
  // ("1" when the fourth field is above 0, else "0"), "title" (Base64 of the third field),
  // "author_difficulty" (fifth field), "missions" (sixth field) and "nation" (second field).
  // Numbers are read and written again; a missing or unreadable number is logged and sent as 0.
  [[nodiscard]] static CloudSave_Properties GetSaveCloudProperties(const std::string& save);
};

// One row of the community server's campaign list.
class ServerCustomCampaignItem {
 public:
  std::int64_t guid = 0;
  CustomMissionTranslatedText trlTitle;
  int account_id = 0;
  std::string player_name;
  int author_difficulty = 0;
  int missions = 0;
  int nation = 0;
  int rating_cnt = 0;
  float rating_avrg = 0;
  float rating_weight = 0;
  int difficulty_cnt = 0;
  float difficulty_avrg = 0;
  int difficulty_lvl = 0;
  int totalgames_cnt = 0;
  int totalgames2_cnt = 0;
  std::string save;
};
