// The generated glyph fonts load as fonts and draw every letter of their tables as a filled
// button disc with its label cut out.
#include <gtest/gtest.h>

#include "engine/app/engine.hpp"
#include "engine/app/test_engine.hpp"
#include "engine/render/font.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"
#include "ui/controller_glyphs.hpp"

namespace {

// Coverage (0..255) of one pixel of a glyph's bitmap; (0, 0) is its bottom-left.
struct GlyphImage {
  const std::vector<eng::Color32> pixels;
  int texWidth;
  int x0, y0, w, h;
  [[nodiscard]] int at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y0 + y) * static_cast<std::size_t>(texWidth) +
                  static_cast<std::size_t>(x0 + x)]
        .r;
  }
};

}  // namespace

TEST(ControllerGlyphFonts, EveryTableLetterDrawsADiscWithItsLabelCutOut) {
  eng::TestEngine e({.contentRoots = eng::defaultContentRoots()});
  ControllerGlyphs::Init();
  for (const ControllerGlyphs::DeviceGlyph& row : ControllerGlyphs::devices()) {
    ASSERT_NE(row.font, nullptr) << row.fontPath;
    eng::FontAtlas& atlas = row.font->atlas(64);
    for (const ControllerGlyphs::DeviceGlyphElement& el : *row.glyphs) {
      const char32_t c = el.c;
      ASSERT_TRUE(row.font->hasCharacter(c)) << row.deviceName << " '" << static_cast<char>(c) << "'";
      const eng::GlyphMetrics& g = atlas.glyph(c);
      ASSERT_TRUE(g.present);
      // A disc about 0.86 em across.
      EXPECT_NEAR(g.size.x, 55, 3) << row.deviceName << " " << static_cast<char>(c);
      EXPECT_NEAR(g.size.y, 55, 3) << row.deviceName << " " << static_cast<char>(c);
    }
    // Read the bitmaps back once every glyph is in (the atlas may have grown meanwhile).
    const auto& tex = atlas.texture();
    const std::vector<eng::Color32> pixels = tex->pixels32();
    for (const ControllerGlyphs::DeviceGlyphElement& el : *row.glyphs) {
      const eng::GlyphMetrics& g = atlas.glyph(el.c);
      const GlyphImage img{pixels,
                           tex->width(),
                           static_cast<int>(std::lround(g.uv.x * tex->width())),
                           static_cast<int>(std::lround(g.uv.y * tex->height())),
                           static_cast<int>(g.size.x),
                           static_cast<int>(g.size.y)};
      const int mid = img.h / 2;
      // Inked inside the rim on both sides, clear in the corners outside the disc.
      EXPECT_GT(img.at(4, mid), 200) << row.deviceName << " " << static_cast<char>(el.c);
      EXPECT_GT(img.at(img.w - 5, mid), 200);
      EXPECT_LT(img.at(0, 0), 60);
      EXPECT_LT(img.at(img.w - 1, img.h - 1), 60);
      // The label leaves clear pixels inside the disc.
      int clear = 0;
      for (int y = img.h / 4; y < img.h * 3 / 4; ++y)
        for (int x = img.w / 4; x < img.w * 3 / 4; ++x) clear += img.at(x, y) < 60 ? 1 : 0;
      EXPECT_GT(clear, 20) << row.deviceName << " " << static_cast<char>(el.c);
    }
  }
}

TEST(ControllerGlyphFonts, TheGlyphTextTemplatesUseAGlyphFont) {
  eng::TestEngine e({.contentRoots = eng::defaultContentRoots()});
  for (const char* path : {"INPUT/GlyphText_UI", "INPUT/GlyphText_Mission"}) {
    const auto tpl = e.resources().load<eng::Template>(path);
    ASSERT_NE(tpl, nullptr) << path;
    eng::SceneObject* o = e.world().instantiate(*tpl);
    ASSERT_NE(o, nullptr);
    const auto* text = o->getComponent<eng::TextMesh>();
    ASSERT_NE(text, nullptr) << path;
    EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u) << path;
  }
}
