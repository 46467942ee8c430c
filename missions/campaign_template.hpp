// CampaignTemplate: the descriptor of a campaign template ("MISSIONS/CAMPAIGNS/Campaign_<name>") and,
// on the generator's own object, the set of what the generated objectives need of a location.
//
// A campaign lists its missions in play order; each mission object carries a `MissionTemplate`
// whose task children carry the objectives. The requirement flags are not used on a campaign:
// the generator clears and fills them on its own component while it turns the objectives of a
// mission into squadrons, and then looks for a location that has all of them.
#pragma once

#include <vector>

#include "engine/scene/reflect.hpp"

class Location;
class MissionTemplate;

class CampaignTemplate : public eng::Component {
  ENG_COMPONENT(CampaignTemplate, eng::Component)
 public:
  // Objects carrying a MissionTemplate, in play order.
  std::vector<eng::Ref<eng::SceneObject>> missions;
  bool road = false;
  bool bridge = false;
  bool boats = false;
  bool ships = false;
  bool tanks = false;
  bool town = false;
  bool ourBase = false;

  // Number of missions (0 without a list).
  [[nodiscard]] int MissionsNum() const;
  // The mission template of mission i; none for an index outside the list or an object without one.
  [[nodiscard]] MissionTemplate* GetMission(int i) const;
  // Every set flag among road, bridge, boats, ships, tanks and town is set on the location too.
  // ourBase is not a location's property: home-base missions fly over the home base.
  [[nodiscard]] bool IsLocationOK(const Location& l) const;
  // Clears the six location flags; ourBase stays.
  void Clear();
  // Authoring aid (message "LoadMissions"): missions = the children carrying a MissionTemplate,
  // in child order, each told "LoadTasks". Without such children nothing changes.
  void LoadMissions();
};
