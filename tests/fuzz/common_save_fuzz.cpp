// The common save reader ("Save_ZQ_Common", the values shared by all careers): any stored text
// is read as far as it goes without a fault, its counters and banks never below 0, and what it
// read writes back as a record that reads as the same values. The partial reader and the
// start-account query agree with the full reader.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/player.hpp"
#include "core/save_wrapper.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  fuzz::playCareer();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);

  CommonValues full;
  Player::LoadCommon(text, full);
  std::uint32_t uid = 1, account = 1;
  int changes = -1;
  Player::LoadCommon(text, uid, account, changes);
  fuzz::check(uid == full.saveUID && account == full.startGameCloudSaveUserID && changes == full.changesCounter,
              "the partial common reader disagrees with the full one");
  fuzz::check(Player::GetSaveCloudUserId(text) == full.startGameCloudSaveUserID,
              "the start account query disagrees with the full reader");
  fuzz::check(full.changesCounter >= 0 && full.bankAdvanced >= 0 && full.bankBasic >= 0,
              "a common counter or bank is negative");

  Player::ResetCommonValues();
  SaveWrapper::SetString(Player::GetCommonSaveKey(), text);
  fuzz::check(Player::LoadCommon(), "a stored common record counts as none");
  fuzz::check(
      Player::changesCounter >= 0 && Player::bankNationsExchangeGold[0] >= 0 && Player::bankNationsExchangeGold[1] >= 0,
      "a loaded common counter or bank is negative");
  const std::string written = Player::GetCommonSaveString(false);
  Player::ResetCommonValues();
  SaveWrapper::SetString(Player::GetCommonSaveKey(), written);
  fuzz::check(Player::LoadCommon(), "a written common record counts as none");
  fuzz::check(Player::GetCommonSaveString(false) == written, "a read common record does not write back as it was read");
  return 0;
}
