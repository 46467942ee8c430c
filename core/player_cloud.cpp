// The saves as the cloud sees them: the GameplayCloudSave JSON object that bundles the common
// and nation texts unchanged, the save set around it with the editor's campaigns, import,
// comparison and preview of sets, and the two operations that reach the cloud controller.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "core/mui_data.hpp"
#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "core/text_rules.hpp"
#include "core/trl.hpp"
#include "editor/mission_editor.hpp"
#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "missions/custom_campaign_data.hpp"
#include "online/cloud_save_controller.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_user_session.hpp"

namespace {

constexpr int kNations = static_cast<int>(eNation::num);

// Export, import and preview all build their field names here, so this spelling is the stored
// format: nation 2 is "nation_2" in advanced mode and "nation_2_basic" in basic mode.
std::string nationField(int n, bool advanced) { return "nation_" + std::to_string(n) + (advanced ? "" : "_basic"); }

// The object of a gameplay text when it is a JSON object whose fields are all strings.
std::optional<nlohmann::ordered_json> parseGameplay(const std::string& text) {
  // With exceptions switched off, malformed text comes back as a discarded value, which the next
  // check turns into nothing.
  auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // One field that is not a string rejects the whole object. The callers read fields with
  // get<std::string>(), which would throw on a number or a nested object.
  for (const auto& [key, value] : j.items())
    if (!value.is_string()) return std::nullopt;
  return j;
}

std::string trimmed(const std::string& s) {
  // Text made only of blanks yields an empty string. Once a first non-blank is found, the search
  // for the last one cannot fail.
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

// An unreadable gameplay text and one without a "common" field both give an empty string, so a
// caller cannot tell the two apart.
std::string commonOf(const std::string& gameplay) {
  const auto j = parseGameplay(gameplay);
  if (!j || !j->contains("common")) return {};
  return (*j)["common"].get<std::string>();
}

std::string gameplayOf(const CloudSave_Saves& saves) { return saves.GetSave(CloudSave_Game::gameplaySaveName); }

// The storage key of a campaign save name "Custom_<digits>" (prefix case ignored, the uid
// written again in decimal); nothing for any other name.
std::optional<std::string> campaignKeyOf(const std::string& name) {
  const std::string_view prefix = CustomCampaignData::saveKeyPrefix;
  if (!textrules::startsWithIgnoreCase(name, prefix)) return std::nullopt;
  const std::string_view digits = std::string_view(name).substr(prefix.size());
  // "Custom_" stops here for want of digits and "Custom_12a" for its letter, while "custom_12"
  // goes on and gets the key of uid 12.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // Digits alone do not guarantee a value, since the number may be too large for an int; hence the
  // test of the result.
  const auto uid = textrules::parseInt(digits);
  if (!uid) return std::nullopt;
  return CustomCampaignData::SaveKey(*uid);
}

}  // namespace

// Not a pure read: ExportGameplayCloudSave may call SaveCommon, and so write to the local saves,
// before it bundles them.
CloudSave_Saves Player::ExportCloudSave() {
  CloudSave_Saves saves;
  saves.AddSave(CloudSave_Game::gameplaySaveName, ExportGameplayCloudSave());
  for (const auto& [name, save] : MissionEditor::ExportCloudSave()) saves.AddSave(name, save.save, save.properties);
  return saves;
}

// The campaigns are only collected in the loop and written after the gameplay text has been
// accepted, so a false result leaves the stored campaigns as they were. Names that differ only in
// prefix case, such as "Custom_7" and "custom_7", enter the list under the same key, in the order
// of the set.
bool Player::ImportCloudSave(const CloudSave_Saves& saves) {
  std::vector<std::pair<std::string, std::string>> campaigns;
  for (int i = 0; i < saves.GetSavesCount(); ++i) {
    const std::string name = saves.GetSaveName(i);
    // The gameplay save is imported separately below; without this line it would be logged as
    // skipped.
    if (textrules::equalsIgnoreCase(name, CloudSave_Game::gameplaySaveName)) continue;
    if (const auto key = campaignKeyOf(name))
      campaigns.emplace_back(*key, saves.GetSave(i));
    else
      eng::log::warn("Cloud save import: save '{}' skipped", name);
  }
  if (!ImportGameplayCloudSave(gameplayOf(saves))) return false;
  MissionEditor::ImportCloudSave(campaigns);
  return true;
}

// Only the gameplay texts decide; campaigns have no influence. The cast needs CompareSaveResult to
// keep the numbers of CompareGameplayCloudSaves: 0 equal, 1 better, 2 worse, 3 conflict.
CloudSave_GameInterface::CompareSaveResult Player::CompareSave(const CloudSave_Saves& saves1,
                                                               const CloudSave_Saves& saves2) {
  return static_cast<CloudSave_GameInterface::CompareSaveResult>(
      CompareGameplayCloudSaves(gameplayOf(saves1), gameplayOf(saves2)));
}

std::string Player::GetSavePreview(const CloudSave_Saves& saves) { return GetSavePreview(gameplayOf(saves)); }

void Player::SaveImmediatelyAfterImportantChange() {
  // Save comes first because the export bundles stored texts, not the values in memory.
  Save();
  CloudSave_Controller::ResetLastSendTime();
  CloudSave_Controller::Instance().TrySendChangedLocalSave();
}

void Player::DeleteAllSaves(bool deleteOnCloud) {
  for (bool advanced : {false, true})
    for (int n = 0; n < kNations; ++n) SaveWrapper::DeleteKey(GetSaveKey(static_cast<eNation>(n), advanced));
  SaveWrapper::DeleteKey(GetCommonSaveKey());
  SaveWrapper::Save();
  MissionEditor::DeleteAllCampaigns();
  // The values in memory must go as well as the keys, or the next Save would write the deleted
  // career back.
  ResetValues();
  ResetCommonValues();
  MUI_data::Set(eCheck::showSelectMode, true);
  MUI_data::Save();
  CloudSave_Controller::ResetLastSendTime();
  if (deleteOnCloud) CloudSave_Controller::Instance().TrySendDeletedSave();
}

// Works on the real storage: the given text replaces the local saves. The result is the number of
// nations that load; 0 also stands for a failed import, which the log tells apart.
int Player::TestCloudSave(const std::string& save) {
  ResetValues();
  ResetCommonValues();
  CloudSave_Saves set;
  set.AddSave(CloudSave_Game::gameplaySaveName, save);
  if (!ImportCloudSave(set)) {
    eng::log::error("TestCloudSave: the gameplay text could not be imported");
    return 0;
  }
  LoadCommon();
  int loaded = 0;
  for (int n = 0; n < kNations; ++n) {
    // Load works on the nation selected here, and the reset before it keeps values of the previous
    // nation from showing up in this one. The loop does not switch advancedMode, and it leaves the
    // last nation selected.
    nation = static_cast<eNation>(n);
    ResetValues();
    const bool ok = Load();
    if (ok) ++loaded;
    eng::log::info("TestCloudSave: nation {} {}: {}", n, advancedMode ? "advanced" : "basic",
                   ok ? "loaded, missions " + std::to_string(finishedMissions) : std::string("no career"));
  }
  return loaded;
}

std::string Player::ExportGameplayCloudSave() {
  nlohmann::ordered_json j = nlohmann::ordered_json::object();
  std::string common;
  if (HasCommonSave()) {
    // The saves began before this account logged in: record the account first.
    if (GetSaveCloudUserId() == 0 && CloudSave_UserSession::logged_account_id != 0) SaveCommon();
    common = SaveWrapper::GetString(GetCommonSaveKey());
  } else {
    // Without a stored common text a generated one takes its place, so "common" is present in each
    // export.
    common = GetCommonSaveString(true);
  }
  j["common"] = common;
  for (bool advanced : {false, true})
    for (int n = 0; n < kNations; ++n) {
      const std::string key = GetSaveKey(static_cast<eNation>(n), advanced);
      // A nation without a save gets no field at all; ImportGameplayCloudSave reads that absence
      // as "delete this career", which makes an export and import reproduce the same set of saves.
      if (SaveWrapper::HasKey(key)) j[nationField(n, advanced)] = SaveWrapper::GetString(key);
    }
  // A stored text that is not valid UTF-8 must not stop the export (the writer would throw);
  // only such bytes are replaced.
  return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Replaces rather than merges: a text holding just "common" and "nation_0" keeps the advanced
// career of nation 0 and deletes the keys of all other nations and modes.
bool Player::ImportGameplayCloudSave(const std::string& cloudSave) {
  // An unreadable text must not count as "no saves": that would delete every career.
  const auto j = parseGameplay(cloudSave);
  if (!j) {
    eng::log::error("Cloud save import: not a gameplay save object, nothing changed");
    return false;
  }
  for (const auto& [key, value] : j->items()) {
    // This pass only warns. An unknown field neither stops the import nor reaches storage.
    bool known = key == "common";
    for (bool advanced : {false, true})
      for (int n = 0; n < kNations; ++n) known = known || key == nationField(n, advanced);
    if (!known) eng::log::warn("Cloud save import: unknown save '{}' skipped", key);
  }
  SaveWrapper::SetString(GetCommonSaveKey(), j->contains("common") ? (*j)["common"].get<std::string>() : "");
  for (bool advanced : {false, true})
    for (int n = 0; n < kNations; ++n) {
      const std::string field = nationField(n, advanced);
      const std::string key = GetSaveKey(static_cast<eNation>(n), advanced);
      if (j->contains(field))
        SaveWrapper::SetString(key, (*j)[field].get<std::string>());
      else
        SaveWrapper::DeleteKey(key);
    }
  SaveWrapper::Save();
  // A running game still holds the old careers in memory. Clearing both flags before Init makes it
  // start over from the texts just stored.
  if (initialized) {
    initialized = false;
    commonDataInitialized = false;
    Init();
  }
  return true;
}

// The verdict is about gameplay1 as seen against gameplay2, so swapping the arguments swaps better
// and worse.
int Player::CompareGameplayCloudSaves(const std::string& gameplay1, const std::string& gameplay2) {
  constexpr int kEqual = 0, kBetter = 1, kWorse = 2, kConflict = 3;
  const std::string t1 = trimmed(gameplay1);
  const std::string t2 = trimmed(gameplay2);
  // Also settles the case of two empty texts, so at most one is empty in the two checks below.
  if (t1 == t2) return kEqual;
  if (t1.empty()) return kWorse;
  if (t2.empty()) return kBetter;
  std::uint32_t u1 = 0, u2 = 0, a1 = 0, a2 = 0;
  int c1 = 0, c2 = 0;
  LoadCommon(commonOf(t1), u1, a1, c1);
  LoadCommon(commonOf(t2), u2, a2, c2);
  // Zero means no account recorded and loses to any account: 0 against 42 is worse, 42 against 0
  // better, 42 against 43 a conflict whatever the counters say.
  if (u1 != u2) {
    if (u1 == 0) return kWorse;
    if (u2 == 0) return kBetter;
    return kConflict;
  }
  // With the same account the higher counter wins, 7 against 5 being better. Equal counters count
  // as equal even though the texts differ.
  if (c1 > c2) return kBetter;
  if (c1 < c2) return kWorse;
  return kEqual;
}

// The order of the labels must match the five columns that GetSavePreview prints line by line.
std::string Player::GetSavePreviewLabels() {
  return Trl::Get("tCloudLabelNations") + "\n" + Trl::Get("tCloudLabelMissions") + "\n" +
         Trl::Get("tCloudLabelPlanes") + "\n" + Trl::Get("tCloudLabelPilots") + "\n" + Trl::Get("tCloudLabelGold");
}

std::string Player::GetSavePreview(const std::string& gameplay) {
  // Per mode (0 basic, 1 advanced): nations, missions, planes, pilots, gold.
  int c[2][5] = {};
  int bank[2] = {0, 0};
  const auto j = parseGameplay(gameplay);
  if (j) {
    if (j->contains("common")) {
      CommonValues v;
      LoadCommon((*j)["common"].get<std::string>(), v);
      bank[0] = v.bankBasic;
      bank[1] = v.bankAdvanced;
    }
    for (int mode = 0; mode < 2; ++mode)
      for (int n = 0; n < kNations; ++n) {
        const std::string field = nationField(n, mode == 1);
        if (!j->contains(field)) continue;
        int missions = 0, planesCount = 0, pilotsCount = 0, gold = 0;
        GetSaveInfo((*j)[field].get<std::string>(), missions, planesCount, pilotsCount, gold);
        // Summaries come from outside: the sums stop at the int limit.
        const int values[5] = {1, missions, planesCount, pilotsCount, gold};
        for (int k = 0; k < 5; ++k) c[mode][k] = eng::saturatingAdd(c[mode][k], values[k]);
      }
  }
  bool empty[2];
  for (int mode = 0; mode < 2; ++mode) {
    int sum = 0;
    for (int x : c[mode]) sum = eng::saturatingAdd(sum, x);
    // Judged before the bank is added, so a mode with bank gold but no careers still counts as
    // empty.
    empty[mode] = sum <= 0;
    c[mode][4] = eng::saturatingAdd(c[mode][4], bank[mode]);
  }
  std::string out;
  for (int line = 0; line < 5; ++line) {
    if (line > 0) out += "\n";
    // With 14 basic and 3 advanced missions the line reads "14 - 3"; if one mode is empty, only
    // the other's number is shown. If both are empty the advanced column is printed, zeros apart
    // from its bank gold.
    if (empty[0] || empty[1])
      out += std::to_string(c[empty[0] ? 1 : 0][line]);
    else
      out += std::to_string(c[0][line]) + " - " + std::to_string(c[1][line]);
  }
  return out;
}
