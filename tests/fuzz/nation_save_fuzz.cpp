// The nation save reader: any text under the career's key either loads whole (and then writes
// back a text that reads as the same career) or leaves the career in memory as it was.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/player.hpp"
#include "tests/fuzz/fuzz_support.hpp"

namespace {

std::string played;  // the played career's text, loaded again before every input

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  fuzz::playCareer();
  played = Player::GetSaveString();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  fuzz::checkNationText(played, played);
  fuzz::check(Player::GetSaveString() == played, "the played career does not load as it was written");
  fuzz::checkNationText(fuzz::text(data, size), played);
  return 0;
}
