// The PNG and JPEG decoder of textures: any bytes are refused, leaving the texture's old
// content as it was, or decoded into exactly width x height pixels of the format the image
// asks for.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/texture.hpp"
#include "tests/fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::engine();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::beginInput();
  eng::Texture2D t(2, 3, eng::TextureFormat::RGBA32, false);
  t.setPixel(1, 2, eng::Color(0.5f, 0.25f, 1.0f, 1.0f));
  t.apply();
  const std::vector<std::uint8_t> old(t.data().begin(), t.data().end());
  const auto version = t.version();
  if (!t.loadImage(std::span(data, size))) {
    fuzz::check(t.width() == 2 && t.height() == 3 && t.format() == eng::TextureFormat::RGBA32,
                "a refused image changed the texture's size or format");
    fuzz::check(std::vector<std::uint8_t>(t.data().begin(), t.data().end()) == old && t.version() == version,
                "a refused image changed the texture's pixels");
    return 0;
  }
  fuzz::check(t.width() > 0 && t.height() > 0, "a decoded image has no pixels");
  fuzz::check(t.format() == eng::TextureFormat::RGB24 || t.format() == eng::TextureFormat::RGBA32,
              "a decoded image has a format a decoder does not give");
  const std::size_t bpp = t.format() == eng::TextureFormat::RGB24 ? 3 : 4;
  fuzz::check(t.data().size() == static_cast<std::size_t>(t.width()) * static_cast<std::size_t>(t.height()) * bpp,
              "a decoded image's pixels do not fill its size");
  fuzz::check(t.version() != version, "a decoded image is not marked for upload");
  return 0;
}
