// MissionCode: a 3D text that names the mission being flown in one short line, for reports from
// players: "N<nation> FM<finished missions> C<campaign> M<mission index> L<location> K<country>".
// The mission index is -1 for a user mission and for a campaign without progress yet.
#pragma once

#include <string>

#include "engine/scene/reflect.hpp"

class MissionCode : public eng::Component {
  ENG_COMPONENT(MissionCode, eng::Component)
 public:
  // The line for the current career and mission record.
  [[nodiscard]] static std::string Code();

  void onEnable() override;
};
