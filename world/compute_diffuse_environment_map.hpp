// ComputeDiffuseEnvironmentMap: a blurred (diffuse) copy of a cubemap for materials that light
// themselves by their surroundings, given to them as "_CubeL".
//
// ComputeConvolution(source) weighs, for every texel of the result, every source texel by how
// much of the sky it covers (1 / |D|^2 times its slant against its face) and by how far it lies
// toward the texel's own direction (the cosine, nothing from behind); texels brighter than 0.99
// in red, green and blue count twenty times, so small bright spots still light. The result has
// the source's edge and format, with mipmaps; it costs 36 s^4 weights for edge s, so it is meant
// for small cubemaps and runs only when asked. The result is let go (and taken off the
// materials) when the component goes inactive.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/reflect.hpp"

namespace eng {
class Material;
}

class ComputeDiffuseEnvironmentMap : public eng::Component {
  ENG_COMPONENT(ComputeDiffuseEnvironmentMap, eng::Component)
 public:
  static constexpr std::string_view kParameter = "_CubeL";
  static constexpr float kBrightWeight = 20.0f;
  static constexpr float kBrightLevel = 0.99f;

  // ---- content fields ----
  std::vector<std::shared_ptr<eng::Material>> mat;  // receive the result

  // ---- state ----
  std::shared_ptr<eng::Cubemap> filteredCubeMap;

  // Computes the result of `source` and gives it to every material of `mat`. Without a source
  // it logs "_Cube == null on material: " and the first material's name (nothing after the text
  // when `mat` is empty) and changes nothing.
  void ComputeConvolution(const std::shared_ptr<eng::Cubemap>& source);
  [[nodiscard]] static std::shared_ptr<eng::Cubemap> computeFilteredCubeMap(const eng::Cubemap& source);
  // The direction through texel (i, j) of a face (see eng::cubeTexelDirection).
  [[nodiscard]] static eng::Vec3 getDirection(int face, int i, int j, int size) {
    return eng::cubeTexelDirection(face, i, j, size);
  }
  // Texels (a: face, b: x, c: y) and (d, e, f) both become their mean.
  static void setFaceAverage(eng::Cubemap& cubemap, int a, int b, int c, int d, int e, int f);
  // Texels (a, b, c), (d, e, f) and (g, h, i) all become their mean.
  static void setCornerAverage(eng::Cubemap& cubemap, int a, int b, int c, int d, int e, int f, int g, int h, int i);

  void onDisable() override;
};
