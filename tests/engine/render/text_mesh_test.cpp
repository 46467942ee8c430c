// Text meshes: sizes, anchors, alignment, immediate rebuilding, the glyph atlas, missing
// characters and text from content.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/font.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/template.hpp"

using namespace eng;

namespace {

constexpr float kEps = 1e-4f;

class TextMeshTest : public ::testing::Test {
 protected:
  TextMesh* makeText(const std::string& text, const Vec3& position = {}) {
    SceneObject* o = SceneObject::create("Label");
    o->transform().setPosition(position);
    auto* t = o->addComponent<TextMesh>();
    t->setText(text);
    return t;
  }

  TestEngine e;
};

TEST_F(TextMeshTest, AddsItsRendererAndUsesTheDefaultFont) {
  TextMesh* t = makeText("Hello");
  auto* r = t->getComponent<TextRenderer>();
  ASSERT_NE(r, nullptr);
  ASSERT_NE(t->effectiveFont(), nullptr);
  EXPECT_EQ(t->effectiveFont()->familyName(), "DejaVu Sans");
  EXPECT_EQ(r->drawMesh(), t->mesh().get());
  // Five letters, four corners each, two triangles each.
  EXPECT_EQ(t->mesh()->vertexCount(), 20);
  EXPECT_EQ(t->mesh()->indices().size(), 30u);
}

TEST_F(TextMeshTest, BoundsAreCurrentRightAfterSetTextWhileTheRendererIsDisabled) {
  TextMesh* t = makeText("Hi", {5, 2, 7});
  auto* r = t->getComponent<TextRenderer>();
  r->setEnabled(false);

  t->setText("Hello, world");
  const float w = t->textWidthOf("Hello, world");
  EXPECT_GT(w, t->textWidthOf("Hi"));
  for (const Bounds& b : {t->bounds(), r->bounds()}) {
    EXPECT_NEAR(b.min().x, 5.0f, kEps);
    EXPECT_NEAR(b.max().x, 5.0f + w, kEps);
    EXPECT_NEAR(b.max().y, 2.0f, kEps);
    EXPECT_NEAR(b.min().y, 2.0f - t->lineHeight(), kEps);
    EXPECT_NEAR(b.center.z, 7.0f, kEps);
  }
  EXPECT_EQ(t->mesh()->vertexCount(), 11 * 4);  // the space has no bitmap

  // An inactive object rebuilds at once as well.
  t->object().setActive(false);
  t->setText("A\nB");
  EXPECT_NEAR(t->bounds().size().y, 2 * t->lineHeight(), kEps);
}

TEST_F(TextMeshTest, RebuildsOncePerChangeNotPerFrame) {
  TextMesh* t = makeText("Score 10");
  const auto before = t->rebuildCount();
  e.stepFrames(5);
  EXPECT_EQ(t->rebuildCount(), before);
  t->setText("Score 20");
  EXPECT_EQ(t->rebuildCount(), before + 1);
  t->setText("Score 20");  // no change, no work
  t->setColor(Color::red());
  EXPECT_EQ(t->rebuildCount(), before + 1);
  t->setAnchor(TextAnchor::LowerRight);
  EXPECT_EQ(t->rebuildCount(), before + 2);
}

// The world line height is characterSize * fontSize / 10, whatever the font's own metrics.
TEST_F(TextMeshTest, LineHeightFollowsCharacterAndFontSize) {
  struct Case {
    float characterSize;
    int fontSize;
    float lineHeight;
  };
  const Case cases[] = {
      {1.0f, 0, 3.2f},  // 0 is the default 32
      {1.0f, 32, 3.2f},  {0.5f, 20, 1.0f},   {2.0f, 10, 2.0f},
      {0.1f, 100, 1.0f}, {1.0f, 400, 40.0f},  // rasterised at the largest atlas size, drawn at the asked size
  };
  TextMesh* t = makeText("Hg");
  const Rect reference = t->localRect();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "characterSize " << c.characterSize << ", fontSize " << c.fontSize);
    t->setCharacterSize(c.characterSize);
    t->setFontSize(c.fontSize);
    t->setText("Hg");
    EXPECT_NEAR(t->lineHeight(), c.lineHeight, 1e-5f);
    EXPECT_NEAR(t->bounds().size().y, c.lineHeight, 1e-4f * c.lineHeight);
    // The glyphs scale with the line: the text keeps its proportions at every size.
    const float ratio = reference.width / reference.height;
    EXPECT_NEAR(t->localRect().width / t->localRect().height, ratio, 0.1f * ratio);
    t->setText("Hg\nHg\nHg");
    EXPECT_EQ(t->lineCount(), 3);
    EXPECT_NEAR(t->bounds().size().y, 3 * c.lineHeight, 1e-4f * c.lineHeight);
  }
}

TEST_F(TextMeshTest, LineSpacingSeparatesBaselines) {
  TextMesh* t = makeText("A\nA");
  const float lh = t->lineHeight();
  t->setLineSpacing(1.5f);
  EXPECT_NEAR(t->bounds().size().y, lh * 1.5f + lh, kEps);
  // The second line's glyph sits exactly 1.5 line heights below the first.
  const auto& v = t->mesh()->vertices();
  ASSERT_EQ(v.size(), 8u);
  EXPECT_NEAR(v[0].y - v[4].y, 1.5f * lh, kEps);
}

TEST_F(TextMeshTest, AnchorPlacesTheBoxAroundTheOrigin) {
  struct Case {
    TextAnchor anchor;
    float left;    // box min x in widths from the origin
    float bottom;  // box min y in heights from the origin
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0.0f, -1.0f},     {TextAnchor::UpperCenter, -0.5f, -1.0f},
      {TextAnchor::UpperRight, -1.0f, -1.0f},   {TextAnchor::MiddleLeft, 0.0f, -0.5f},
      {TextAnchor::MiddleCenter, -0.5f, -0.5f}, {TextAnchor::MiddleRight, -1.0f, -0.5f},
      {TextAnchor::LowerLeft, 0.0f, 0.0f},      {TextAnchor::LowerCenter, -0.5f, 0.0f},
      {TextAnchor::LowerRight, -1.0f, 0.0f},
  };
  const Vec3 at{10, 20, 5};
  TextMesh* t = makeText("Hat\nHa", at);
  const float w = t->textWidthOf("Hat");
  const float h = 2 * t->lineHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "anchor " << enumName(c.anchor));
    t->setAnchor(c.anchor);
    const Bounds b = t->bounds();
    EXPECT_NEAR(b.min().x, at.x + c.left * w, kEps);
    EXPECT_NEAR(b.max().x, at.x + (c.left + 1) * w, kEps);
    EXPECT_NEAR(b.min().y, at.y + c.bottom * h, kEps);
    EXPECT_NEAR(b.max().y, at.y + (c.bottom + 1) * h, kEps);
    EXPECT_NEAR(b.min().z, at.z, kEps);
    EXPECT_NEAR(b.max().z, at.z, kEps);
    // The glyphs move with the box.
    EXPECT_GE(t->mesh()->bounds().min().x, t->localRect().xMin() - kEps);
  }
}

TEST_F(TextMeshTest, AlignmentPlacesTheShorterLineInsideTheBlock) {
  TextMesh* t = makeText("WWWW\nii");
  const std::vector<float> widths = t->lineWidths();
  ASSERT_EQ(widths.size(), 2u);
  ASSERT_LT(widths[1], widths[0]);
  const Bounds block = t->bounds();
  const std::vector<Vec3> left = t->mesh()->vertices();
  ASSERT_EQ(left.size(), 6u * 4u);

  struct Case {
    TextAlignment alignment;
    float shift;
  };
  const Case cases[] = {{TextAlignment::Center, (widths[0] - widths[1]) / 2},
                        {TextAlignment::Right, widths[0] - widths[1]}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "alignment " << enumName(c.alignment));
    t->setAlignment(c.alignment);
    const auto& v = t->mesh()->vertices();
    ASSERT_EQ(v.size(), left.size());
    for (std::size_t i = 0; i < 16; ++i) EXPECT_NEAR(v[i].x, left[i].x, kEps) << "the widest line stays";
    for (std::size_t i = 16; i < v.size(); ++i) EXPECT_NEAR(v[i].x, left[i].x + c.shift, kEps);
    EXPECT_EQ(t->bounds(), block);  // the block itself does not move
  }
}

TEST_F(TextMeshTest, GlyphQuadsFaceMinusZ) {
  TextMesh* t = makeText("H");
  const auto& v = t->mesh()->vertices();
  const auto& idx = t->mesh()->indices();
  ASSERT_EQ(idx.size(), 6u);
  for (std::size_t k = 0; k < idx.size(); k += 3) {
    const Vec3 n = Vec3::cross(v[idx[k + 1]] - v[idx[k]], v[idx[k + 2]] - v[idx[k]]);
    EXPECT_LT(n.z, 0.0f);
  }
  // uv v rises with y: the atlas is stored bottom row first like every texture.
  const auto& uv = t->mesh()->uv();
  EXPECT_GT(uv[1].y, uv[0].y);
  EXPECT_GT(v[1].y, v[0].y);
}

TEST_F(TextMeshTest, MeasuresWithExactAdvancesKerningAndTabs) {
  TextMesh* t = makeText("");
  std::shared_ptr<Font> font = t->effectiveFont();
  FontAtlas& atlas = font->atlas(Font::kDefaultSize);
  const float scale = t->lineHeight() / atlas.lineHeight();

  const float a = atlas.glyph(U'A').advance, v = atlas.glyph(U'V').advance;
  EXPECT_NEAR(t->characterWidth(U'A'), a * scale, kEps);
  EXPECT_NEAR(t->textWidthOf("AV"), (a + v + atlas.kerning(U'A', U'V')) * scale, kEps);
  if (font->hasKerning()) {
    EXPECT_LT(atlas.kerning(U'A', U'V'), 0.0f);
  }

  const float space = atlas.glyph(U' ').advance;
  EXPECT_NEAR(t->textWidthOf("\tA"), (4 * space + a) * scale, kEps);
  // A tab moves to the next stop, not by a fixed amount.
  EXPECT_NEAR(t->textWidthOf("A\tA"), (4 * space + a) * scale, kEps);
  t->setTabSize(2);
  EXPECT_NEAR(t->textWidthOf("\tA"), (2 * space + a) * scale, kEps);
  // Empty text: no width, one line high.
  EXPECT_EQ(t->textSizeOf("").x, 0.0f);
  EXPECT_NEAR(t->textSizeOf("").y, t->lineHeight(), kEps);
  EXPECT_EQ(t->getComponent<TextRenderer>()->drawMesh(), nullptr);
}

TEST_F(TextMeshTest, MissingCharactersTakeNoRoomAndAreReportedOnce) {
  TextMesh* t = makeText("");
  const char32_t missing = 0x10FFFD;  // a private-use character no font ships
  ASSERT_FALSE(t->effectiveFont()->hasCharacter(missing));
  e.log().clear();
  t->setText(
      "A\xF4\x8F\xBF\xBD"
      "B");
  EXPECT_NEAR(t->bounds().size().x, t->textWidthOf("AB"), kEps);
  EXPECT_EQ(t->mesh()->vertexCount(), 8);
  EXPECT_EQ(t->characterWidth(missing), 0.0f);
  EXPECT_EQ(e.log().countContaining("U+10FFFD"), 1u);

  Camera* cam = SceneObject::create("Camera")->addComponent<Camera>();
  cam->transform().setPosition({0, 0, -10});
  e.stepFrames(5);
  t->setText("B\xF4\x8F\xBF\xBD");
  t->setFontSize(20);
  e.stepFrames(2);
  EXPECT_EQ(e.log().countContaining("U+10FFFD"), 1u);
}

TEST(TextUtf8, DecodesAndReplacesMalformedBytes) {
  struct Case {
    std::string in;
    std::u32string out;
  };
  const Case cases[] = {
      {"Abc", U"Abc"},
      {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
      {"\xE2\x82\xAC", U"\u20AC"},
      {"\xF0\x9F\x9B\xA9", U"\U0001F6E9"},
      {"\xC3", U"\uFFFD"},                      // cut off
      {"\xC3(", U"\uFFFD("},                    // bad continuation
      {"\xC0\xAF", U"\uFFFD\uFFFD"},            // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xFF"
       "a",
       U"\uFFFDa"},
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.in), c.out) << c.in;
}

TEST_F(TextMeshTest, AtlasGrowsWithoutLosingEarlierGlyphs) {
  std::shared_ptr<Font> font = Font::fromFile(Font::kSystemDefaultFile);
  ASSERT_NE(font, nullptr);
  font->setAtlasStartSize(64);
  FontAtlas& atlas = font->atlas(24);
  const std::shared_ptr<Texture2D> texture = atlas.texture();
  EXPECT_EQ(texture->format(), TextureFormat::R8);

  // A text built before the atlas grows.
  TextMesh* t = makeText("");
  t->setFont(font);
  t->setFontSize(24);
  t->setText("A");

  const GlyphMetrics first = atlas.glyph(U'A');
  ASSERT_TRUE(first.present);
  auto texel = [&](const Rect& uv, int dx, int dy) {
    const int x = static_cast<int>(std::lround(uv.x * texture->width())) + dx;
    const int y = static_cast<int>(std::lround(uv.y * texture->height())) + dy;
    return texture->getPixel(x, y).r;
  };
  std::vector<float> before;
  for (int y = 0; y < static_cast<int>(first.size.y); ++y)
    for (int x = 0; x < static_cast<int>(first.size.x); ++x) before.push_back(texel(first.uv, x, y));
  ASSERT_GT(*std::max_element(before.begin(), before.end()), 0.5f);  // there is ink

  const auto generation = atlas.generation();
  for (char32_t c = 0x21; c < 0x17F && atlas.generation() == generation; ++c) (void)atlas.glyph(c);
  ASSERT_GT(atlas.generation(), generation);
  EXPECT_EQ(atlas.texture(), texture) << "the same texture grows in place";
  EXPECT_GT(texture->width() * texture->height(), 64 * 64);

  const GlyphMetrics& moved = atlas.glyph(U'A');
  EXPECT_NE(moved.uv, first.uv);
  std::vector<float> after;
  for (int y = 0; y < static_cast<int>(first.size.y); ++y)
    for (int x = 0; x < static_cast<int>(first.size.x); ++x) after.push_back(texel(moved.uv, x, y));
  EXPECT_EQ(after, before);

  // The older text picks up the new uvs by itself.
  const auto& uv = t->mesh()->uv();
  ASSERT_EQ(uv.size(), 4u);
  EXPECT_NEAR(uv[0].x, moved.uv.xMin(), 1e-6f);
  EXPECT_NEAR(uv[0].y, moved.uv.yMin(), 1e-6f);
  EXPECT_NEAR(uv[2].x, moved.uv.xMax(), 1e-6f);
  EXPECT_NEAR(uv[2].y, moved.uv.yMax(), 1e-6f);
}

TEST_F(TextMeshTest, FontsLoadFromContentAndBadFilesAreRefused) {
  e.resources().addRoot(AERODROME_BINARY_DIR "/generated_content");
  auto font = e.resources().load<Font>("fonts/dejavusans");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(Font::defaultFont(), font);

  e.resources().registerMemory("Fonts/Broken.ttf", "not a font");
  EXPECT_EQ(e.resources().load<Font>("Fonts/Broken"), nullptr);
  EXPECT_TRUE(e.log().contains("Fonts/Broken.ttf"));
}

TEST(TextContent, TextFromContentDrawsWithTheTextShader) {
  TestEngineOptions options;
  options.contentRoots = {AERODROME_CONTENT_DIR};
  TestEngine e(options);
  e.resources().registerMemory("UI/Label.tpl.json", R"({"objects": [{"id": 1, "name": "Label",
    "components": [{"type": "TextMesh", "text": "Hi\nthere", "fontSize": 20, "characterSize": 0.5,
                    "anchor": "MiddleCenter", "alignment": "Right", "lineSpacing": 1.25,
                    "tabSize": 2, "color": "FF000080"}]}]})");
  auto tpl = e.resources().load<Template>("UI/Label");
  ASSERT_NE(tpl, nullptr);
  EXPECT_EQ(e.log().countLevel(LogLevel::Error), 0u);

  // Readable inside the template, without creating anything.
  const TextMesh* inert = tpl->getComponent<TextMesh>();
  ASSERT_NE(inert, nullptr);
  EXPECT_EQ(inert->anchor(), TextAnchor::MiddleCenter);
  const Bounds inertBounds = inert->bounds();
  EXPECT_NEAR(inertBounds.center.x, 0.0f, kEps);
  EXPECT_NEAR(inertBounds.size().y, 1.0f * 1.25f + 1.0f, kEps);

  SceneObject* o = e.world().instantiate(*tpl);
  auto* t = o->getComponent<TextMesh>();
  auto* r = o->getComponent<TextRenderer>();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(t->bounds(), inertBounds);
  EXPECT_EQ(t->alignment(), TextAlignment::Right);
  EXPECT_EQ(t->tabSize(), 2);

  Camera* cam = SceneObject::create("Camera")->addComponent<Camera>();
  cam->transform().setPosition({0, 0, -10});
  e.step();
  ASSERT_NE(r->sharedMaterial(), nullptr);
  EXPECT_EQ(r->sharedMaterial()->shader()->name(), "Text");
  EXPECT_EQ(r->sharedMaterial()->mainTexture(), t->atlasTexture());
  const Color c = r->sharedMaterial()->color();
  EXPECT_EQ((Color{c.r, c.g, c.b, 1}), Color::red());
  EXPECT_NEAR(c.a, 128 / 255.0f, 1e-6f);
  t->setColor(Color::green());
  EXPECT_EQ(r->sharedMaterial()->color(), Color::green());

  auto& backend = dynamic_cast<NullRenderBackend&>(Graphics::backend());
  bool drawn = false;
  for (const DrawRecord& d : backend.records()) drawn = drawn || (d.object == "Label(Clone)" && d.shader == "Text");
  EXPECT_TRUE(drawn);
}

}  // namespace
