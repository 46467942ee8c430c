// The cloud gameplay import (a GameplayCloudSave JSON text from the server): a text that is not
// a JSON object of strings changes nothing, neither the stored saves nor the career; one that is
// replaces exactly the stored saves it names (the others are deleted) and reloads the career
// from them, whatever the texts inside hold.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

std::map<std::string, std::string> playedSaves;  // the store of the played career
std::string played;

std::string fieldOf(int nation, bool advanced) {
  return "nation_" + std::to_string(nation) + (advanced ? "" : "_basic");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  fuzz::playCareer();
  // A second career in the store, so an import has more than one nation save to replace.
  Player::SetAdvancedMode(false);
  Player::SetNation(eNation::ger);
  Player::AddGold(5);
  Player::Save();
  Player::SetAdvancedMode(true);
  Player::SetNation(eNation::us);
  played = Player::GetSaveString();
  playedSaves = fuzz::storedSaves();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::restoreSaves(playedSaves);
  Player::commonDataInitialized = false;
  fuzz::check(Player::Load(), "the played career does not load");
  fuzz::check(Player::GetSaveString() == played, "the played career does not load as it was written");

  const std::string text = fuzz::text(data, size);
  if (!Player::ImportGameplayCloudSave(text)) {
    fuzz::check(fuzz::storedSaves() == playedSaves, "a refused import changed the stored saves");
    fuzz::check(Player::GetSaveString() == played, "a refused import changed the career");
    return 0;
  }
  // The same reading the import does: an ordered object whose values are all strings.
  const auto j = nlohmann::ordered_json::parse(text, nullptr, false);
  fuzz::check(!j.is_discarded() && j.is_object(), "an import took a text that is not a JSON object");
  const std::map<std::string, std::string> stored = fuzz::storedSaves();
  const auto storedOr = [&](const std::string& key) {
    const auto it = stored.find(key);
    return it == stored.end() ? std::string("<none>") : it->second;
  };
  fuzz::check(storedOr(Player::GetCommonSaveKey()) == (j.contains("common") ? j["common"].get<std::string>() : ""),
              "the imported common save is not the text's");
  for (bool advanced : {false, true})
    for (int n = 0; n < static_cast<int>(eNation::num); ++n) {
      const std::string field = fieldOf(n, advanced);
      const std::string want = j.contains(field) ? j[field].get<std::string>() : std::string("<none>");
      fuzz::check(storedOr(Player::GetSaveKey(static_cast<eNation>(n), advanced)) == want,
                  "an imported nation save is not the text's");
    }
  fuzz::checkCareerRanges("cloud import");
  return 0;
}
