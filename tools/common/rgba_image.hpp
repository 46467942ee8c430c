// A picture of 8-bit red, green, blue and alpha texels and its PNG writer, for the tools that
// draw textures. Rows run top first as the PNG stores them. The including tool compiles the
// writer itself: one of its files defines STB_IMAGE_WRITE_IMPLEMENTATION before including this
// header (or <stb_image_write.h>), and its target has /usr/include/stb on the include path.
#pragma once

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tools {

struct Rgba8 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A colour channel of 0..1 as a byte; values outside are clamped, NaN reads as 0.
inline std::uint8_t toByte(float v) {
  if (!(v > 0)) return 0;
  return static_cast<std::uint8_t>(std::lround(std::min(v, 1.0f) * 255.0f));
}

class RgbaImage {
 public:
  RgbaImage(int width, int height)
      : w_(std::max(width, 0)),
        h_(std::max(height, 0)),
        px_(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_)) {}

  [[nodiscard]] int width() const { return w_; }
  [[nodiscard]] int height() const { return h_; }
  Rgba8& at(int x, int y) { return px_[index(x, y)]; }
  [[nodiscard]] const Rgba8& at(int x, int y) const { return px_[index(x, y)]; }
  [[nodiscard]] const Rgba8* data() const { return px_.data(); }

  // False when the file cannot be written or the picture is empty.
  [[nodiscard]] bool writePng(const std::filesystem::path& file) const {
    if (w_ == 0 || h_ == 0) return false;
    return stbi_write_png(file.string().c_str(), w_, h_, 4, px_.data(), w_ * 4) != 0;
  }

 private:
  [[nodiscard]] std::size_t index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) + static_cast<std::size_t>(x);
  }
  int w_, h_;
  std::vector<Rgba8> px_;
};

}  // namespace tools
