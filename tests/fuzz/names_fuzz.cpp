// The names files: "Localization/PilotNames" (a JSON object of ten name tables) and
// "Localization/ShipNames" (sections of name parts and their combinations). Any text is taken
// or refused without a fault, a refused pilot text leaves the tables empty, and names drawn
// from whatever was read (any pilot number, every nation) never fail.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "core/names.hpp"
#include "core/player.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);

  PilotNames::resetStatics();
  PilotNames::initialized = true;  // the tables are the input's, not the resource's
  if (!PilotNames::SetNamesFromText(text))
    for (const auto* t : {&PilotNames::nameEN, &PilotNames::familyEN, &PilotNames::nameGER, &PilotNames::familyGER,
                          &PilotNames::nameRUS, &PilotNames::familyRUS, &PilotNames::nameUS, &PilotNames::familyUS,
                          &PilotNames::nameJAP, &PilotNames::familyJAP})
      fuzz::check(t->empty(), "a refused pilot names text left names in a table");
  for (int n = 0; n <= static_cast<int>(eNation::num); ++n) {
    Player::nation = static_cast<eNation>(n);
    for (int id : {0, 419350, 999999, -1, -1001, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()})
      (void)PilotNames::GetName(id);
  }

  NameGenerator::resetStatics();
  NameGenerator::initialized = true;
  NameGenerator::SetNamesFromText(text);
  fuzz::check(NameGenerator::data.size() <= static_cast<std::size_t>(NameGenerator::kMaxStructures),
              "more ship name combinations than the limit");
  for (int i = 0; i < 8; ++i) (void)NameGenerator::Get();
  return 0;
}
