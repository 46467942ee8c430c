/*
 * Formats the current career and mission state into one short line and writes it to the text mesh
 * on the same object whenever the component is enabled.
 */
#include "missions/mission_code.hpp"

#include <cstddef>

#include <fmt/format.h>

#include "core/player.hpp"
#include "engine/render/text_mesh.hpp"
#include "missions/mission_generator.hpp"

std::string MissionCode::Code() {
  const int campaign = MissionGenerator::campaignID;
  int mission = -1;
  // A campaign of -1 or past the table leaves the index at -1.
  if (!MissionGenerator::customMission && campaign >= 0 &&
      static_cast<std::size_t>(campaign) < MissionGenerator::missionID.size())
    mission = MissionGenerator::missionID[static_cast<std::size_t>(campaign)];
  return fmt::format("N{} FM{} C{} M{} L{} K{}", static_cast<int>(Player::nation), Player::finishedMissions, campaign,
                     mission, MissionGenerator::locationID, MissionGenerator::countryID);
}

void MissionCode::onEnable() {
  if (auto* t = object().getComponent<eng::TextMesh>()) t->setText(Code());
}

ENG_REFLECT(MissionCode) {}
