// The cloud set preview and comparison, which read the "gameplay" text of a set received from
// the server: the preview is always five lines, the comparison of a set with itself is
// "equal" and two sets compare the same way from either side; none of it changes the stored
// saves or the career.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "core/player.hpp"
#include "online/cloud_save_game.hpp"
#include "online/cloud_save_saves.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

using Result = CloudSave_GameInterface::CompareSaveResult;

std::map<std::string, std::string> playedSaves;
std::string played;
CloudSave_Saves local;  // the played career's set

CloudSave_Saves setOf(const std::string& gameplay) {
  CloudSave_Saves s;
  s.AddSave(CloudSave_Game::gameplaySaveName, gameplay);
  return s;
}

// What the comparison of b with a must answer when a with b answered r.
int mirrored(int r) { return r == 1 ? 2 : r == 2 ? 1 : r; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  fuzz::playCareer();
  played = Player::GetSaveString();
  playedSaves = fuzz::storedSaves();
  local = setOf(Player::ExportGameplayCloudSave());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const CloudSave_Saves received = setOf(fuzz::text(data, size));

  const std::string preview = Player::GetSavePreview(received);
  int lines = 1;
  for (char c : preview) lines += c == '\n';
  fuzz::check(lines == 5, "the preview is not five lines");

  fuzz::check(Player::CompareSave(received, received) == Result::Equal, "a set does not compare equal with itself");
  const int there = static_cast<int>(Player::CompareSave(received, local));
  const int back = static_cast<int>(Player::CompareSave(local, received));
  fuzz::check(there >= 0 && there <= 3, "a comparison answered no known result");
  fuzz::check(back == mirrored(there), "two sets compare differently from either side");

  fuzz::check(fuzz::storedSaves() == playedSaves, "the preview or comparison changed the stored saves");
  fuzz::check(Player::GetSaveString() == played, "the preview or comparison changed the career");
  return 0;
}
