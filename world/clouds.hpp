// Clouds of the mission sky: the ring of distant cloud panels on the horizon (`DistantClouds`),
// the field of close billboard clouds over the mission area (`CloudArea`, one `CloudSegment` per
// cloud) and the high cirrus layer (`Cirrus`).
//
// The weather preset (world/weather.hpp) starts them a few frames after its own start: the
// distant panels in its frame 3 and the close clouds in its frame 9, and it hands the sun disc
// to `CloudArea::sun`. Every cloud is one quad of four vertices whose vertex colours carry the
// corner codes below; a close cloud's four vertices share its centre, and the cloud shader
// (World/Cloud) spreads them into a camera-facing quad from those codes. The close clouds are
// semi-transparent, so their single mesh is re-sorted far to near every 2.31 s by a selection
// sort spread over many frames (at most about 200 comparisons plus one row per frame); a refresh
// only rewrites the triangle order. Low graphics quality switches the close clouds and the
// cirrus layer off (core/graphic_quality.hpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
}  // namespace eng

// The corner codes of a cloud quad, in its vertex colours (read by the cloud shader).
inline constexpr std::array<eng::Color, 4> kCloudCornerCodes{eng::Color{1, 0.5f, 1, 1}, eng::Color{0.7f, 0.5f, 0, 0},
                                                             eng::Color{0.9f, 0, 0.5f, 0.65f},
                                                             eng::Color{0.9f, 1, 0.5f, 0.65f}};

// One close cloud.
class CloudSegment {
 public:
  static constexpr float kCastRadius = 300;
  static constexpr float kCastLift = 500;  // the cast starts this far above the cloud
  static constexpr float kCastLength = 2000;
  static constexpr float kMinAboveGround = 350;
  static constexpr float kCell = 0.25f;  // one cell of the 4 x 4 atlas

  int triangle = 0;  // the quad's index in the vertex arrays (its creation index)
  float dist = 0;    // squared distance to the viewpoint / 1000, measured when a sort starts
  eng::Vec3 offset{};
  eng::Vec2 uv{};  // lower corner of the atlas cell

  // The atlas cell of the next cloud; it runs on from one cloud area to the next.
  static inline int uvIndex = 0;

  // Takes the creation index and position, the next atlas cell, and lifts the cloud clear of
  // the ground below it.
  void Init(int t, eng::Vec3 position);
  // Casts a sphere down against the ground layer and lifts the cloud to 350 m above a hit.
  void CheckH();
  // The height of a cloud drawn at `y` over ground hit at `groundY` (none: no hit).
  [[nodiscard]] static float LiftedHeight(float y, std::optional<float> groundY);
};

class CloudArea : public eng::Component {
  ENG_COMPONENT(CloudArea, eng::Component)
 public:
  static constexpr int kMinClouds = 5;
  static constexpr float kRefreshSeconds = 2.31f;
  static constexpr float kFirstRefreshSeconds = 1;
  static constexpr int kMaxHeight = 499;  // clouds are drawn from 0 to this many metres up
  // The sort yields after the row in which its comparison count reached this.
  static constexpr int kSortComparisonsPerFrame = 201;
  // Half the size of a cloud's quad as the shader spreads it; the mesh bounds grow by it, so
  // culling never drops a cloud whose centre lies just outside the view.
  static constexpr float kCloudSize = 600;

  // ---- set on the template ----
  float spread = 3000;  // half-size of the square the clouds are placed in, metres

  // ---- state ----
  std::vector<CloudSegment> segments;  // in drawing order (far to near after a sort)
  int segmentsCount = 0;
  double time = 0;  // engine time of the next refresh
  bool lastSortSuccesful = false;
  bool sorting = false;
  std::shared_ptr<eng::Mesh> mesh;
  // The most comparisons one frame of the last sort made (the frame budget's check).
  int sortFrameComparisons = 0;

  static inline eng::Ref<CloudArea> instance;  // the cloud area created last
  // The sun disc, handed over by the weather's start step.
  static inline eng::Ref<eng::SceneObject> sun;

  // Builds max(5, num) close clouds on the current cloud area; num <= 0 hides it instead;
  // nothing happens without a cloud area.
  static void Create(int num);
  // Deactivates the current cloud area's object.
  static void Hide();

  void CreateInt(int num);
  // Builds the whole mesh from the clouds (vertices, atlas coordinates, corner codes, order).
  void GenerateMesh();
  // Rewrites only the triangle order, in the current array order.
  void UpdateMesh();
  // The far-to-near selection sort, spread over frames.
  eng::Task Sort();
  // One refresh: a sort, then a new triangle order when anything moved.
  eng::Task UpdateClouds();

  void awake() override;
  void update() override;
  // Deactivation ends a running sort's task: the flag goes with it, or no refresh would follow.
  void onDisable() override { sorting = false; }

  // Back to the program-start state (tests).
  static void resetStatics();

 private:
  // The clouds the sort and the mesh may index: an editor reload can replace the array.
  [[nodiscard]] int count() const;
  [[nodiscard]] std::vector<std::uint32_t> triangleOrder() const;
};

class DistantClouds : public eng::Component {
  ENG_COMPONENT(DistantClouds, eng::Component)
 public:
  static constexpr int kDirections = 16;
  static constexpr float kDistance = 4000;
  static constexpr float kHalfWidth = 2500;
  static constexpr float kHeight = 1000;
  // The 16 panel directions in steps of 22.5 degrees, in a scattered order so that a few
  // panels spread round the horizon.
  static constexpr std::array<int, kDirections> rnd{12, 0, 6, 8, 11, 4, 7, 2, 15, 13, 1, 9, 5, 3, 14, 10};

  std::shared_ptr<eng::Mesh> mesh;

  static inline eng::Ref<DistantClouds> instance;

  // Builds n (0 to 16) panels on the current distant-cloud layer, if any; 0 keeps the old mesh.
  static void Create(int n);
  void GenerateMesh(int num);

  void awake() override { instance = this; }

  // Back to the program-start state (tests).
  static void resetStatics() { instance = nullptr; }
};

// The high cloud layer: a mesh from the sky template, turned to a random heading on creation.
class Cirrus : public eng::Component {
  ENG_COMPONENT(Cirrus, eng::Component)
 public:
  void awake() override;
};

// Markers of the cloud objects in the sky templates; no data and no behaviour.
class Cloud : public eng::Component {
  ENG_COMPONENT(Cloud, eng::Component)
};
class CloudSystem : public eng::Component {
  ENG_COMPONENT(CloudSystem, eng::Component)
};
