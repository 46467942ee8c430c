// The paint window's choice lists (PaintDecalList::ParseIds over the content's comma-separated
// ids). Any text gives a list without throwing: the digits of every id read stand in the text (a
// piece may carry a sign and leading zeros: "-05" reads as -5), the partner edition's list is the
// normal one with exactly the restricted decals left out, and the same text gives the same list
// twice.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "screens/paint_controls.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "world/plane_color_setup.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text(data, size);
  const std::vector<int> normal = PaintDecalList::ParseIds(text, false);
  const std::vector<int> partner = PaintDecalList::ParseIds(text, true);
  fuzz::check(PaintDecalList::ParseIds(text, false) == normal, "the same list read twice differs");
  fuzz::check(normal.size() <= static_cast<std::size_t>(std::count(text.begin(), text.end(), ',')) + 1,
              "more ids than pieces");
  for (int id : normal) {
    std::string digits = std::to_string(id);
    if (digits.front() == '-') digits.erase(0, 1);
    fuzz::check(text.find(digits) != std::string::npos, "an id whose digits are not in the text");
  }
  const auto& restricted = PlaneColorSetup::restrictedDecalsQuarnel();
  std::vector<int> kept;
  for (int id : normal)
    if (!restricted.contains(id)) kept.push_back(id);
  fuzz::check(partner == kept, "the partner edition's list is not the normal one without the restricted decals");
  return 0;
}
