// TownGenerator: the component on a town template; it lays the town out and keeps the town
// rectangle the terrain and forest builders read.
//
// `area` is the town rectangle in world metres: (x minimum, z minimum, x maximum, z maximum).
// When the program starts, and again whenever a town object is disabled or removed, it lies at
// (20000, 20000, 20000, 20000), far outside the 16 km world, so no point of the world is in a
// town. A town object just created holds (0, 0, 0, 0) until its size is set ("SetSize", sent by
// the town loader in the first frame of the world build).
//
// "Generate" lays the town out once: an airfield, headquarters camp or coal mine is one
// ready-made template at a random yaw; every other kind is a grid of square blocks with one
// objective structure on an edge cell. Two frames after the layout the blocks are turned to
// their recorded yaws, and six frames after it the town's meshes are merged ("MergeMeshNow").
// A cell or kind whose template list is empty stays empty and logs an error.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"
#include "engine/tasks/task.hpp"

namespace eng {
class Template;
}

class TownGenerator : public eng::Component {
  ENG_COMPONENT(TownGenerator, eng::Component)
 public:
  using TemplateList = std::vector<std::shared_ptr<eng::Template>>;

  // The rectangle of no town: a point far outside the world.
  static constexpr eng::Vec4 kNoTown{20000, 20000, 20000, 20000};
  // Height of the flattened ground inside the town rectangle; the town itself stands at 20.3 m.
  static constexpr float kGroundHeight = 19.5f;

  static inline eng::Vec4 area = kNoTown;

  bool generateOnStart = false;  // lay out on the object's own start (cleared by SetSize)
  eng::Vec2 size{3, 3};          // blocks along x and z
  int blockSize = 300;           // edge of one square block (metres)
  TemplateList templateHi;       // inner blocks
  TemplateList templateLo;       // inner blocks next to the edge
  TemplateList templateSide;     // edge blocks
  TemplateList templateFactory, templateAirfield, templateStorage, templateFuelTank, templateHQ, templateRefinery,
      templateCoalMine, templateTownAA;

  // ---- layout state ----
  bool factory = false, airfield = false, coalMine = false, camp = false;
  bool ready = false;  // the layout has run; a second request does nothing
  // Per placed block, in placement order: its recorded yaw and the block itself. Both hold
  // size.x x size.y entries; the entries past the placed blocks stay empty.
  std::vector<int> rotation;
  std::vector<eng::Ref<eng::SceneObject>> parts;
  int placed = 0;  // blocks in `parts`

  // True when p (y ignored) is inside the town rectangle enlarged by margin on every side; the
  // bounds count as inside.
  [[nodiscard]] static bool InsideTown(eng::Vec3 p, float margin);
  [[nodiscard]] static bool InsideTown(eng::Vec3 p) { return InsideTown(p, 100); }
  // 19.5 for a point inside the town rectangle (no margin), else h. Every terrain vertex passes
  // through this, which flattens the ground the town stands on.
  [[nodiscard]] static float GetH(eng::Vec3 p, float h) { return InsideTown(p, 0) ? kGroundHeight : h; }

  void awake() override { area = {}; }
  void start() override;
  void onDisable() override { area = kNoTown; }
  void onDestroy() override { area = kNoTown; }

  // Sets the size and the town rectangle; logs "TownType=<kind>".
  void SetSize(eng::Vec2 s);
  // Starts the layout task (the message's argument is ignored).
  void Generate();
  // The block grid (the layout of every kind but the airfield, camp and coal mine).
  void GenerateTown();
  // Turns every placed block by its recorded yaw.
  void RotateBlocks();

  // Back to the program-start values (tests).
  static void resetStatics() { area = kNoTown; }

 private:
  eng::Task generateTask();
  // One template of `list` at the town position, turned by a random yaw, not a child.
  void placeSingle(const TemplateList& list, const char* listName);
};
