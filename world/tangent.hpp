// Tangent: per-vertex tangents for a freshly built mesh. Mesh builders (terrain, house rows,
// roads) send "CreateTangent" with the finished mesh when their `createTangent` flag is set, and
// the Tangent on the same object answers.
//
// Tangents follow the first texture coordinate: per triangle, the directions in which u and v
// grow are added to each corner's sums; per vertex, the u sum is made orthonormal to the normal
// and becomes the tangent, with w = -1 when cross(normal, tangent) points away from the v sum,
// else +1. A triangle whose texture coordinates span no area adds nothing, and a vertex that is
// left without a direction gets one square to its normal, so the result never holds NaN.
#pragma once

#include <memory>

#include "engine/scene/reflect.hpp"

namespace eng {
class Mesh;
}

class Tangent : public eng::Component {
  ENG_COMPONENT(Tangent, eng::Component)
 public:
  // Replaces the mesh's tangents (one per vertex). Nothing happens without a mesh.
  void CreateTangent(const std::shared_ptr<eng::Mesh>& mesh);

  // The computation itself, for builders that hold no component.
  static void Compute(eng::Mesh& mesh);
};
