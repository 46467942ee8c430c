// Lightmap: the ground shadow texture under trees and houses.
//
// One 1024 x 1024 RGB texture covers x and z from -3000 to 3000 m (5.86 m a pixel); white means
// no shadow. World (x, z) maps to pixel (whole part of (x + 3000) * mul, whole part of
// (z + 3000) * mul), rows counted from the bottom, which is the mapping the ground and water
// shaders use to sample it as "_Shadows". Each accepted tree sets a short trail of four pixels
// along the weather's shadow step; house rows set single points. Stamps change the pixels in
// memory only: nothing shows until Apply uploads them, which the forest does once per world.
//
// The texture is made on first use and lives for the whole run. Whichever operation makes it
// also publishes it as "_Shadows", so the shaders see it however the world was started.
#pragma once

#include <memory>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"

namespace eng {
class Texture2D;
}  // namespace eng

class Lightmap {
 public:
  static constexpr int res = 1024;                                 // width and height in pixels
  static constexpr float mul = static_cast<float>(res) / 6000.0f;  // pixels per metre
  static constexpr float kStampLimit = 2950;                       // stamps beyond this |x| or |z| are ignored
  static constexpr eng::Color c2{1, 1, 1, 1};                      // base colour of tree shadows
  static constexpr eng::Color c3{0.3f, 0.35f, 0.4f, 0.5f};         // colour of house shadows

  static inline std::shared_ptr<eng::Texture2D> rt;  // none until first use

  // Makes the texture (white) if there is none and publishes it as "_Shadows".
  static void Init();
  // Makes the texture if needed and sets every pixel to white.
  static void Clear();
  // Stamps the shadow trail of a tree standing at v.
  static void AddShadow(eng::Vec3 v);
  // Stamps one house shadow point at v.
  static void AddShadowHouse(eng::Vec3 v);
  // Uploads the pixels at the next draw that uses the texture; nothing without a texture.
  static void Apply();

  // The pixel of world point v (x, z); only meaningful for points inside the covered square.
  [[nodiscard]] static eng::Vec2 Pixel(eng::Vec3 v);

  // Back to the program-start state (tests).
  static void resetStatics() { rt = nullptr; }

 private:
  static eng::Texture2D& texture();
};
