// ChangeMaterial: puts the livery material on a plane model's airframe renderers.
//
// At start the model wears preset `id`, or a random preset of its nation for the mission's
// climate when `id` is -1, unless a livery message arrived first: "SetColorID" (a preset id) and
// "SetColorSetup" (an owned plane's own record) replace the livery at any time. A custom
// livery's material and colour texture belong to this model alone: they are let go as soon as
// a later message replaces them or the model goes, so a hangar that repaints a hundred times
// keeps one colour texture alive. Preset materials stay cached by the manager.
//
// The preset table `col` has eight ids per nation: four for the ordinary climates, four for
// winter, one picked at random. The nation row 5 (`num`) and any nation outside 0..4 wear the
// `en` presets.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/player.hpp"
#include "engine/scene/reflect.hpp"
#include "missions/current_mission.hpp"

namespace eng {
class Material;
class Renderer;
}  // namespace eng
class PlaneColorSetup;

class ChangeMaterial : public eng::Component {
  ENG_COMPONENT(ChangeMaterial, eng::Component)
 public:
  static constexpr int kPerNation = 8;
  static constexpr int kWinterOffset = 4;
  static const std::array<int, 40> col;

  // ---- content fields ----
  eNation nation = eNation::us;
  std::vector<eng::Ref<eng::Renderer>> renderers;  // empty entries are skipped
  int id = -1;                                     // the preset worn; -1 = chosen by nation

  // ---- state ----
  bool initialized = false;  // a livery message arrived; start leaves the livery alone

  // A random preset of `nation` for the current mission climate.
  [[nodiscard]] static int GetNationColor(eNation nation);
  // A random preset of `nation` for climate `lType` (winter: the winter presets).
  [[nodiscard]] static int GetNationAreaColor(eNation nation, eCondition lType);

  // `id`, or a fresh random preset of the nation while it is negative.
  [[nodiscard]] int GetValidId() const;
  // Wears preset `cid` (nothing when the manager gives no material).
  void CreateTexture(int cid);
  void SetColorID(int newID);
  // Accepts the record as a value, a pointer or a shared pointer (the senders differ).
  void SetColorSetup(const eng::MsgArg& arg);
  void SetColorSetupRecord(const PlaneColorSetup& s);
  // Builds the default preset's material without wearing it (mission preloading).
  void LoadDefaultTexture();

  // The custom livery worn now, or null while a preset (or nothing) is worn.
  [[nodiscard]] const std::shared_ptr<eng::Material>& customMaterial() const { return custom_; }

  void start() override;

 private:
  void wear(const std::shared_ptr<eng::Material>& m);
  std::shared_ptr<eng::Material> custom_;
};
