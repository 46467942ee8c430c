// The mission record file of --mission-record. Whatever the text holds, the reader answers
// without throwing; a record it takes has every number in its range, every task kind named and
// every task's squadron among the record's squadrons, and reading the same text again gives the
// same answer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/reflect.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_record_file.hpp"
#include "tests/fuzz/fuzz_support.hpp"

// Reads the input twice through ReadMissionRecord, each time with a fresh problem list, and
// compares both the outcome and the problems. A refusal must have left at least one problem, and
// the run ends there. An accepted record goes on through range checks of its single values, then
// its rewards, squadrons and tasks, where each task's squadron index is measured against the
// record's own squadron list.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  const std::string text = fuzz::text(data, size);
  std::vector<std::string> problems;
  const auto r = ReadMissionRecord(text, problems);
  std::vector<std::string> again;
  const auto r2 = ReadMissionRecord(text, again);
  fuzz::check(r.has_value() == r2.has_value() && problems == again, "the same text read twice differs");
  if (!r) {
    fuzz::check(!problems.empty(), "a refused record says why");
    return 0;
  }
  const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
  // -1 passes for the campaign and the location. kCampaignKinds is a count, so its last index is
  // one less, while maxLocationAll is itself a permitted value.
  fuzz::check(in(r->campaignID, -1, MissionGenerator::kCampaignKinds - 1), "campaignID out of range");
  fuzz::check(in(r->locationID, -1, MissionGenerator::maxLocationAll), "locationID out of range");
  fuzz::check(r->countryID >= 0, "countryID below 0");
  fuzz::check(!r->locationTemplate.empty(), "a record without a location");
  fuzz::check(in(static_cast<int>(r->hType), 0, static_cast<int>(eTerrainH::num) - 1), "hType out of range");
  fuzz::check(in(static_cast<int>(r->areaType), 0, static_cast<int>(eCondition::num) - 1), "areaType out of range");
  // Unlike hType and areaType above, the value num itself is accepted here.
  fuzz::check(in(static_cast<int>(r->weather), 0, static_cast<int>(eWeather::num)), "weather out of range");
  fuzz::check(in(r->enemyNation, 0, 4) && in(r->career.nation, 0, 4), "a nation out of range");
  fuzz::check(r->career.finishedMissions >= 0, "finished missions below 0");
  fuzz::check(r->reward.size() <= 4, "more than four rewards");
  for (int v : r->reward) fuzz::check(v >= 0, "a negative reward");
  fuzz::check(r->squadrons.size() <= 32, "more than 32 squadrons");
  for (const auto& s : r->squadrons) fuzz::check(s.is_object(), "a squadron that is not an object");
  for (const MissionRecordFile::TaskRow& t : r->tasks) {
    fuzz::check(in(static_cast<int>(t.type), 0, 3), "a task side out of range");
    fuzz::check(eng::enumHasValue<eqType>(static_cast<int>(t.eType)) && t.eType != eqType::num, "an unnamed kind");
    fuzz::check(t.num >= 0, "a negative task count");
    // -1 passes even with no squadrons; with two, -1, 0 and 1 pass and 2 fails. The cast keeps the
    // comparison signed, as -1 against an unsigned size would turn into a huge number and fail.
    fuzz::check(t.squadron >= -1 && t.squadron < static_cast<int>(r->squadrons.size()), "a task's squadron is missing");
  }
  return 0;
}
