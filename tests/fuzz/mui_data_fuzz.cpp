// The interface settings record ("MUI_data8" in the plain store): any stored text loads over the
// defaults with finite values, and what it read writes back as a record that reads the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/game_config.hpp"
#include "core/mui_data.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  GameConfig::Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  auto& store = fuzz::engine().plainPrefs();
  store.setString(MUI_data::PrefsKey(), fuzz::text(data, size));
  MUI_data::resetStatics();
  MUI_data::Init();
  for (float v : MUI_data::statesF) fuzz::check(std::isfinite(v), "a settings value is not finite");

  const std::string record = MUI_data::ToRecord();
  store.setString(MUI_data::PrefsKey(), record);
  MUI_data::resetStatics();
  MUI_data::Init();
  fuzz::check(MUI_data::ToRecord() == record, "a read settings record does not write back as it was read");
  return 0;
}
