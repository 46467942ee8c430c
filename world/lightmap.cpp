/*
 * Keeps one shared image that trees and houses darken pixel by pixel. Init, Clear and both stamp
 * methods reach it through texture(), which creates it white on the first call, so none of them
 * has to run first. Stamps change stored pixels only, and Apply must follow them.
 */
#include "world/lightmap.hpp"

#include <cmath>

#include "engine/math/mathf.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "world/weather.hpp"

namespace {

constexpr float kHalfSize = 3000;

// Written so that NaN is outside as well.
bool inside(eng::Vec3 v) { return std::fabs(v.x) <= Lightmap::kStampLimit && std::fabs(v.z) <= Lightmap::kStampLimit; }

}  // namespace

eng::Texture2D& Lightmap::texture() {
  if (!rt) {
    rt = std::make_shared<eng::Texture2D>(res, res, eng::TextureFormat::RGB24, false);
    rt->wrap = eng::WrapMode::Clamp;
    rt->setPixels32(std::vector<eng::Color32>(static_cast<std::size_t>(res) * res, eng::Color32{255, 255, 255, 255}));
    eng::Shader::setGlobalTexture("_Shadows", rt);
  }
  return *rt;
}

void Lightmap::Init() { texture(); }

void Lightmap::Clear() {
  eng::Texture2D& t = texture();
  t.setPixels32(std::vector<eng::Color32>(static_cast<std::size_t>(res) * res, eng::Color32{255, 255, 255, 255}));
}

// The world origin gives 3000 * 1024 / 6000 = 512 on both axes.
eng::Vec2 Lightmap::Pixel(eng::Vec3 v) {
  return {static_cast<float>(eng::truncToInt((v.x + kHalfSize) * mul)),
          static_cast<float>(eng::truncToInt((v.z + kHalfSize) * mul))};
}

void Lightmap::AddShadow(eng::Vec3 v) {
  // Accepted points land on pixels 8 to 1015, which leaves eight pixels at either edge for the
  // trail, whose last pixel lies three steps away.
  if (!inside(v)) return;
  eng::Texture2D& t = texture();
  const eng::Vec2 p = Pixel(v);
  const eng::Vec2 d = Weather::lightmapSunDir;
  // Darkest one pixel from the tree, fading over the next two; a later stamp overwrites.
  constexpr float kTrail[4] = {0.4f, 0.3f, 0.5f, 0.7f};
  for (int k = 0; k < 4; ++k) {
    const float s = static_cast<float>(k);
    t.setPixel(eng::truncToInt(p.x + s * d.x), eng::truncToInt(p.y + s * d.y), c2 * kTrail[k]);
  }
}

void Lightmap::AddShadowHouse(eng::Vec3 v) {
  if (!inside(v)) return;
  eng::Texture2D& t = texture();
  const eng::Vec2 p = Pixel(v);
  t.setPixel(eng::truncToInt(p.x), eng::truncToInt(p.y), c3);
}

void Lightmap::Apply() {
  if (rt) rt->apply();
}
