/*
 * Holds a campaign's missions and the features its locations must offer. LoadMissions gathers the
 * missions from child objects and tells each to load its tasks; GetMission then finds them by
 * index, giving null for a bad index or a lost object.
 */
#include "missions/campaign_template.hpp"

#include <algorithm>
#include <cstddef>

#include "engine/scene/message.hpp"
#include "engine/scene/scene_object.hpp"
#include "engine/scene/transform.hpp"
#include "missions/location.hpp"
#include "missions/mission_template.hpp"

int CampaignTemplate::MissionsNum() const { return static_cast<int>(std::min<std::size_t>(missions.size(), 1u << 30)); }

MissionTemplate* CampaignTemplate::GetMission(int i) const {
  if (i < 0 || static_cast<std::size_t>(i) >= missions.size()) return nullptr;
  eng::SceneObject* o = missions[static_cast<std::size_t>(i)].get();
  return o ? o->getComponent<MissionTemplate>() : nullptr;
}

bool CampaignTemplate::IsLocationOK(const Location& l) const {
  // A feature counts only when the campaign needs it: with road and bridge set, a location with
  // just a road fails, and with no flag set every location passes.
  return (!road || l.road) && (!bridge || l.bridge) && (!boats || l.boats) && (!ships || l.ships) &&
         (!tanks || l.tanks) && (!town || l.town);
}

void CampaignTemplate::Clear() { road = bridge = boats = ships = tanks = town = false; }

void CampaignTemplate::LoadMissions() {
  std::vector<eng::Ref<eng::SceneObject>> found;
  for (eng::Transform* c : object().transform().children())
    if (c->object().getComponent<MissionTemplate>()) found.emplace_back(&c->object());
  // Without mission children the list set in the scene stays, and no "LoadTasks" is sent.
  if (found.empty()) return;
  missions = std::move(found);
  for (const eng::Ref<eng::SceneObject>& m : missions)
    if (eng::SceneObject* o = m.get()) eng::sendMessage(*o, "LoadTasks");
}

ENG_REFLECT(CampaignTemplate) {
  t.field("missions", &CampaignTemplate::missions);
  t.field("road", &CampaignTemplate::road);
  t.field("bridge", &CampaignTemplate::bridge);
  t.field("boats", &CampaignTemplate::boats);
  t.field("ships", &CampaignTemplate::ships);
  t.field("tanks", &CampaignTemplate::tanks);
  t.field("town", &CampaignTemplate::town);
  t.field("ourBase", &CampaignTemplate::ourBase);
  t.message("LoadMissions", &CampaignTemplate::LoadMissions);
}
