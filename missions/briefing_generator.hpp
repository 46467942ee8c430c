// BriefingGenerator: the opening sentences of a generated mission's briefing.
//
// The opening is either the mission template's own fixed text, the alarm of an attack on the home
// base (read out on the radio too), or a numbered greeting followed by a sentence about the first
// objective and, for bombing missions, a sentence about the bombs. The location line and the
// objectives list follow it (MissionGenerator::GetBriefing).
#pragma once

#include <string>

class BriefingGenerator {
 public:
  // The base scene's hook on creation; the texts do not depend on it.
  static void Init() {}
  // The opening sentences of the current campaign mission; empty without a mission template.
  [[nodiscard]] static std::string GetBriefing();
};
