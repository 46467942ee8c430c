// The premium record (boosters, daily challenge, tokens, gold bank) inside the nation save:
// the input stands in that part of a played career's text, so every input reaches the premium
// reader. The nation save's promise holds: the text loads whole or leaves the career as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/player.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

std::string played;  // the played career's text
std::string before;  // its parts up to the premium record, each with its ";"
std::string after;   // the achievement record and its ";"

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  fuzz::playCareer();
  played = Player::GetSaveString();
  // The text ends "<premium record>;<achievement record>;".
  const auto parts = fuzz::split(played, ';');
  for (std::size_t i = 0; i + 3 < parts.size(); ++i) before += parts[i] + ";";
  after = parts[parts.size() - 2] + ";";
  fuzz::check(before + parts[parts.size() - 3] + ";" + after == played, "the premium record was not found");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::checkNationText(played, played);
  fuzz::check(Player::GetSaveString() == played, "the played career does not load as it was written");
  fuzz::checkNationText(before + fuzz::text(data, size) + ";" + after, played);
  return 0;
}
