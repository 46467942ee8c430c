/*
 * Builds the opening from the first source that applies: the template's fixed text, the base
 * alarm, or a greeting with sentences added to it. Only the alarm touches the radio.
 */
#include "missions/briefing_generator.hpp"

#include <cstddef>

#include "core/trl.hpp"
#include "engine/math/random.hpp"
#include "missions/mission_generator.hpp"
#include "missions/mission_template.hpp"
#include "missions/radio.hpp"

std::string BriefingGenerator::GetBriefing() {
  const MissionTemplate* m = MissionGenerator::missionT.get();
  if (!m) return {};
  if (!m->briefing.empty()) return Trl::Get(m->briefing);
  const TaskTemplate* first = m->GetTaskTemplate(0);
  eng::Random& rnd = eng::Random::global();
  if (first && first->eType == eqType::ourBase) {
    // One draw, 0 to 4, names both the clip and the text, so the spoken and written alarms match.
    const std::string k = std::to_string(rnd.rangeExclusive(0, 5));
    Radio::Stop();
    Radio::MessageB("Briefing_BaseAttacked_" + k);
    return Trl::Get("t_Briefing_BaseAttacked_" + k);
  }
  // The greeting goes round ten texts as the campaign goes on.
  int index = 0;
  const int c = MissionGenerator::campaignID;
  if (c >= 0 && static_cast<std::size_t>(c) < MissionGenerator::missionID.size())
    index = MissionGenerator::missionID[static_cast<std::size_t>(c)];
  // Brings any index, even a negative one, into 1 to 10: 0 gives 1, 10 gives 1 again, -1 gives 10.
  const int n = ((index % 10) + 10) % 10 + 1;
  std::string text = Trl::Get("t_BriefingStart_" + std::to_string(n)) + ' ';
  if (first) {
    const std::string key = TaskTemplate::GetTaskBriefing(first->side, first->eType);
    if (!key.empty()) text += Trl::Get("t_" + key) + ' ';
  }
  if (m->bombs) text += Trl::Get("t_BriefingBomber_" + std::to_string(rnd.rangeExclusive(1, 5))) + ' ';
  return text;
}
