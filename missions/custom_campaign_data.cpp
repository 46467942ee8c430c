#include "missions/custom_campaign_data.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/mui_data.hpp"
#include "core/platform.hpp"
#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "editor/mission_editor.hpp"
#include "engine/core/log.hpp"
#include "engine/math/random.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/scene_object.hpp"
#include "flight/bomb_bay.hpp"
#include "flight/plane_body.hpp"
#include "online/cloud_save_utils.hpp"
#include "world/terrain_gen4.hpp"

namespace {

// The field at a position (0-based) read as a whole number; 0 and a warning when it is
// missing or not a number.
int numberField(const std::vector<std::string_view>& fields, std::size_t idx, std::string_view what) {
  if (idx < fields.size())
    if (const auto v = textrules::parseInt(textrules::trim(fields[idx]))) return *v;
  eng::log::warn("Custom campaign: field '{}' missing or not a number, sent as 0", what);
  return 0;
}

// A stored value as it appears in a reason: quoted, cut short, control bytes shown as "?", so
// that a broken text cannot flood or garble the log.
std::string shownValue(std::string_view value) {
  constexpr std::size_t kShown = 40;
  std::string out = "\"";
  for (std::size_t i = 0; i < value.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    out += c < 0x20 || c == 0x7f ? '?' : value[i];
  }
  if (value.size() > kShown) out += "...";
  return out + "\"";
}

// ";", "|" and "#" would cut a text out of its level, so they become blanks.
std::string blanked(std::string_view text) {
  std::string out(text);
  std::replace_if(
      out.begin(), out.end(), [](char c) { return c == ';' || c == '|' || c == '#'; }, ' ');
  return out;
}

// One decimal, invariant notation, halves rounded away from zero (150.25 is "150.3"); a value
// that rounds to zero is written "0.0" (never "-0.0"), and one that is not finite (only an
// in-memory edit can make one) as "0.0".
std::string oneDecimal(float v) {
  const double tenths = std::round(static_cast<double>(v) * 10.0);
  if (!std::isfinite(tenths) || tenths == 0) return "0.0";
  return fmt::format("{:.1f}", tenths / 10.0);
}

template <class E>
std::string num(E v) {
  return std::to_string(static_cast<int>(v));
}

// Walks the fields of one record in order. Every read either gives a value or sets `reason`
// (field, value and what is wrong with it); nothing is kept from a record that failed.
class FieldReader {
 public:
  explicit FieldReader(std::vector<std::string_view> fields) : fields_(std::move(fields)) {}

  [[nodiscard]] std::size_t left() const { return fields_.size() - pos_; }
  std::string_view next() { return fields_[pos_++]; }

  // The next field as a 32-bit whole number.
  std::optional<int> integer(std::string_view field) {
    if (!need(1, field)) return std::nullopt;
    const std::string_view text = next();
    if (auto v = textrules::parseInt(textrules::trim(text))) return v;
    return fail(field, text, "not a whole number");
  }
  // The next field as a whole number from lo to hi; `table` says what the values mean.
  std::optional<int> oneOf(std::string_view field, int lo, int hi, std::string_view table) {
    const std::size_t at = pos_;
    const auto v = integer(field);
    if (!v) return std::nullopt;
    if (*v >= lo && *v <= hi) return v;
    return fail(field, fields_[at], fmt::format("not {}", table));
  }
  // A count of entries with `per` fields each: from 0 to max, and the record must hold them.
  std::optional<int> count(std::string_view field, int max, std::size_t per) {
    const std::size_t at = pos_;
    const auto v = integer(field);
    if (!v) return std::nullopt;
    if (*v < 0) return fail(field, fields_[at], "a negative count");
    if (*v > max) return fail(field, fields_[at], fmt::format("more than {}", max));
    const std::size_t wanted = static_cast<std::size_t>(*v) * per;
    if (left() < wanted)
      return fail(field, fields_[at], fmt::format("announces {} more fields, the record has {}", wanted, left()));
    return v;
  }
  // The next field as a finite number in any invariant notation.
  std::optional<double> real(std::string_view field) {
    if (!need(1, field)) return std::nullopt;
    const std::string_view text = next();
    if (auto v = textrules::parseInvariantNumber(text); v && std::isfinite(*v)) return v;
    return fail(field, text, "not a finite number");
  }
  bool need(std::size_t n, std::string_view field) {
    if (left() >= n) return true;
    reason = fmt::format("{}: the record ends before it", field);
    return false;
  }
  std::nullopt_t fail(std::string_view field, std::string_view value, std::string_view why) {
    reason = fmt::format("{} {}: {}", field, shownValue(value), why);
    return std::nullopt;
  }

  std::string reason;

 private:
  std::vector<std::string_view> fields_;
  std::size_t pos_ = 0;
};

// value clamped to lo..hi; a warning names the field when it had to move.
template <class T>
T clamped(T value, T lo, T hi, std::string_view field, std::vector<std::string>& warnings) {
  if (value >= lo && value <= hi) return value;
  const T c = std::clamp(value, lo, hi);
  warnings.push_back(fmt::format("{} {} out of {} to {}, set to {}", field, value, lo, hi, c));
  return c;
}

// A stored name record: like CustomMissionTranslatedText::LoadFromString, but a record without
// any language and text, or with a language twice, is refused (this game never writes one).
bool readName(std::string_view text, std::string_view field, CustomMissionTranslatedText& out, std::string& reason) {
  CustomMissionTranslatedText name;
  name.LoadFromString(text);
  // Written back, a name without any language would read as a plain old name: refused.
  if (name.lang2text.empty()) {
    reason = fmt::format("{} {}: no language with its text", field, shownValue(text));
    return false;
  }
  const auto pieces = textrules::split(text, '#');
  for (std::size_t i = 1; i + 1 < pieces.size(); i += 2)
    for (std::size_t j = i + 2; j + 1 < pieces.size(); j += 2)
      if (pieces[i] == pieces[j]) {
        reason = fmt::format("{} {}: the language {} occurs twice", field, shownValue(text), shownValue(pieces[i]));
        return false;
      }
  out = std::move(name);
  return true;
}

// The template of a plane of the catalogue; none for an id that names no template, or a
// template that is not a plane (the squadron templates share the folder).
std::shared_ptr<eng::Template> planeTemplate(std::string_view id) {
  const auto path = PlaneBody::TemplatePath(id);
  if (!path) return nullptr;
  auto plane = eng::Resources::current().load<eng::Template>(*path);
  if (!plane || plane->roots().empty() || !plane->getComponent<PlaneBody>()) return nullptr;
  return plane;
}

// Number of weapon loadouts of a plane template (0 for a plane without a bomb bay).
int loadoutCount(const eng::Template& plane) {
  const BombBay* bay = plane.root().getComponentInChildren<BombBay>(true);
  return bay ? static_cast<int>(bay->loadout.size()) : 0;
}

// The bounds of one custom height channel, as the terrain builder takes them.
struct Bounds {
  const char* field;
  float lo, hi;
};

// Reads one mission record into `m` (which keeps what the record does not hold: the custom
// heights of a generated relief, the enemy nation of an old record without one). Clamped values
// are noted in `warnings`; on a fault `reason` says why and `m` may be half filled.
bool readMission(std::string_view save, CustomMissionData& m, std::string& reason, std::vector<std::string>& warnings) {
  FieldReader r(textrules::split(save, ';'));
  const auto failed = [&] {
    reason = r.reason;
    return false;
  };
  const auto refuse = [&](std::string why) {
    reason = std::move(why);
    return false;
  };
  if (!readName(r.next(), "missionName", m.missionName, reason)) return false;

  const auto location = r.integer("locationID");
  if (!location) return failed();
  if (!eng::Resources::current().exists<eng::Template>("MISSIONS/LOCATION_" + std::to_string(*location)))
    return refuse(fmt::format("locationID {}: no location template", *location));
  m.locationID = *location;

  const auto height = r.oneOf("terrainHeightType", 0, static_cast<int>(eTerrainH::num), "a height type (0 to 11)");
  const auto seed = height ? r.integer("terrainHeightRSeed") : std::nullopt;
  if (!seed) return failed();
  m.terrainHeightType = static_cast<eTerrainH>(*height);
  m.terrainHeightRSeed = *seed;
  if (m.terrainHeightType == eTerrainH::num) {
    const Bounds bounds[] = {{"customTerrainHeight x", TerrainHeight::customXmin, TerrainHeight::customXmax},
                             {"customTerrainHeight y", TerrainHeight::customYmin, TerrainHeight::customYmax},
                             {"customTerrainHeight z", TerrainHeight::customZmin, TerrainHeight::customZmax}};
    float* const channels[] = {&m.customTerrainHeight.x, &m.customTerrainHeight.y, &m.customTerrainHeight.z};
    for (int i = 0; i < 3; ++i) {
      const auto v = r.real(bounds[i].field);
      if (!v) return failed();
      // Clamped as a double first: a huge value must not overflow the float.
      const double c = clamped<double>(*v, bounds[i].lo, bounds[i].hi, bounds[i].field, warnings);
      *channels[i] = static_cast<float>(c);
    }
  }

  const auto climate = r.oneOf("terrainCondition", 0, static_cast<int>(eCondition::num) - 1, "a climate (0 to 4)");
  const auto weather =
      climate ? r.oneOf("weatherType", 0, static_cast<int>(eWeather::num), "a weather (0 to 6)") : std::nullopt;
  if (!weather) return failed();
  m.terrainCondition = static_cast<eCondition>(*climate);
  m.weatherType = static_cast<eWeather>(*weather);

  const auto taskCount = r.count("tasks", MissionEditor::maxTasks, 4);
  if (!taskCount) return failed();
  m.tasks.clear();
  for (int i = 0; i < *taskCount; ++i) {
    const std::string at = fmt::format("task {} ", i + 1);
    const auto side = r.oneOf(at + "type", 0, 3, "a task side (0 to 3)");
    std::optional<int> kind;
    if (side) {
      const std::string_view text = r.next();
      kind = textrules::parseInt(textrules::trim(text));
      if (!kind || !eng::enumHasValue<eqType>(*kind) || *kind == static_cast<int>(eqType::num))
        return refuse(fmt::format("{}eqType {}: not a unit kind", at, shownValue(text)));
    }
    const auto count = kind ? r.integer(at + "count") : std::nullopt;
    const auto waves = count ? r.integer(at + "waves") : std::nullopt;
    if (!waves) return failed();
    m.tasks.emplace_back(static_cast<eTask>(*side), static_cast<eqType>(*kind),
                         clamped(*count, 1, MissionEditor::maxTaskObjectsCount, at + "count", warnings),
                         clamped(*waves, 1, MissionEditor::maxTaskWavesCount, at + "waves", warnings));
  }

  const auto planeCount = r.count("planes", MissionEditor::maxPlanes, 3);
  if (!planeCount) return failed();
  m.planes.clear();
  for (int i = 0; i < *planeCount; ++i) {
    const std::string at = fmt::format("plane {} ", i + 1);
    const std::string id(r.next());
    const auto plane = planeTemplate(id);
    if (!plane) return refuse(fmt::format("{}id {}: not a plane of the catalogue", at, shownValue(id)));
    const auto loadout = r.integer(at + "loadoutID");
    const auto level = loadout ? r.integer(at + "level") : std::nullopt;
    if (!level) return failed();
    // Loadout 0 is the plane's standard arming, which every plane has.
    if (*loadout != 0 && (*loadout < 0 || *loadout >= loadoutCount(*plane)))
      return refuse(fmt::format("{}loadoutID {}: {} has no such loadout", at, *loadout, shownValue(id)));
    m.planes.emplace_back(id, *loadout, clamped(*level, 1, MissionEditor::maxPlaneLevel, at + "level", warnings));
  }

  // Records written before the enemy nation was stored end here.
  if (r.left() == 0) return true;
  const auto enemy = r.integer("enemyNation");
  if (!enemy) return failed();
  if (r.left() > 0) return refuse(fmt::format("{} more fields after enemyNation", r.left()));
  // An unknown nation reads as none; the campaign reader then picks one its nation can fight.
  if (*enemy < 0 || *enemy >= static_cast<int>(eNation::num)) {
    warnings.push_back(fmt::format("enemyNation {} is not a nation, read as none", *enemy));
    m.enemyNation = eNation::us;
  } else {
    m.enemyNation = static_cast<eNation>(*enemy);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- translated text

CustomMissionTranslatedText::CustomMissionTranslatedText(std::string text) : editorLang(defLang) {
  lang2text.emplace_back(std::string(defLang), std::move(text));
}

std::string CustomMissionTranslatedText::StoreToString() const {
  std::string out = editorLang;
  for (const auto& [lang, text] : lang2text) out += "#" + lang + "#" + blanked(text);
  return out;
}

void CustomMissionTranslatedText::LoadFromString(std::string_view save) {
  lang2text.clear();
  const auto pieces = textrules::split(save, '#');
  if (pieces.size() == 1) {
    editorLang = defLang;
    lang2text.emplace_back(std::string(defLang), std::string(save));
    return;
  }
  editorLang = pieces[0];
  for (std::size_t i = 1; i + 1 < pieces.size(); i += 2) {
    const std::string_view lang = pieces[i];
    // A repeated language keeps its first text, so no language is ever held twice.
    const bool known = std::any_of(lang2text.begin(), lang2text.end(), [&](const auto& p) { return p.first == lang; });
    if (!known) lang2text.emplace_back(std::string(lang), std::string(pieces[i + 1]));
  }
}

std::string CustomMissionTranslatedText::GetText(std::string_view lang, bool retDefault) const {
  for (const auto& [code, text] : lang2text)
    if (code == lang && (!retDefault || !text.empty())) return text;
  if (!retDefault) return {};
  for (const auto& [code, text] : lang2text)
    if (code == defLang) return text;
  for (const auto& [code, text] : lang2text)
    if (!text.empty()) return text;
  return "???";
}

std::string CustomMissionTranslatedText::GetLocalizedText() const {
  if (MUI_data::Get(eCheck::translateCommunityTexts)) return GetText(Trl::GetCurrentLanguageCode(), true);
  return GetText(defLang, true);
}

void CustomMissionTranslatedText::SetText(std::string_view lang, std::string text) {
  bool changed = true;
  const auto it = std::find_if(lang2text.begin(), lang2text.end(), [&](const auto& p) { return p.first == lang; });
  if (it == lang2text.end()) {
    lang2text.emplace_back(std::string(lang), std::move(text));
  } else {
    changed = it->second != text;
    it->second = std::move(text);
  }
  if (!changed) return;
  if (MissionEditor* editor = MissionEditor::instance.get()) editor->SetChanged();
}

// ---------------------------------------------------------------- mission

CustomMissionData::CustomMissionData()
    : missionName(Platform::quarnel() ? "新任务" : "New mission"),
      terrainHeightRSeed(eng::Random::global().rangeInclusive(0, 999999)),
      enemyNation(eNation::us) {}

std::string CustomMissionData::StoreToString() const {
  std::vector<std::string> f;
  f.push_back(missionName.StoreToString());
  f.push_back(std::to_string(locationID));
  f.push_back(num(terrainHeightType));
  f.push_back(std::to_string(terrainHeightRSeed));
  if (terrainHeightType == eTerrainH::num)
    for (float v : {customTerrainHeight.x, customTerrainHeight.y, customTerrainHeight.z}) f.push_back(oneDecimal(v));
  f.push_back(num(terrainCondition));
  f.push_back(num(weatherType));
  f.push_back(std::to_string(tasks.size()));
  for (const CustomMissionTask& t : tasks) {
    f.push_back(num(t.type));
    f.push_back(num(t.eqKind));
    f.push_back(std::to_string(t.count));
    f.push_back(std::to_string(t.waves));
  }
  f.push_back(std::to_string(planes.size()));
  for (const CustomMissionPlane& p : planes) {
    f.push_back(blanked(p.id));
    f.push_back(std::to_string(p.loadoutID));
    f.push_back(std::to_string(p.level));
  }
  f.push_back(num(enemyNation));
  std::string out;
  for (std::size_t i = 0; i < f.size(); ++i) out += (i ? ";" : "") + f[i];
  return out;
}

bool CustomMissionData::LoadFromString(std::string_view save, std::string* reason) {
  CustomMissionData read = *this;
  std::string why;
  std::vector<std::string> warnings;
  if (!readMission(save, read, why, warnings)) {
    if (reason) *reason = why;
    return false;
  }
  for (const std::string& w : warnings) eng::log::warn("Custom mission: {}", w);
  *this = std::move(read);
  return true;
}

// ---------------------------------------------------------------- campaign

CustomCampaignData::CustomCampaignData()
    : nation(eNation::en), campaignName(Platform::quarnel() ? "新竞赛" : "New campaign") {}

std::string CustomCampaignData::StoreToString() const {
  std::string out = fmt::format("{}|{}|{}|{}|{}|{}", campaignUID, num(nation), campaignName.StoreToString(),
                                active ? 1 : 0, num(difficulty), missions.size());
  for (const auto& m : missions) out += "|" + (m ? m->StoreToString() : CustomMissionData().StoreToString());
  return out;
}

bool CustomCampaignData::LoadFromString(std::string_view save, std::string* reason) {
  CustomCampaignData read;
  std::vector<std::string> warnings;
  std::string why;
  const auto refuse = [&](std::string text) {
    if (reason) *reason = std::move(text);
    return false;
  };
  FieldReader r(textrules::split(save, '|'));
  const auto uid = r.integer("campaignUID");
  const auto nat = uid ? r.oneOf("nation", 1, 3, "en (1), rus (2) or ger (3)") : std::nullopt;
  if (!nat) return refuse(r.reason);
  if (!r.need(1, "campaignName")) return refuse(r.reason);
  if (!readName(r.next(), "campaignName", read.campaignName, why)) return refuse(why);
  const auto act = r.integer("active");
  const auto diff = act ? r.oneOf("difficulty", 0, 3, "a difficulty (0 to 3)") : std::nullopt;
  const auto count = diff ? r.count("missions", MissionEditor::maxMissionsInCampaign, 1) : std::nullopt;
  if (!count) return refuse(r.reason);
  if (r.left() > static_cast<std::size_t>(*count))
    return refuse(fmt::format("{} more fields after the last mission", r.left() - static_cast<std::size_t>(*count)));
  read.campaignUID = *uid;
  read.nation = static_cast<eNation>(*nat);
  read.active = *act > 0;
  read.difficulty = static_cast<eDifficulty>(*diff);
  const std::vector<eNation> enemies = read.GetPossibleEnemies();
  for (int i = 0; i < *count; ++i) {
    auto m = std::make_shared<CustomMissionData>();
    std::vector<std::string> missionWarnings;
    if (!readMission(r.next(), *m, why, missionWarnings)) return refuse(fmt::format("mission {}: {}", i + 1, why));
    for (const std::string& w : missionWarnings) warnings.push_back(fmt::format("mission {}: {}", i + 1, w));
    // A mission against a nation this campaign cannot fight (or an old one without an enemy)
    // gets the first possible enemy, and the editor offers to save the correction.
    if (std::find(enemies.begin(), enemies.end(), m->enemyNation) == enemies.end()) {
      m->enemyNation = enemies.front();
      read.changed = true;
    }
    read.missions.push_back(std::move(m));
  }
  for (const std::string& w : warnings) eng::log::warn("Custom campaign {}: {}", read.campaignUID, w);
  // The server's identity is not part of the text: a campaign keeps the one it was given.
  read.guid = guid;
  *this = std::move(read);
  return true;
}

std::vector<eNation> CustomCampaignData::GetPossibleEnemies() const {
  switch (nation) {
    case eNation::en:
    case eNation::rus: return {eNation::ger};
    case eNation::ger: return {eNation::rus, eNation::en};
    default: return {};
  }
}

int CustomCampaignData::GetMissionIndex(const CustomMissionData* mission) const {
  if (!mission) return -1;
  for (std::size_t i = 0; i < missions.size(); ++i)
    if (missions[i].get() == mission) return static_cast<int>(i);
  return -1;
}

void CustomCampaignData::Save() const {
  SaveWrapper::SetString(SaveKey(campaignUID), StoreToString());
  SaveWrapper::Save();
}

bool CustomCampaignData::Load(int uid) {
  const std::string key = SaveKey(uid);
  const std::string text = SaveWrapper::GetString(key);
  if (text.empty()) return false;
  std::string reason;
  if (!LoadFromString(text, &reason)) {
    eng::log::error("Custom campaign {} cannot be read: {}", key, reason);
    return false;
  }
  if (campaignUID != uid)
    eng::log::warn("Custom campaign {}: the text says uid {}; the key's uid is kept", key, campaignUID);
  campaignUID = uid;
  stored = true;
  return true;
}

CloudSave_Properties CustomCampaignData::GetSaveCloudProperties(const std::string& save) {
  const auto fields = textrules::split(save, '|');
  CloudSave_Properties props;
  props.emplace_back("active", numberField(fields, 3, "active") > 0 ? "1" : "0");
  props.emplace_back("title", CloudSave_Utils::EncodeBase64(fields.size() > 2 ? fields[2] : std::string_view()));
  props.emplace_back("author_difficulty", std::to_string(numberField(fields, 4, "difficulty")));
  props.emplace_back("missions", std::to_string(numberField(fields, 5, "missions")));
  props.emplace_back("nation", std::to_string(numberField(fields, 1, "nation")));
  return props;
}
