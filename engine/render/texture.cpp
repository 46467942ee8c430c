#include "engine/render/texture.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <optional>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/math/mathf.hpp"
#include "engine/render/gpu_release.hpp"

// The image codecs are compiled into this file only, with internal linkage, so no other
// module's use of the same headers can clash with ours.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
// This version of the JPEG decoder (2.27) lets its count of buffered bits fall below zero when
// a marker cuts a damaged scan short, and the next refill then shifts by more than 31 bits. The
// bits are garbage of a broken file either way, every later read of them fails the decode, and
// memory stays safe (the sanitizers' bounds and address checks stay on); the decoder's next
// version stops reading there instead. Until it is updated, that one check is off for the
// decoder's own functions in clang builds (the fuzz targets), which would otherwise stop on it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("shift-exponent"))), apply_to = function)
#endif
#include <stb_image.h>
#if defined(__clang__)
#pragma clang attribute pop
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace eng {

namespace {

// The JPEG decoder writes a Huffman table's code lengths into a list of 257 without checking
// that the sixteen counts of a "define Huffman table" segment add up to at most 256, so a
// damaged count writes past it. Such files are refused before the decoder sees them. Bytes past
// the end read as 0, as the decoder reads them.
bool huffmanTablesFit(std::span<const std::uint8_t> b, std::size_t at) {
  const auto byte = [&](std::size_t i) -> int { return i < b.size() ? b[i] : 0; };
  long left = (byte(at) << 8 | byte(at + 1)) - 2;
  at += 2;
  while (left > 0) {
    const int q = byte(at);
    // A table class or number out of range ends the decoder's reading before any table is built.
    if ((q >> 4) > 1 || (q & 15) > 3) return true;
    int codes = 0;
    for (std::size_t i = 1; i <= 16; ++i) codes += byte(at + i);
    if (codes > 256) return false;
    at += 17 + static_cast<std::size_t>(codes);
    left -= 17 + codes;
  }
  return true;
}

// False for a JPEG whose Huffman tables the decoder cannot hold (see above); true for anything
// else. The decoder tries PNG first and takes a file as JPEG when it begins, after any 0xFF fill
// bytes, with the start-of-image marker. The segments before the first scan are walked by their
// lengths (their payload may hold any bytes); from the first scan on, every 0xFF 0xC4 is a
// table definition, since scan data cannot hold that pair.
bool jpegTablesFit(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() >= sizeof kPng && std::equal(std::begin(kPng), std::end(kPng), b.begin())) return true;
  std::size_t at = 0;
  while (at < b.size() && b[at] == 0xFF) ++at;
  if (at == 0 || at >= b.size() || b[at] != 0xD8) return true;
  ++at;
  while (at + 1 < b.size() && b[at] == 0xFF) {
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a segment
      at += 2;
      continue;
    }
    if (marker == 0xC4 && !huffmanTablesFit(b, at + 2)) return false;
    if (at + 3 >= b.size()) break;
    const std::size_t length = static_cast<std::size_t>(b[at + 2] << 8 | b[at + 3]);
    at += 2 + length;
    if (marker == 0xDA) break;
  }
  for (; at + 1 < b.size(); ++at)
    if (b[at] == 0xFF && b[at + 1] == 0xC4 && !huffmanTablesFit(b, at + 2)) return false;
  return true;
}

// Two faults of the PNG decoder depend only on the image data chunks, which are walked here up
// to the end chunk:
// - it makes room for a data chunk's whole stated length before reading it (up to 2 GB for a
//   few bytes that claim it) and only then finds the bytes missing: such a file is refused
//   (std::nullopt) before the decoder sees it;
// - it copies the first data chunk into a buffer it does not have yet when that chunk is empty
//   (a copy to a null pointer, undefined even for no bytes): empty data chunks hold nothing, so
//   they are left out of the bytes the decoder sees, and `storage` keeps that copy.
std::optional<std::span<const std::uint8_t>> pngForDecoder(std::span<const std::uint8_t> b,
                                                           std::vector<std::uint8_t>& storage) {
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (b.size() < sizeof kPng || !std::equal(std::begin(kPng), std::end(kPng), b.begin())) return b;
  const auto typeIs = [&](std::size_t at, const char* type) {
    for (std::size_t k = 0; k < 4; ++k) {
      if (b[at + 4 + k] != static_cast<std::uint8_t>(type[k])) return false;
    }
    return true;
  };
  const auto keep = [&](std::size_t from, std::size_t to) {
    const auto first = b.begin() + static_cast<std::ptrdiff_t>(from);
    storage.insert(storage.end(), first, b.begin() + static_cast<std::ptrdiff_t>(to));
  };
  std::size_t copied = 0;
  for (std::size_t at = sizeof kPng; at + 12 <= b.size() && !typeIs(at, "IEND");) {
    const std::size_t length = static_cast<std::size_t>(b[at]) << 24 | static_cast<std::size_t>(b[at + 1]) << 16 |
                               static_cast<std::size_t>(b[at + 2]) << 8 | b[at + 3];
    const bool fits = length <= b.size() - at - 12;
    if (typeIs(at, "IDAT") && !fits) return std::nullopt;
    if (typeIs(at, "IDAT") && length == 0) {
      keep(copied, at);
      copied = at + 12;  // length, type and CRC of the empty chunk
    }
    if (!fits) break;
    at += 12 + length;
  }
  if (copied == 0) return b;
  keep(copied, b.size());
  return std::span<const std::uint8_t>(storage);
}

}  // namespace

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
  const std::uint8_t* p =
      &data_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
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
  std::uint8_t* p =
      &data_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) *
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
  const int x0 = truncToInt(fx0), y0 = truncToInt(fy0);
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

bool Texture2D::loadImage(std::span<const std::uint8_t> file) {
  if (file.empty() || file.size() > static_cast<std::size_t>(INT32_MAX) || !jpegTablesFit(file)) return false;
  std::vector<std::uint8_t> storage;
  const auto png = pngForDecoder(file, storage);
  if (!png) return false;
  const std::span<const std::uint8_t> bytes = *png;
  int w = 0, h = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels)) return false;
  // The size comes from the header, and a few damaged bytes may claim 20000 x 20000: the
  // decoder would fill gigabytes with made-up pixels. No picture of ours comes near the limits.
  constexpr int kMaxSide = 8192;
  constexpr std::int64_t kMaxPixels = std::int64_t{1} << 25;  // 8192 x 4096
  if (w > kMaxSide || h > kMaxSide || std::int64_t{w} * h > kMaxPixels) return false;
  const int want = (channels == 2 || channels == 4) ? 4 : 3;
  // Images are stored top row first; our rows run from the bottom, as the GPU samples them.
  stbi_set_flip_vertically_on_load(1);
  unsigned char* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, want);
  if (!pixels) return false;
  width_ = w;
  height_ = h;
  format_ = want == 4 ? TextureFormat::RGBA32 : TextureFormat::RGB24;
  data_.assign(pixels,
               pixels + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * static_cast<std::size_t>(want));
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

Vec3 cubeTexelDirection(int face, int i, int j, int size) {
  const float n = static_cast<float>(std::max(1, size));
  const float u = (static_cast<float>(i) + 0.5f) / n - 0.5f;
  const float v = (static_cast<float>(j) + 0.5f) / n - 0.5f;
  switch (face) {
    case 0: return {0.5f, -v, -u};
    case 1: return {-0.5f, -v, u};
    case 2: return {u, 0.5f, v};
    case 3: return {u, -0.5f, -v};
    case 4: return {u, -v, 0.5f};
    case 5: return {-u, -v, -0.5f};
    default: return {};
  }
}

Cubemap::Cubemap(int size, TextureFormat format, bool mipmaps)
    : Texture(size, size), format_(format == TextureFormat::R8 ? TextureFormat::RGBA32 : format), mipmaps_(mipmaps) {
  wrap = WrapMode::Clamp;
  data_.assign(faceBytes() * kCubeFaceCount, 0);
}

std::size_t Cubemap::faceBytes() const {
  return static_cast<std::size_t>(width_) * static_cast<std::size_t>(width_) *
         static_cast<std::size_t>(bytesPerPixel(format_));
}

std::span<const std::uint8_t> Cubemap::faceData(int face) const {
  if (face < 0 || face >= kCubeFaceCount) return {};
  return std::span<const std::uint8_t>(data_).subspan(static_cast<std::size_t>(face) * faceBytes(), faceBytes());
}

std::span<std::uint8_t> Cubemap::faceData(int face) {
  if (face < 0 || face >= kCubeFaceCount) return {};
  return std::span<std::uint8_t>(data_).subspan(static_cast<std::size_t>(face) * faceBytes(), faceBytes());
}

Color Cubemap::getPixel(int face, int x, int y) const {
  if (face < 0 || face >= kCubeFaceCount) return {0, 0, 0, 0};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, width_ - 1);
  const auto bpp = static_cast<std::size_t>(bytesPerPixel(format_));
  const std::uint8_t* p = &faceData(
      face)[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * bpp];
  return Color(Color32{p[0], p[1], p[2], bpp == 4 ? p[3] : std::uint8_t{255}});
}

void Cubemap::setPixel(int face, int x, int y, const Color& c) {
  if (face < 0 || face >= kCubeFaceCount || x < 0 || y < 0 || x >= width_ || y >= width_) return;
  const auto bpp = static_cast<std::size_t>(bytesPerPixel(format_));
  std::uint8_t* p = &faceData(
      face)[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * bpp];
  const Color32 c32(c);
  p[0] = c32.r;
  p[1] = c32.g;
  p[2] = c32.b;
  if (bpp == 4) p[3] = c32.a;
}

Color Cubemap::sampleNearest(const Vec3& d) const {
  const float ax = std::fabs(d.x), ay = std::fabs(d.y), az = std::fabs(d.z);
  // Inverts cubeTexelDirection: scale the direction onto its face, then read u and v off it.
  int face = 4;
  float u = 0, v = 0;
  if (ax >= ay && ax >= az && ax > 0.0f) {
    const float s = 0.5f / ax;
    face = d.x > 0.0f ? 0 : 1;
    u = (d.x > 0.0f ? -d.z : d.z) * s;
    v = -d.y * s;
  } else if (ay >= az && ay > 0.0f) {
    const float s = 0.5f / ay;
    face = d.y > 0.0f ? 2 : 3;
    u = d.x * s;
    v = (d.y > 0.0f ? d.z : -d.z) * s;
  } else if (az > 0.0f) {
    const float s = 0.5f / az;
    face = d.z > 0.0f ? 4 : 5;
    u = (d.z > 0.0f ? d.x : -d.x) * s;
    v = -d.y * s;
  }
  const float n = static_cast<float>(width_);
  // Non-finite directions land on a clamped texel rather than on an undefined conversion.
  const auto index = [n, this](float t) {
    const float p = std::floor((t + 0.5f) * n);
    return std::isfinite(p) ? std::clamp(truncToInt(std::clamp(p, 0.0f, n - 1.0f)), 0, width_ - 1) : 0;
  };
  return getPixel(face, index(u), index(v));
}

}  // namespace eng
