// The language table reader (the "Localization/loc<XX>" texts and the downloaded tables in the
// plain store) and the composite formatting of the texts it reads: any text gives a table of
// "t" keys, every value formats with any arguments without a fault, and a downloaded table laid
// over the English one answers lookups and formats.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "core/trl.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/platform/prefs.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  fuzz::resetStatics();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);

  std::unordered_map<std::string, std::string> table;
  std::unordered_set<std::string> keys;
  Trl::ParseLanguageFile(text, table, true, &keys);
  fuzz::check(keys.size() == table.size(), "the keys read are not the keys of the table");
  const TrlArg few[] = {TrlArg("tNone"), TrlArg(-2147483647 - 1), TrlArg(1.5f)};
  const TrlArg all[] = {TrlArg(""),   TrlArg(0),     TrlArg(-0.25),
                        TrlArg(3.0f), TrlArg("x"),   TrlArg(9223372036854775807LL),
                        TrlArg(true), TrlArg("{0}"), TrlArg(7)};
  int formatted = 0;
  for (const auto& [key, value] : table) {
    fuzz::check(!key.empty() && key.front() == 't' && keys.contains(key), "a table key is not a \"t\" key");
    if (++formatted > 64) continue;  // enough of one table; the rest are alike
    (void)Trl::FormatPattern(value, few);
    (void)Trl::FormatPattern(value, all);
    (void)Trl::FormatPattern(value, {});
  }

  // The same text as a downloaded German table.
  Trl::resetStatics();
  fuzz::engine().plainPrefs().deleteAll();
  fuzz::engine().plainPrefs().setString("locDE", text);
  fuzz::engine().plainPrefs().setString("locDE_ver", "99");
  Trl::SetDownloadedLanguage("DE", false);
  int looked = 0;
  for (const auto& [key, value] : table) {
    if (++looked > 64) break;
    (void)Trl::Get(key);
    (void)Trl::GetNoBreaks(key);
    (void)Trl::GetFormat(key, 5, "tBankButtonValue", 2.5f);
  }
  (void)Trl::GetFormat("tDailyRewardActiveInfo", 5, 2, 11);
  return 0;
}
