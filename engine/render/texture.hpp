// Textures: CPU-side pixel images (Texture2D) and GPU render targets (RenderTexture).
//
// A Texture2D keeps its pixels in memory; setPixel and friends change only that copy, and
// apply() marks it for upload (version() rises). Row 0 is the bottom row of the image, as
// the graphics backend samples it (v = 0 at the bottom). Textures are shared through
// std::shared_ptr; the backend frees the GPU copy when the last owner lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"

namespace eng {

enum class TextureFormat { RGB24, RGBA32, R8 };
enum class FilterMode { Point, Bilinear, Trilinear };
enum class WrapMode { Repeat, Clamp };

// Bytes per pixel of a format: 3, 4 or 1.
[[nodiscard]] int bytesPerPixel(TextureFormat f);

class Texture {
 public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Size in pixels (>= 1 once constructed).
  [[nodiscard]] int width() const { return width_; }
  [[nodiscard]] int height() const { return height_; }
  std::string name;
  // Sampling settings; the backend applies changes at the next draw that uses the texture.
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Repeat;

  // Rises whenever the GPU copy must be refreshed (apply, load, resize).
  [[nodiscard]] std::uint64_t version() const { return version_; }
  // Process-unique, never reused; the backend keys its GPU objects by it.
  [[nodiscard]] std::uint64_t id() const { return id_; }
  [[nodiscard]] virtual bool isRenderTexture() const { return false; }
  [[nodiscard]] virtual bool isCubemap() const { return false; }

 protected:
  Texture(int w, int h);
  void touch() { ++version_; }
  int width_;
  int height_;

 private:
  std::uint64_t version_ = 1;
  std::uint64_t id_;
};

class Texture2D final : public Texture {
 public:
  // Sizes below 1 become 1. Pixels start transparent black (RGB24: black; R8: 0).
  Texture2D(int w, int h, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false);

  [[nodiscard]] TextureFormat format() const { return format_; }
  [[nodiscard]] bool mipmaps() const { return mipmaps_; }

  // Coordinates are clamped to the image. RGB24 reads alpha 1; R8 reads (v, 0, 0, 1), the
  // way the GPU samples it, and setPixel stores the colour's red channel.
  [[nodiscard]] Color getPixel(int x, int y) const;
  void setPixel(int x, int y, const Color& c);
  // Bilinear sample at (u, v) in [0, 1] (texel i's centre is at (i + 0.5) / size); outside
  // the texels the wrap mode decides: Clamp holds the edge texel, Repeat wraps around.
  [[nodiscard]] Color getPixelBilinear(float u, float v) const;
  // Row by row from the bottom, width() * height() entries.
  [[nodiscard]] std::vector<Color32> pixels32() const;
  // False (and nothing changes) when the list is not width() * height() long.
  bool setPixels32(const std::vector<Color32>& pixels);
  // Raw rows from the bottom, bytesPerPixel(format()) bytes per pixel, tightly packed.
  [[nodiscard]] std::span<const std::uint8_t> data() const { return data_; }
  [[nodiscard]] std::span<std::uint8_t> data() { return data_; }
  // New size and format; the pixels are cleared. Counts as a change (version rises).
  void reinitialize(int w, int h, TextureFormat format);
  void reinitialize(int w, int h) { reinitialize(w, h, format_); }
  // Marks the pixels for upload at the next draw that uses the texture.
  void apply() { touch(); }
  // Decodes PNG or JPEG bytes; the texture takes the image's size (RGB24 for images without
  // alpha, else RGBA32). On failure (damaged bytes, or a picture beyond 8192 on a side or 32
  // million pixels) returns false and the old content stays.
  [[nodiscard]] bool loadImage(std::span<const std::uint8_t> pngOrJpgBytes);
  // Writes the pixels as a PNG file; false when the file cannot be written.
  [[nodiscard]] bool encodeToPngFile(const std::string& path) const;

 private:
  TextureFormat format_;
  bool mipmaps_;
  std::vector<std::uint8_t> data_;
};

// An image the GPU draws into (a camera's targetTexture, Graphics::blit). Its pixels live on
// the GPU only; read them back with Graphics::readPixels.
class RenderTexture final : public Texture {
 public:
  // Sizes below 1 become 1. `depth` adds a depth buffer (needed for 3D scenes).
  RenderTexture(int w, int h, bool depth = true);
  [[nodiscard]] bool hasDepth() const { return depth_; }
  [[nodiscard]] bool isRenderTexture() const override { return true; }
  // New size; the GPU image is recreated (contents lost).
  void resize(int w, int h);

 private:
  bool depth_;
};

// Cube faces and their bits in a face mask (bit n for face n; kAllCubeFaces for all six).
enum class CubeFace { PositiveX = 0, NegativeX = 1, PositiveY = 2, NegativeY = 3, PositiveZ = 4, NegativeZ = 5 };
inline constexpr int kCubeFaceCount = 6;
inline constexpr int kAllCubeFaces = 63;

// The world direction through the centre of texel (i, j) of a face of edge `size` (not unit
// length; the face lies at distance 0.5 from the centre). With u = (i + 0.5) / size - 0.5 and
// v = (j + 0.5) / size - 0.5: +X (0.5, -v, -u), -X (-0.5, -v, u), +Y (u, 0.5, v), -Y (u, -0.5, -v),
// +Z (u, -v, 0.5), -Z (-u, -v, -0.5). This is both where a cube render puts what it sees and
// what a shader's samplerCube lookup along that direction returns. A face outside 0..5 gives zero.
[[nodiscard]] Vec3 cubeTexelDirection(int face, int i, int j, int size);

// Six square faces kept in memory, like a Texture2D per face; apply() marks them for upload
// and shaders read them as samplerCube. Row j = 0 of a face is its first row (the one whose
// direction has the largest -v above). Camera::renderToCubemap fills the faces from a camera.
// Cube textures are always sampled with clamped, seamless edges; `wrap` is ignored.
class Cubemap final : public Texture {
 public:
  // Edges below 1 become 1; R8 becomes RGBA32 (cube faces carry colour). Faces start black
  // (alpha 0 for RGBA32).
  explicit Cubemap(int size, TextureFormat format = TextureFormat::RGB24, bool mipmaps = false);
  [[nodiscard]] int size() const { return width_; }
  [[nodiscard]] TextureFormat format() const { return format_; }
  [[nodiscard]] bool mipmaps() const { return mipmaps_; }
  [[nodiscard]] bool isCubemap() const override { return true; }

  // Coordinates are clamped to the face; a face outside 0..5 reads clear black and ignores writes.
  // RGB24 reads alpha 1.
  [[nodiscard]] Color getPixel(int face, int x, int y) const;
  void setPixel(int face, int x, int y, const Color& c);
  [[nodiscard]] Color getPixel(CubeFace face, int x, int y) const { return getPixel(static_cast<int>(face), x, y); }
  void setPixel(CubeFace face, int x, int y, const Color& c) { setPixel(static_cast<int>(face), x, y, c); }
  // The texel a lookup along `direction` lands on (nearest, no filtering): the face of the
  // largest component, ties going to x, then y. The zero vector reads +Z's middle.
  [[nodiscard]] Color sampleNearest(const Vec3& direction) const;
  // Raw rows of one face from row 0, bytesPerPixel(format()) bytes per pixel; empty for a bad face.
  [[nodiscard]] std::span<const std::uint8_t> faceData(int face) const;
  [[nodiscard]] std::span<std::uint8_t> faceData(int face);
  // Marks the faces for upload at the next draw that uses the cubemap.
  void apply() { touch(); }

 private:
  [[nodiscard]] std::size_t faceBytes() const;
  TextureFormat format_;
  bool mipmaps_;
  std::vector<std::uint8_t> data_;  // six faces one after the other
};

}  // namespace eng
