// User-campaign texts (the store's "Custom_<uid>", the cloud save, the community server). Whatever
// the text holds, the reader answers without throwing. A refused text says why and leaves the
// campaign (and a mission read alone) exactly as it was; a taken one keeps every limit, fights
// only enemies its nation can fight, and writes back a text that reads to itself unchanged.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/player.hpp"
#include "editor/mission_editor.hpp"
#include "engine/app/test_engine.hpp"
#include "missions/custom_campaign_data.hpp"
#include "tests/fuzz/fuzz_support.hpp"
#include "world/terrain_gen4.hpp"

namespace {

// The campaign every input is read over: two missions, custom heights, tasks and planes.
constexpr std::string_view kBefore =
    "7|3|EN#EN#Spring offensive#DE#Fruehjahr|1|2|2|EN#EN#Dawn patrol;3;4;812;1;0;2;1;1;3;2;2;51;1;1;1;"
    "Cf__Fokker_DVII;0;3;2|EN#EN#Dusk;1;11;5;150.0;-20.5;0.0;4;6;1;0;31;10;1;2;Cb__Gotha_GV;1;5;Cf__AGO_CI;0;1;1";

void setUp() {
  static bool done = false;
  if (done) return;
  done = true;
  // The built-in content has no location templates yet; every id the editor offers gets one.
  for (int id = 0; id <= 12; ++id)
    fuzz::engine().resources().registerMemory("MISSIONS/LOCATION_" + std::to_string(id) + ".tpl.json",
                                              R"({"objects": [{"id": 1, "name": "Location"}]})");
}

bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }

void checkTaken(const CustomCampaignData& c) {
  fuzz::check(c.nation == eNation::en || c.nation == eNation::rus || c.nation == eNation::ger, "a nation out of range");
  fuzz::check(c.missions.size() <= static_cast<std::size_t>(MissionEditor::maxMissionsInCampaign), "too many missions");
  fuzz::check(!c.campaignName.lang2text.empty(), "a name without a language");
  const auto enemies = c.GetPossibleEnemies();
  for (const auto& m : c.missions) {
    fuzz::check(m != nullptr, "an empty mission slot");
    fuzz::check(std::find(enemies.begin(), enemies.end(), m->enemyNation) != enemies.end(), "an enemy out of reach");
    fuzz::check(m->tasks.size() <= static_cast<std::size_t>(MissionEditor::maxTasks), "too many tasks");
    fuzz::check(m->planes.size() <= static_cast<std::size_t>(MissionEditor::maxPlanes), "too many planes");
    for (const CustomMissionTask& t : m->tasks) {
      fuzz::check(t.count >= 1 && t.count <= MissionEditor::maxTaskObjectsCount, "a task count out of range");
      fuzz::check(t.waves >= 1 && t.waves <= MissionEditor::maxTaskWavesCount, "task waves out of range");
    }
    for (const CustomMissionPlane& p : m->planes)
      fuzz::check(p.level >= 1 && p.level <= MissionEditor::maxPlaneLevel, "a plane level out of range");
    const eng::Vec3 h = m->customTerrainHeight;
    fuzz::check(within(h.x, TerrainHeight::customXmin, TerrainHeight::customXmax) &&
                    within(h.y, TerrainHeight::customYmin, TerrainHeight::customYmax) &&
                    within(h.z, TerrainHeight::customZmin, TerrainHeight::customZmax),
                "a custom height out of its bounds");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  setUp();
  const std::string text = fuzz::text(data, size);

  CustomCampaignData campaign;
  std::string reason;
  fuzz::check(campaign.LoadFromString(kBefore, &reason), "the campaign to read over is refused");
  campaign.guid = 42;
  const std::string before = campaign.StoreToString();
  if (!campaign.LoadFromString(text, &reason)) {
    fuzz::check(!reason.empty(), "a refused campaign says why");
    fuzz::check(campaign.StoreToString() == before && !campaign.changed && campaign.guid == 42,
                "a refused campaign changed the record");
  } else {
    fuzz::check(campaign.guid == 42, "the server id is not part of the text");
    checkTaken(campaign);
    const std::string written = campaign.StoreToString();
    CustomCampaignData again;
    std::string why;
    fuzz::check(again.LoadFromString(written, &why), "a written campaign is refused");
    fuzz::check(again.StoreToString() == written && !again.changed, "a written campaign reads differently");
  }

  CustomMissionData mission = campaign.missions.empty() ? CustomMissionData() : *campaign.missions.front();
  const std::string missionBefore = mission.StoreToString();
  reason.clear();
  if (!mission.LoadFromString(text, &reason)) {
    fuzz::check(!reason.empty(), "a refused mission says why");
    fuzz::check(mission.StoreToString() == missionBefore, "a refused mission changed the record");
  } else {
    CustomMissionData again;
    fuzz::check(again.LoadFromString(mission.StoreToString()), "a written mission is refused");
    fuzz::check(again.StoreToString() == mission.StoreToString(), "a written mission reads differently");
  }
  return 0;
}
