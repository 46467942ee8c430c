// The livery text of an owned plane's save record (PlaneColorSetup::LoadFromString). Any text is
// read whole or refused: a refused text leaves the record as it was, a read one writes back a
// text that reads to the same record, and writing that again gives the same text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.hpp"
#include "world/plane_color_setup.hpp"

namespace {

bool same(const PlaneColorSetup& a, const PlaneColorSetup& b) { return a.GetSaveString() == b.GetSaveString(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = fuzz::text(data, size);

  // A record that already holds data: counts of 0 or less must leave its arrays alone.
  PlaneColorSetup r;
  r.texAid = 3;
  r.texBid = 1;
  r.decals = std::vector<Decal>{{4}, {0}, {9}};
  r.colors = std::vector<eng::Color>{{1, 0, 0, 1}};
  const PlaneColorSetup before = r;
  std::string error;
  if (!r.LoadFromString(text, &error)) {
    fuzz::check(same(r, before), "a refused livery text changed the record");
    fuzz::check(!error.empty(), "a refused livery text gave no reason");
    return 0;
  }
  const std::string written = r.GetSaveString();
  fuzz::check(!written.empty() && written.back() == ',', "a written livery text does not end in a comma");
  fuzz::check(written.find('|') == std::string::npos && written.find(';') == std::string::npos,
              "a written livery text holds a separator of the save record");
  PlaneColorSetup again;
  fuzz::check(again.LoadFromString(written), "a written livery text does not read back");
  fuzz::check(again.texAid == r.texAid && again.texBid == r.texBid, "the masks changed on the way back");
  fuzz::check(again.GetSaveString() == written, "writing the livery text again changed it");
  return 0;
}
