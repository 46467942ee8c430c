/*
 * Import and wipe replace or clear the local set and append to one event list, so a test can check
 * both the outcome and the order. Comparison looks only at the two sets it is given, never at the
 * local one. A refused import leaves no trace.
 */
#include "tests/online/cloud_game_double.hpp"

#include <string_view>

namespace cloudtest {

CloudSave_Saves saves(const std::string& gameplay) {
  CloudSave_Saves s;
  if (!gameplay.empty()) s.AddSave("gameplay", gameplay);
  return s;
}

std::string GameDouble::TranslateText(const std::string& trl) {
  if (const auto it = texts.find(trl); it != texts.end()) return it->second;
  // Brackets go only round keys that start with 't': "tCloudBack" gives "[tCloudBack]", while
  // "Back" stays "Back".
  return bracketUnknownKeys && !trl.empty() && trl[0] == 't' ? "[" + trl + "]" : trl;
}

bool GameDouble::ImportGameSave(const CloudSave_Saves& cloudSaves) {
  if (refuseImport) return false;
  events.emplace_back("import");
  local = cloudSaves;
  return true;
}

void GameDouble::DeleteLocalSaveOnRegister() {
  events.emplace_back("wipe");
  local.Clear();
  saveCloudUserId = 0;  // the wiped saves belong to nobody
}

std::string GameDouble::GetSavePreview(const CloudSave_Saves& save) {
  return save.GetSavesCount() == 0 ? "-" : save.GetSave(std::string_view("gameplay"));
}

GameDouble::R GameDouble::CompareSave(const CloudSave_Saves& save1, const CloudSave_Saves& save2) {
  if (fixedCompare) return *fixedCompare;
  const int a = save1.GetSavesCount();
  const int b = save2.GetSavesCount();
  // Empty sets are settled here, before any text is parsed.
  if (a == 0 || b == 0) return a == b ? R::Equal : a > 0 ? R::Better : R::Worse;
  const std::string x = save1.GetSave(std::string_view("gameplay"));
  const std::string y = save2.GetSave(std::string_view("gameplay"));
  const std::size_t cx = x.find(':');
  const std::size_t cy = y.find(':');
  // "a:3" against "b:3" is a conflict; a text without a colon can only be equal or in conflict.
  if (cx == std::string::npos || cy == std::string::npos || x.substr(0, cx) != y.substr(0, cy))
    return x == y ? R::Equal : R::Conflict;
  const int nx = std::stoi(x.substr(cx + 1));
  const int ny = std::stoi(y.substr(cy + 1));
  if (nx == ny) return R::Equal;
  return nx > ny ? R::Better : R::Worse;
}

}  // namespace cloudtest

ENG_REFLECT(cloudtest::GameDouble) {}
