/*
 * Blurs a cubemap by brute force and hands the result to a list of materials.
 * computeFilteredCubeMap first turns the source into a flat list of weighted samples, then
 * averages that list anew for each output texel. ComputeConvolution stores the outcome and shares
 * it with the materials; onDisable undoes both. The averaging helpers work on a cubemap in place
 * and use none of this state.
 */
#include "world/compute_diffuse_environment_map.hpp"

#include "engine/core/log.hpp"
#include "engine/render/material.hpp"

ENG_REFLECT(ComputeDiffuseEnvironmentMap) { t.field("mat", &ComputeDiffuseEnvironmentMap::mat); }

void ComputeDiffuseEnvironmentMap::ComputeConvolution(const std::shared_ptr<eng::Cubemap>& source) {
  if (!source) {
    const eng::Material* first = mat.empty() ? nullptr : mat.front().get();
    eng::log::error("_Cube == null on material: {}", first ? first->name : std::string());
    return;
  }
  // Drops only this component's hold; materials keep the previous result until the loop below
  // replaces it.
  filteredCubeMap.reset();
  filteredCubeMap = computeFilteredCubeMap(*source);
  for (const auto& m : mat)
    if (m) m->setTexture(kParameter, filteredCubeMap);
}

std::shared_ptr<eng::Cubemap> ComputeDiffuseEnvironmentMap::computeFilteredCubeMap(const eng::Cubemap& source) {
  const int s = source.size();
  auto out = std::make_shared<eng::Cubemap>(s, source.format(), true);
  out->name = source.name + " (diffuse)";
  // Every source texel's direction, solid-angle weight and colour, worked out once.
  struct Sample {
    eng::Vec3 direction;
    float weight;
    eng::Color color;
  };
  std::vector<Sample> samples;
  samples.reserve(static_cast<std::size_t>(eng::kCubeFaceCount) * static_cast<std::size_t>(s) *
                  static_cast<std::size_t>(s));
  for (int f = 0; f < eng::kCubeFaceCount; ++f) {
    // The middle texel of a 3 by 3 grid gives the face's axis whatever s is; an even s has no
    // middle texel of its own.
    const eng::Vec3 centre = getDirection(f, 1, 1, 3).normalized();
    for (int k = 0; k < s; ++k)
      for (int l = 0; l < s; ++l) {
        const eng::Vec3 d = getDirection(f, k, l, s);
        const eng::Vec3 dn = d.normalized();
        const eng::Color c = source.getPixel(f, k, l);
        float w = (1.0f / d.sqrLength()) * eng::Vec3::dot(centre, dn);
        // The weight grows, not the colour, so the average stays within the source's range: a
        // white texel at weight 20 beside a 0.2 grey at weight 1 gives 20.2 / 21 = 0.96.
        if (c.r > kBrightLevel && c.g > kBrightLevel && c.b > kBrightLevel) w *= kBrightWeight;
        samples.push_back({dn, w, c});
      }
  }
  for (int f = 0; f < eng::kCubeFaceCount; ++f)
    for (int i = 0; i < s; ++i)
      for (int j = 0; j < s; ++j) {
        const eng::Vec3 n = getDirection(f, i, j, s).normalized();
        // Doubles keep small contributions from being rounded away in long sums: edge 16 already
        // means 1536 samples per texel.
        double r = 0, g = 0, b = 0, a = 0, total = 0;
        for (const Sample& smp : samples) {
          const float cosine = eng::Vec3::dot(n, smp.direction);
          if (cosine <= 0.0f) continue;
          const double w = static_cast<double>(smp.weight) * static_cast<double>(cosine);
          r += w * smp.color.r;
          g += w * smp.color.g;
          b += w * smp.color.b;
          a += w * smp.color.a;
          // Dividing by the summed weights later makes a source of one colour come out unchanged.
          total += w;
        }
        // The texel's own direction always has a positive cosine, so total is never 0; the guard
        // only keeps a degenerate source from dividing by it.
        if (total > 0)
          out->setPixel(f, i, j,
                        {static_cast<float>(r / total), static_cast<float>(g / total), static_cast<float>(b / total),
                         static_cast<float>(a / total)});
      }
  out->apply();
  return out;
}

void ComputeDiffuseEnvironmentMap::setFaceAverage(eng::Cubemap& cubemap, int a, int b, int c, int d, int e, int f) {
  const eng::Color mean = (cubemap.getPixel(a, b, c) + cubemap.getPixel(d, e, f)) * 0.5f;
  cubemap.setPixel(a, b, c, mean);
  cubemap.setPixel(d, e, f, mean);
}

void ComputeDiffuseEnvironmentMap::setCornerAverage(eng::Cubemap& cubemap, int a, int b, int c, int d, int e, int f,
                                                    int g, int h, int i) {
  // All three texels are read before one is written, so each counts equally: 0, 0.3 and 0.9 become
  // 0.4.
  const eng::Color mean = (cubemap.getPixel(a, b, c) + cubemap.getPixel(d, e, f) + cubemap.getPixel(g, h, i)) / 3.0f;
  cubemap.setPixel(a, b, c, mean);
  cubemap.setPixel(d, e, f, mean);
  cubemap.setPixel(g, h, i, mean);
}

void ComputeDiffuseEnvironmentMap::onDisable() {
  // The materials let go of it too, so the result is really gone rather than kept by them.
  for (const auto& m : mat)
    if (m && filteredCubeMap && m->getTexture(kParameter) == filteredCubeMap) m->setTexture(kParameter, nullptr);
  // Must follow the loop, which compares against this pointer so that a map set by other code
  // stays on its material.
  filteredCubeMap.reset();
}
