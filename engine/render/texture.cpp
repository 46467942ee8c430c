#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.hpp"
#include "engine/render/gpu_release.hpp"

// The image codecs are compiled into this file only, with internal linkage, so no other
// module's use of the same headers can clash with ours.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

int bytesPerPixel(TextureFormat f) {
  switch (f) {
    case TextureFormat::RGB24: return 3;
    case TextureFormat::RGBA32: return 4;
    case TextureFormat::R8: return 1;
  }
  return 4;
}

Texture::Texture(int w, int h) : width_(std::max(1, w)), height_(std::max(1, h)), id_(gpu::nextId()) {}
Texture::~Texture() { gpu::release(gpu::Kind::Texture, id_); }

Texture2D::Texture2D(int w, int h, TextureFormat format, bool mipmaps)
    : Texture(w, h), format_(format), mipmaps_(mipmaps) {
  data_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                   static_cast<std::size_t>(bytesPerPixel(format_)),
               0);
}

void Texture2D::reinitialize(int w, int h, TextureFormat format) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  format_ = format;
  data_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) *
                   static_cast<std::size_t>(bytesPerPixel(format_)),
               0);
  touch();
}

Color Texture2D::getPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const int bpp = bytesPerPixel(format_);
  const std::uint8_t* p = &data_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                                 static_cast<std::size_t>(bpp)];
  switch (format_) {
    case TextureFormat::RGBA32: return Color(Color32{p[0], p[1], p[2], p[3]});
    case TextureFormat::RGB24: return Color(Color32{p[0], p[1], p[2], 255});
    case TextureFormat::R8: return Color(p[0] / 255.0f, 0.0f, 0.0f, 1.0f);
  }
  return {};
}

void Texture2D::setPixel(int x, int y, const Color& c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const int bpp = bytesPerPixel(format_);
  std::uint8_t* p = &data_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
                           static_cast<std::size_t>(bpp)];
  const Color32 c32(c);
  p[0] = c32.r;
  if (bpp >= 3) {
    p[1] = c32.g;
    p[2] = c32.b;
  }
  if (bpp == 4) p[3] = c32.a;
}

Color Texture2D::getPixelBilinear(float u, float v) const {
  // Texel i covers [i, i + 1) in pixel units, so its centre sits at i + 0.5.
  const float px = u * static_cast<float>(width_) - 0.5f;
  const float py = v * static_cast<float>(height_) - 0.5f;
  const float fx0 = std::floor(px), fy0 = std::floor(py);
  const float tx = px - fx0, ty = py - fy0;
  auto wrapIndex = [this](int i, int size) {
    if (wrap == WrapMode::Clamp) return std::clamp(i, 0, size - 1);
    const int m = i % size;
    return m < 0 ? m + size : m;
  };
  const int x0 = static_cast<int>(fx0), y0 = static_cast<int>(fy0);
  const int xa = wrapIndex(x0, width_), xb = wrapIndex(x0 + 1, width_);
  const int ya = wrapIndex(y0, height_), yb = wrapIndex(y0 + 1, height_);
  const Color bottom = Color::lerpUnclamped(getPixel(xa, ya), getPixel(xb, ya), tx);
  const Color top = Color::lerpUnclamped(getPixel(xa, yb), getPixel(xb, yb), tx);
  return Color::lerpUnclamped(bottom, top, ty);
}

std::vector<Color32> Texture2D::pixels32() const {
  std::vector<Color32> out(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
  const int bpp = bytesPerPixel(format_);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::uint8_t* p = &data_[i * static_cast<std::size_t>(bpp)];
    switch (format_) {
      case TextureFormat::RGBA32: out[i] = {p[0], p[1], p[2], p[3]}; break;
      case TextureFormat::RGB24: out[i] = {p[0], p[1], p[2], 255}; break;
      case TextureFormat::R8: out[i] = {p[0], 0, 0, 255}; break;
    }
  }
  return out;
}

bool Texture2D::setPixels32(const std::vector<Color32>& pixels) {
  if (pixels.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) {
    log::error("Texture \"{}\": {} pixels given for a {}x{} image", name, pixels.size(), width_, height_);
    return false;
  }
  const int bpp = bytesPerPixel(format_);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    std::uint8_t* p = &data_[i * static_cast<std::size_t>(bpp)];
    p[0] = pixels[i].r;
    if (bpp >= 3) {
      p[1] = pixels[i].g;
      p[2] = pixels[i].b;
    }
    if (bpp == 4) p[3] = pixels[i].a;
  }
  return true;
}

bool Texture2D::loadImage(std::span<const std::uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) return false;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return false;
  const int want = (channels == 2 || channels == 4) ? 4 : 3;
  // Images are stored top row first; our rows run from the bottom, as the GPU samples them.
  stbi_set_flip_vertically_on_load(1);
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, want);
  if (!pixels) return false;
  width_ = w;
  height_ = h;
  format_ = want == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
  data_.assign(pixels, pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(want));
  stbi_image_free(pixels);
  touch();
  return true;
}

bool Texture2D::encodeToPngFile(const std::string& path) const {
  // Files list the top row first, the reverse of our order.
  stbi_flip_vertically_on_write(1);
  const int bpp = bytesPerPixel(format_);
  return stbi_write_png(path.c_str(), width_, height_, bpp, data_.data(), width_ * bpp) != 0;
}

RenderTexture::RenderTexture(int w, int h, bool depth) : Texture(w, h), depth_(depth) {}

void RenderTexture::resize(int w, int h) {
  width_ = std::max(1, w);
  height_ = std::max(1, h);
  touch();
}

}  // namespace eng
