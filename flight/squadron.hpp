// Squadron: a spawner the mission generator places in the world. It creates a group of copies of
// one unit template (planes, zeppelins, balloons, vehicles, trains, ships) in a formation, in one
// or more waves; a later wave comes only once every unit of the one before is gone. Objectives
// and the free flight count what is left through GetFlyingCount and GetCount.
//
// StartSquadron (also the message "StartSquadron") resets the counts, hides the spawner's marker,
// moves the spawner to a spawn area when asked to and (re)starts the wave task:
//   wait 2 .. 4 s, deploy the first wave, wait 3 s; then, while waves are left, every 3 s: when
//   no unit of the current wave flies any more, wait 3 s, deploy the next one and rest 13 s.
// A wave places numInWave units one by one (0.02 .. 0.1 s apart) at the formation's offsets in
// units of `spread`, along the spawner's right and forward axes, with the spawner's rotation,
// and tells each "SetParty", "SetObjective", "SetAce" (aces only) and "DestroyRoadVechicle"
// (units not kept on a road), in that order. Every wave after the first is announced on the
// radio with radioMsg.
//
// Counts set in content or by the generator are clamped on start: at most kMaxInWave units a
// wave and kMaxWaves waves, none below zero (one warning naming the field).
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "flight/hull.hpp"
#include "missions/radio.hpp"
#include "missions/spawn_area.hpp"

namespace eng {
class Template;
}

// Layout of a wave.
enum class eFormation : int { lineRight = 0, lineFollow = 1, v = 2, square = 3 };
ENG_ENUM_NAMES(eFormation, {"lineRight", 0}, {"lineFollow", 1}, {"v", 2}, {"square", 3});

class Squadron : public eng::Component {
  ENG_COMPONENT(Squadron, eng::Component)
 public:
  // More units than the registries hold (256 targets) would only make copies nobody tracks.
  static constexpr int kMaxInWave = 256;
  static constexpr int kMaxWaves = 1000;

  // (lateral, longitudinal) offset of each unit, in units of the spacing, one table a formation.
  static const std::array<std::vector<eng::Vec2>, 4> aFormation;
  // The offset of unit i of formation f: its pair of the table, or past the table's end the last
  // pair with 2 x (i + 1 - n) added to both numbers. Unit 13 of lineRight is (-4, 2).
  [[nodiscard]] static eng::Vec2 FormationOffset(eFormation f, int i);

  // ---- set on the spawner template or by the generator ----
  int ID = 0;
  eParty party = eParty::enemy;
  std::shared_ptr<eng::Template> unitTemplate;
  int numInWaveStart = 3, wavesStart = 1;
  eFormation formation = eFormation::lineRight;
  // x: spacing along the right axis; y: amplitude of a random vertical scatter; z: spacing along
  // the forward axis (m).
  eng::Vec3 spread{40, 0, 60};
  bool randomXY = false;  // each unit moves by up to half a spacing in x and z (world axes)
  bool randomR = false;   // each unit turns to a random heading (whole tens of degrees)
  eSpawnArea spawnInArea = eSpawnArea::num;
  bool onRoad = false;  // units keep their road-following part
  bool isObjective = false;
  eRadio radioMsg = eRadio::none;  // announces every wave after the first
  bool ace = false;

  // ---- run time ----
  int numInWave = 3;  // units a wave
  int waves = 1;      // waves still to come
  // The units of the current wave, one slot a unit (a removed unit reads as none).
  std::vector<eng::Ref<eng::SceneObject>> planes;
  eng::TaskHandle startSquadron;  // the running wave task

  // Counts back to their configured values, the unit list emptied.
  void Refresh();
  void StartSquadron();
  // Units of the current wave that still exist; a plane counts only while it is alive.
  [[nodiscard]] int GetFlyingCount() const;
  // GetFlyingCount() + numInWave x waves: what is present plus what is still to come.
  [[nodiscard]] int GetCount() const;

 private:
  eng::Task waveTask();
  eng::Task deployWave();
  void spawnUnit(int i);
  void clampCounts();
  bool listCreated_ = false;
};
