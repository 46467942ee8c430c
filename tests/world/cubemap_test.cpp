// The environment cubemap without a GPU: texel directions, the face memory, the scene
// component's timing, spots, blur and inside/outside swap (the recording backend fills every
// face with the camera's clear colour), and the diffuse convolution.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../core/core_fixture.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/world.hpp"
#include "missions/mission.hpp"
#include "world/compute_diffuse_environment_map.hpp"
#include "world/render_cubemap.hpp"
#include "world/save_texture_asset.hpp"

using coretest::CoreTest;

namespace {

constexpr float kByte = 1.0f / 255.0f;

// Alpha is not compared, so a test that cares about it reads `a` itself. The checks are non-fatal,
// which lets a loop over texels go on and name each wrong one through `where`.
void expectColor(const eng::Color& got, const eng::Color& want, float tolerance, const std::string& where) {
  EXPECT_NEAR(got.r, want.r, tolerance) << where;
  EXPECT_NEAR(got.g, want.g, tolerance) << where;
  EXPECT_NEAR(got.b, want.b, tolerance) << where;
}

// A colour that names its texel, so a lookup that lands elsewhere reads a different one.
eng::Color texelColor(int face, int i, int j) {
  // The steps of 40 and 50 are whole byte values, so storing them in a face loses nothing. Face 5
  // gives 200 and index 4 gives 200; an index above 5 would pass 255 and stop being unique, which
  // limits the edge length to 6.
  return {static_cast<float>(face * 40) / 255.0f, static_cast<float>(i * 50) / 255.0f,
          static_cast<float>(j * 50) / 255.0f, 1};
}

// ---- the texture ----

TEST(CubemapTexture, TexelDirectionsFollowTheFaceTable) {
  // `want` is not normalised: the face's own axis holds 0.5 or -0.5 and the other two components
  // are the texel centre's offsets from the middle of the face.
  struct Case {
    int face, i, j, size;
    eng::Vec3 want;
  };
  // Edge 2: u and v are -0.25 for texel 0 and 0.25 for texel 1.
  const Case cases[] = {
      {0, 0, 0, 2, {0.5f, 0.25f, 0.25f}},  {0, 1, 0, 2, {0.5f, 0.25f, -0.25f}}, {1, 0, 1, 2, {-0.5f, -0.25f, -0.25f}},
      {2, 1, 0, 2, {0.25f, 0.5f, -0.25f}}, {3, 1, 0, 2, {0.25f, -0.5f, 0.25f}}, {4, 0, 1, 2, {-0.25f, -0.25f, 0.5f}},
      {5, 0, 0, 2, {0.25f, 0.25f, -0.5f}}, {4, 1, 1, 3, {0.0f, 0.0f, 0.5f}},    {6, 0, 0, 2, {0, 0, 0}},
  };
  // Two rows are edge cases: the middle texel of a 3-wide face lies exactly on the axis, so both
  // offsets are 0, and face 6 is past the last one and yields the zero vector.
  for (const Case& c : cases) {
    const eng::Vec3 d = ComputeDiffuseEnvironmentMap::getDirection(c.face, c.i, c.j, c.size);
    const std::string where = "face " + std::to_string(c.face) + " texel " + std::to_string(c.i) + "," +
                              std::to_string(c.j) + " of " + std::to_string(c.size);
    EXPECT_FLOAT_EQ(d.x, c.want.x) << where;
    EXPECT_FLOAT_EQ(d.y, c.want.y) << where;
    EXPECT_FLOAT_EQ(d.z, c.want.z) << where;
  }
}

TEST(CubemapTexture, ALookupAlongATexelsDirectionReadsThatTexel) {
  // One texel per face, an even edge with no middle texel, and an odd edge whose middle texel sits
  // on the axis.
  for (const int size : {1, 4, 5}) {
    eng::Cubemap cube(size);
    for (int f = 0; f < eng::kCubeFaceCount; ++f)
      for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) cube.setPixel(f, i, j, texelColor(f, i, j));
    for (int f = 0; f < eng::kCubeFaceCount; ++f)
      for (int i = 0; i < size; ++i)
        for (int j = 0; j < size; ++j) {
          // cubeTexelDirection maps a texel to a direction and sampleNearest maps it back, so this
          // is a round trip: a flipped or swapped axis in just one of them lands on a texel with
          // another colour.
          const eng::Vec3 d = eng::cubeTexelDirection(f, i, j, size);
          const std::string where = "size " + std::to_string(size) + " face " + std::to_string(f) + " texel " +
                                    std::to_string(i) + "," + std::to_string(j);
          expectColor(cube.sampleNearest(d), texelColor(f, i, j), 1e-6f, where);
          // Length does not matter, only the way it points.
          expectColor(cube.sampleNearest(d * 7.0f), texelColor(f, i, j), 1e-6f, where + " (scaled)");
        }
  }
}

TEST(CubemapTexture, FacesKeepTheirOwnPixelsAndFormat) {
  eng::Cubemap rgb(4, eng::TextureFormat::RGB24);
  eng::Cubemap rgba(4, eng::TextureFormat::RGBA32, true);
  EXPECT_EQ(rgb.size(), 4);
  EXPECT_FALSE(rgb.mipmaps());
  EXPECT_TRUE(rgba.mipmaps());
  EXPECT_TRUE(rgb.isCubemap());
  // Three bytes per texel give 48 for a 4 x 4 face and four give 64. Asking for a face past the
  // last returns empty data.
  EXPECT_EQ(rgb.faceData(3).size(), 4u * 4u * 3u);
  EXPECT_EQ(rgba.faceData(3).size(), 4u * 4u * 4u);
  EXPECT_TRUE(rgb.faceData(6).empty());

  // 0.5 is 127.5 in bytes and rounds up to 128. The alpha of 0.2 is byte 51, which RGBA32 keeps
  // and RGB24 has no room for.
  rgb.setPixel(eng::CubeFace::NegativeY, 1, 2, {1, 0.5f, 0, 0.2f});
  rgba.setPixel(eng::CubeFace::NegativeY, 1, 2, {1, 0.5f, 0, 0.2f});
  expectColor(rgb.getPixel(3, 1, 2), {1, 128 * kByte, 0, 1}, 1e-6f, "RGB24 texel");
  EXPECT_FLOAT_EQ(rgb.getPixel(3, 1, 2).a, 1.0f) << "without alpha it reads opaque";
  EXPECT_NEAR(rgba.getPixel(3, 1, 2).a, 0.2f, kByte);
  // The same texel of every other face, and the face beside it, stay black.
  for (int f = 0; f < eng::kCubeFaceCount; ++f)
    if (f != 3) expectColor(rgb.getPixel(f, 1, 2), eng::Color::black(), 0, "face " + std::to_string(f));
  // Catches an x and y swapped in only one of the write and the read, which would otherwise pass
  // unnoticed on a symmetric pattern.
  expectColor(rgb.getPixel(3, 2, 1), eng::Color::black(), 0, "the transposed texel");

  // Writes outside the faces change nothing; reads clamp to the edge.
  rgb.setPixel(3, 4, 0, eng::Color::white());
  rgb.setPixel(3, -1, 0, eng::Color::white());
  rgb.setPixel(7, 0, 0, eng::Color::white());
  // A write that clamped instead of being dropped would whiten (3, 0) for x = 4 or (0, 0) for x =
  // -1, so those two texels are read on every face.
  for (int f = 0; f < eng::kCubeFaceCount; ++f)
    for (const int x : {0, 3}) expectColor(rgb.getPixel(f, x, 0), eng::Color::black(), 0, "edge texel");
  expectColor(rgb.getPixel(3, 9, 9), rgb.getPixel(3, 3, 3), 0, "clamped read");
  // Alpha tells the two kinds of black apart: an unwritten texel of a real RGB24 face is opaque, a
  // face that does not exist gives alpha 0.
  EXPECT_EQ(rgb.getPixel(-1, 0, 0).a, 0.0f) << "no face reads clear";

  // Taken after all the writes above, so the increase can only come from apply().
  const auto before = rgb.version();
  rgb.apply();
  EXPECT_GT(rgb.version(), before);
}

TEST(CubemapTexture, ShadersDeclareCubeParametersThatMaterialsAndGlobalsFill) {
  // Global textures belong to the Shader class, not to an object, so they are cleared on entry and
  // again at the end to keep this cube from reaching other tests.
  eng::Shader::clearGlobals();
  // The vertex source is empty: the parameters are found from the uniform declarations in the
  // fragment text, with no GL program needed.
  auto shader =
      std::make_shared<eng::Shader>("Test/Cube", "", "uniform samplerCube _SkyCube;\nuniform samplerCube _Env;\n");
  ASSERT_NE(shader->param("_SkyCube"), nullptr);
  EXPECT_EQ(shader->param("_SkyCube")->type, eng::ShaderParamType::Texture);
  eng::Material m(shader);
  // A declared cube that nothing has filled reads as null, not as some default texture.
  EXPECT_FALSE(m.getTexture("_Env"));
  auto cube = std::make_shared<eng::Cubemap>(2);
  m.setTexture("_Env", cube);
  EXPECT_EQ(m.getTexture("_Env"), cube);
  eng::Shader::setGlobalTexture("_SkyCube", cube);
  EXPECT_EQ(eng::Shader::getGlobalTexture("_SkyCube"), cube);
  eng::Shader::clearGlobals();
}

// ---- the scene component, on the recording backend ----

class CubemapScene : public CoreTest {
 protected:
  // The shared cubemap and the mission flag are static and outlive the engine of each test. A
  // cubemap left over would be reused by the next scene, so both are reset before and after.
  CubemapScene() {
    RenderCubemap::resetStatics();
    Mission::on = false;
  }
  ~CubemapScene() override {
    RenderCubemap::resetStatics();
    Mission::on = false;
  }

  // A RenderCubemap with `skipFrames` (and its own renderer) and two sky objects to swap.
  void load(int skipFrames, bool swap = false) {
    // The JSON is assembled in pieces because the swap references are optional; ids 3 and 4 are
    // the Inside and Outside objects declared further down.
    std::string component = R"({"type":"RenderCubemap","skipFrames":)" + std::to_string(skipFrames);
    if (swap) component += R"(,"inside":{"ref":3},"outside":{"ref":4})";
    component += "}";
    // The material and the scene are registered before the load, which finds them by path: "Cube"
    // stands for Scenes/Cube.scene.json and "M/Plain" for M/Plain.mat.json.
    e->resources().registerMemory("M/Plain.mat.json", R"({"shader":"World/Unlit"})");
    const std::string box =
        R"({"type":"MeshFilter","mesh":"builtin:box"},{"type":"MeshRenderer","materials":["M/Plain"]})";
    e->resources().registerMemory(
        "Scenes/Cube.scene.json",
        std::string(R"({"objects":[)") + R"({"id":1,"name":"Probe","position":[0,5,0],"components":[)" + box + "," +
            component + "]}," +
            R"({"id":3,"name":"Inside","layer":"Sky","active":false,"position":[0,5,3],"components":[)" + box + "]}," +
            R"({"id":4,"name":"Outside","layer":"Sky","position":[0,5,-3],"components":[)" + box + "]}]}");
    // A fatal failure here leaves only this helper, not the calling test, so callers still check
    // the cubemap or the component before using it.
    ASSERT_TRUE(e->loadSceneNow("Cube"));
  }
  // Looked up anew on each call, since loading a scene again replaces the objects and would leave
  // a stored pointer dangling.
  RenderCubemap* component() {
    eng::SceneObject* o = e->world().find("Probe");
    return o ? o->getComponent<RenderCubemap>() : nullptr;
  }
  // The downcast is unchecked and holds only while the fixture's engine draws through the
  // recording backend.
  static eng::NullRenderBackend& backend() { return static_cast<eng::NullRenderBackend&>(eng::Graphics::backend()); }
  // The clear colour of the cubemap camera, which the recording backend reads back.
  static eng::Color background() { return eng::Color(eng::Color32(eng::Camera().backgroundColor)); }
};

TEST_F(CubemapScene, TheCubemapIsRenderedAfterSkipFramesFrames) {
  struct Case {
    int skipFrames;
    std::int64_t renderFrame;
  };
  // The render comes on frame skipFrames + 1: skipping 5 frames renders on the 6th, and skipping
  // none renders on the first.
  for (const Case c : {Case{0, 1}, Case{5, 6}, Case{2, 3}}) {
    SCOPED_TRACE("skipFrames " + std::to_string(c.skipFrames));
    // Without this reset the cubemap of the previous case would still be set, and the loop below
    // would take the first step for the render.
    RenderCubemap::resetStatics();
    eng::Shader::clearGlobals();
    load(c.skipFrames);
    // Frames are counted from the scene's first one (1).
    const std::int64_t loaded = e->frame();
    std::int64_t renderedAt = -1;
    // Ten steps cover the latest case, frame 6. If no render happens, renderedAt stays -1 and the
    // comparison below fails instead of the loop running on.
    for (int i = 0; i < 10 && renderedAt < 0; ++i) {
      e->step();
      if (RenderCubemap::cubemap) renderedAt = e->frame() - loaded;
    }
    EXPECT_EQ(renderedAt, c.renderFrame);
    ASSERT_TRUE(RenderCubemap::cubemap);
    EXPECT_EQ(RenderCubemap::cubemap->size(), 16);
    EXPECT_EQ(RenderCubemap::cubemap->format(), eng::TextureFormat::RGB24);
    EXPECT_FALSE(RenderCubemap::cubemap->mipmaps());
    // Pointers are compared, so shaders must see the very cubemap the component filled and not a
    // copy.
    EXPECT_EQ(eng::Shader::getGlobalTexture("_SkyCube"), RenderCubemap::cubemap);
    ASSERT_NE(component(), nullptr);
    EXPECT_EQ(component()->cubemapSize, 16);
    EXPECT_FALSE(component()->getComponent<eng::Renderer>()->enabled()) << "its own renderer is switched off";
    // One more step is taken first, so a removal put off until the end of the rendering frame also
    // counts as gone.
    e->step();
    EXPECT_EQ(e->world().find("CubemapCamera"), nullptr) << "the camera object is gone after the render";
  }
}

TEST_F(CubemapScene, LaterRendersReuseTheFirstCubemap) {
  load(0);
  e->step();
  // Holding a reference keeps the first cubemap alive, so a replacement could not be allocated at
  // the same address and pass for it.
  const std::shared_ptr<eng::Cubemap> first = RenderCubemap::cubemap;
  ASSERT_TRUE(first);
  // No resetStatics() between the loads: the cubemap has to survive the change of scene.
  load(0);
  e->step();
  EXPECT_EQ(RenderCubemap::cubemap, first);
}

TEST_F(CubemapScene, WhiteSpotsAppearOnlyInAMission) {
  const eng::Color sky = background();
  // Texels inside the two spots: blurred, they stay far brighter than the sky around them.
  const std::array<std::array<int, 2>, 4> spot = {{{2, 2}, {3, 2}, {10, 5}, {11, 6}}};
  for (const bool mission : {false, true}) {
    SCOPED_TRACE(mission ? "in a mission" : "outside missions");
    RenderCubemap::resetStatics();
    // Set before the scene loads and steps, because with no frames skipped the render happens in
    // the very first step.
    Mission::on = mission;
    load(0);
    e->step();
    ASSERT_TRUE(RenderCubemap::cubemap);
    const eng::Cubemap& cube = *RenderCubemap::cubemap;
    for (int f = 0; f < eng::kCubeFaceCount; ++f) {
      // The downward face stays free of spots even in a mission, so it is held to the plain sky
      // like the faces outside missions.
      const bool spotted = mission && f != static_cast<int>(eng::CubeFace::NegativeY);
      const std::string name = "face " + std::to_string(f);
      for (const auto& [x, y] : spot) {
        const eng::Color c = cube.getPixel(f, x, y);
        if (spotted) {
          EXPECT_GT(c.r, sky.r + 0.3f) << name << " spot texel " << x << "," << y;
          EXPECT_GT(c.b, sky.b + 0.2f) << name << " spot texel " << x << "," << y;
        }
      }
      // Away from the spots (and anywhere when there are none) every texel is the sky.
      for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) {
          // Each blur pass reads neighbours at +1, so brightness creeps towards lower indices, one
          // texel per pass. Two passes carry the spot at (10, 5) down to (8, 3), and the one at
          // (2, 2) down to (0, 0), which is where these boxes begin.
          const bool nearSpot = spotted && ((x <= 4 && y <= 3) || (x >= 8 && x <= 12 && y >= 3 && y <= 7));
          if (!nearSpot) expectColor(cube.getPixel(f, x, y), sky, kByte, name + " away from the spots");
        }
    }
  }
}

TEST_F(CubemapScene, InsideIsDrawnInPlaceOfOutsideWhileTheCubemapRenders) {
  // 100 skipped frames keep the component from rendering by itself, so what is recorded comes from
  // the explicit call.
  load(100, true);
  e->step();
  RenderCubemap* rc = component();
  ASSERT_NE(rc, nullptr);
  // Drops the draws and passes of the step above; the count of six below covers all cameras and
  // would otherwise include them.
  backend().clearRecords();
  rc->UpdateWholeCubemapNow(eng::kAllCubeFaces);
  int inside = 0, outside = 0, probe = 0;
  for (const eng::DrawRecord& r : backend().records()) {
    // Filtered by camera name so that only draws made for the cubemap are counted. Inside and
    // Outside are on the Sky layer, and Probe has no layer entry and stays on Default.
    if (r.camera != "CubemapCamera") continue;
    inside += r.object == "Inside" ? 1 : 0;
    outside += r.object == "Outside" ? 1 : 0;
    probe += r.object == "Probe" ? 1 : 0;
  }
  EXPECT_EQ(backend().passes().size(), 6u) << "one pass per face";
  EXPECT_GT(inside, 0) << "inside is shown for the render";
  EXPECT_EQ(outside, 0) << "outside is hidden for the render";
  EXPECT_EQ(probe, 0) << "the Default layer is not drawn";
  ASSERT_TRUE(rc->inside && rc->outside);
  EXPECT_FALSE(rc->inside->ownActive()) << "hidden again afterwards";
  EXPECT_TRUE(rc->outside->ownActive()) << "shown again afterwards";

  // Rendered while the inside view is up, the view stays as it was.
  rc->inside->setActive(true);
  // Here the starting state is reversed. A render that always ended with inside hidden and outside
  // shown would pass the checks above and fail these.
  rc->outside->setActive(false);
  rc->UpdateWholeCubemapNow(eng::kAllCubeFaces);
  EXPECT_TRUE(rc->inside->ownActive());
  EXPECT_FALSE(rc->outside->ownActive());

  // A face mask limits the passes to its faces.
  backend().clearRecords();
  // One bit per face number: bits 2 and 5 make the mask 36, the +Y and -Z faces.
  rc->UpdateWholeCubemapNow(1 << 2 | 1 << 5);
  EXPECT_EQ(backend().passes().size(), 2u);
}

// Texel (x, y) of a 16 x 16 face in a list of rows.
std::size_t texelIndex(int x, int y) { return static_cast<std::size_t>(y) * 16 + static_cast<std::size_t>(x); }

// The blur, computed here on plain bytes: two passes, x outer and y inner from 0 to 14,
// each texel the mean of itself and its neighbours at +1, written in place.
std::vector<std::array<int, 3>> referenceBlur(std::vector<std::array<int, 3>> px) {
  // Returns a reference into px, so the loops write in place. px is itself a copy of the argument,
  // which leaves the caller's pattern intact for comparison.
  const auto at = [&px](int x, int y) -> std::array<int, 3>& { return px[texelIndex(x, y)]; };
  for (int pass = 0; pass < 2; ++pass)
    for (int x = 0; x < 15; ++x)
      for (int y = 0; y < 15; ++y)
        for (int c = 0; c < 3; ++c) {
          // With x and y both rising, the three neighbours have not yet been written in this pass,
          // so working in place gives the same result as a separate output. Stopping at 14 keeps
          // the +1 reads inside the face.
          const int sum = at(x, y)[c] + at(x + 1, y)[c] + at(x, y + 1)[c] + at(x + 1, y + 1)[c];
          // Rounded after each pass, as a face holding bytes would be: a sum of 255 is 63.75 and
          // becomes 64, and the second pass starts from 64.
          at(x, y)[c] = static_cast<int>(std::lround(sum / 4.0));
        }
  return px;
}

TEST(CubemapBlur, TheBlurOfAKnownPatternMatchesTheReference) {
  eng::Cubemap cube(16);
  std::array<std::vector<std::array<int, 3>>, 6> faces;
  for (int f = 0; f < eng::kCubeFaceCount; ++f) {
    faces[f].resize(256);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // A checkerboard of 3-texel squares over a ramp, different per face and channel.
        const int check = ((x / 3 + y / 3 + f) % 2) * 180;
        // All three values stay within 0 to 255, so the byte casts below lose nothing: the first
        // peaks at 180 + 60 = 240 and the second bottoms out at 75 - 45 = 30. Texel (3, 0) of face
        // 0 is {192, 75, 51}.
        const std::array<int, 3> v = {check + x * 4, (255 - check) - y * 3, (x * 17 + y * 29 + f * 41) % 256};
        faces[f][texelIndex(x, y)] = v;
        cube.setPixel(f, x, y,
                      eng::Color(eng::Color32(static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                                              static_cast<std::uint8_t>(v[2]))));
      }
  }
  RenderCubemap::BlurTwice(cube);
  for (int f = 0; f < eng::kCubeFaceCount; ++f) {
    const auto want = referenceBlur(faces[f]);
    int worst = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const eng::Color32 got(cube.getPixel(f, x, y));
        const auto& w = want[texelIndex(x, y)];
        // The bytes are promoted to int before subtracting, so a result below the reference gives
        // a small negative difference and does not wrap round.
        worst = std::max({worst, std::abs(got.r - w[0]), std::abs(got.g - w[1]), std::abs(got.b - w[2])});
        if (x == 15 || y == 15) {
          const auto& before = faces[f][texelIndex(x, y)];
          EXPECT_EQ(got.r, before[0]) << "row and column 15 are never written, face " << f;
        }
      }
    // Float sums and byte rounding may differ by one step at exact halves; a wrong neighbour,
    // direction or pass count is off by tens on this pattern.
    EXPECT_LE(worst, 1) << "face " << f;
  }
}

TEST(CubemapBlur, BlurPixelActsOnTheSharedCubemap) {
  RenderCubemap::resetStatics();
  RenderCubemap rc;
  rc.BlurPixel(0, 0, 0);  // no cubemap yet: nothing happens
  RenderCubemap::cubemap = std::make_shared<eng::Cubemap>(16);
  RenderCubemap::cubemap->setPixel(1, 4, 5, {1, 1, 1, 1});
  // Texel (3, 4) averages itself with (4, 4), (3, 5) and (4, 5), and only the last is white: 1/4,
  // stored as byte 64.
  rc.BlurPixel(1, 3, 4);
  expectColor(RenderCubemap::cubemap->getPixel(1, 3, 4), {0.25f, 0.25f, 0.25f, 1}, kByte, "one white of four");
  // The order of the two calls matters: (4, 5) is still white until now. Blurred first, it would
  // drop to 0.25 and leave (3, 4) with about 0.06.
  rc.BlurPixel(1, 4, 5);
  expectColor(RenderCubemap::cubemap->getPixel(1, 4, 5), {0.25f, 0.25f, 0.25f, 1}, kByte, "itself and three black");
  expectColor(RenderCubemap::cubemap->getPixel(0, 3, 4), eng::Color::black(), 0, "other faces untouched");
  RenderCubemap::resetStatics();
}

TEST_F(CubemapScene, ASceneWithTheTextureSaverLoadsAndItDoesNothing) {
  e->resources().registerMemory(
      "Scenes/Saver.scene.json",
      R"({"objects":[{"id":1,"name":"Cam","components":[{"type":"Camera","enabled":false}]},)"
      R"({"id":2,"name":"Saver","components":[{"type":"SaveTextureAsset","cam":{"ref":1,"component":"Camera"}}]}]})");
  ASSERT_TRUE(e->loadSceneNow("Saver"));
  e->stepFrames(3);
  eng::SceneObject* saver = e->world().find("Saver");
  ASSERT_NE(saver, nullptr);
  auto* component = saver->getComponent<SaveTextureAsset>();
  ASSERT_NE(component, nullptr);
  // The reference names both an object and a component type, so it must resolve to the Camera on
  // object 1, even though that camera is disabled.
  EXPECT_EQ(component->cam.get(), e->world().find("Cam")->getComponent<eng::Camera>());
  component->SavePlaneAsset();
  // The counts take in the load, the three frames and the direct call, so a complaint from any of
  // them fails the test.
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e->log().countLevel(eng::LogLevel::Warning), 0u);
}

// ---- the diffuse convolution ----

TEST(CubemapConvolution, AUniformSourceConvolvesToItself) {
  // The result is a weighted mean divided by its total weight, so equal texels give back their own
  // colour whatever the weights. White is included because bright texels weigh more: without the
  // division it would come out too bright.
  for (const eng::Color c : {eng::Color{0.3f, 0.6f, 0.9f, 1}, eng::Color{1, 1, 1, 1}}) {
    eng::Cubemap source(4, eng::TextureFormat::RGBA32);
    for (int f = 0; f < 6; ++f)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) source.setPixel(f, i, j, c);
    const auto out = ComputeDiffuseEnvironmentMap::computeFilteredCubeMap(source);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->size(), 4);
    EXPECT_EQ(out->format(), eng::TextureFormat::RGBA32);
    // The source was made without mipmaps, so they are a property of the result and not copied
    // from the input.
    EXPECT_TRUE(out->mipmaps());
    for (int f = 0; f < 6; ++f)
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) expectColor(out->getPixel(f, i, j), c, kByte, "texel of face " + std::to_string(f));
  }
}

TEST(CubemapConvolution, NothingComesFromBehindAndBrightTexelsWeighTwentyTimes) {
  // Only +X is lit. Its opposite face sees none of it; the top sees part of it, and a white +X
  // counts twenty times a 0.98 grey one, which shows in the odds of light to dark.
  const auto lit = [](float level) {
    // The other five faces stay black, and with edge 6 the texels at indices 2 and 3 are the four
    // around the middle of a face.
    eng::Cubemap source(6);
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j) source.setPixel(0, i, j, {level, level, level, 1});
    return ComputeDiffuseEnvironmentMap::computeFilteredCubeMap(source);
  };
  const auto white = lit(1.0f), grey = lit(0.98f);
  // The middle of -X faces away from every +X texel (near its edges it still sees +X's rim).
  for (int i = 2; i < 4; ++i)
    for (int j = 2; j < 4; ++j) expectColor(white->getPixel(1, i, j), eng::Color::black(), 0, "-X behind +X");
  EXPECT_GT(white->getPixel(1, 0, 0).r, 0.0f) << "a corner of -X sees the rim of +X";
  // Dividing by 0.98 takes out the grey level and leaves the lit share of the weight. With lit
  // weight L and dark weight D, g is L / (L + D) and w is 20L / (20L + D). For L/D = 0.25 that is
  // 0.2 and 0.833, with odds of 0.25 and 5, twenty times apart.
  const float w = white->getPixel(2, 3, 3).r, g = grey->getPixel(2, 3, 3).r / 0.98f;
  // These two bounds keep the odds usable: near 0 or 1 the byte rounding of the result would swamp
  // the ratio, or a divisor would approach zero.
  ASSERT_GT(g, 0.05f);
  ASSERT_LT(w, 0.99f);
  EXPECT_NEAR((w / (1 - w)) / (g / (1 - g)), 20.0f, 1.5f);
  EXPECT_GT(white->getPixel(0, 3, 3).r, white->getPixel(2, 3, 3).r) << "+X itself is lit most";
}

// A separate suite name is required, because GoogleTest does not let TEST and TEST_F share one.
// The fixture supplies the world and the log.
class CubemapConvolutionComponent : public CoreTest {};

TEST_F(CubemapConvolutionComponent, TheResultGoesToEveryMaterialAndIsReleasedWhenInactive) {
  eng::SceneObject* o = e->world().createObject("Diffuse");
  auto* d = o->addComponent<ComputeDiffuseEnvironmentMap>();
  auto a = std::make_shared<eng::Material>(std::make_shared<eng::Shader>("A", "", ""));
  auto b = std::make_shared<eng::Material>(std::make_shared<eng::Shader>("B", "", ""));
  // The empty slot sits between the two materials on purpose: it has to be skipped without ending
  // the loop, or b would get nothing.
  d->mat = {a, nullptr, b};
  auto source = std::make_shared<eng::Cubemap>(2);
  d->ComputeConvolution(source);
  ASSERT_TRUE(d->filteredCubeMap);
  EXPECT_EQ(a->getTexture("_CubeL"), d->filteredCubeMap);
  EXPECT_EQ(b->getTexture("_CubeL"), d->filteredCubeMap);
  // A weak reference watches the result without keeping it alive, so it expires only once the
  // component and both materials have dropped the old cubemap.
  const std::weak_ptr<eng::Cubemap> first = d->filteredCubeMap;
  d->ComputeConvolution(source);
  EXPECT_TRUE(first.expired()) << "the old result is let go";
  const std::weak_ptr<eng::Cubemap> second = d->filteredCubeMap;
  o->setActive(false);
  EXPECT_FALSE(d->filteredCubeMap);
  EXPECT_FALSE(a->getTexture("_CubeL"));
  // Material b is not read directly after the deactivation; a reference still held there would
  // keep the cubemap alive and show up here.
  EXPECT_TRUE(second.expired()) << "inactive, the result is gone";
}

TEST_F(CubemapConvolutionComponent, WithoutASourceTheFaultIsLoggedAndNothingChanges) {
  struct Case {
    bool withMaterial;
    const char* log;
  };
  // The message ends with the material's name, and with nothing after the colon when the component
  // has no material to name.
  for (const Case c : {Case{true, "_Cube == null on material: Glossy"}, Case{false, "_Cube == null on material: "}}) {
    SCOPED_TRACE(c.log);
    // Cleared for each case, since the first one leaves an error behind and the counts below
    // expect exactly one.
    e->log().clear();
    eng::SceneObject* o = e->world().createObject("Diffuse");
    auto* d = o->addComponent<ComputeDiffuseEnvironmentMap>();
    auto m = std::make_shared<eng::Material>(std::make_shared<eng::Shader>("S", "", ""));
    m->name = "Glossy";
    // An earlier result already on the material: a failed call must leave it in place and not
    // replace it with null.
    auto kept = std::make_shared<eng::Cubemap>(2);
    m->setTexture("_CubeL", kept);
    if (c.withMaterial) d->mat = {m};
    d->ComputeConvolution(nullptr);
    EXPECT_EQ(e->log().count(c.log), 1u);
    EXPECT_EQ(e->log().countLevel(eng::LogLevel::Error), 1u);
    EXPECT_EQ(m->getTexture("_CubeL"), kept);
    EXPECT_FALSE(d->filteredCubeMap);
  }
}

TEST(CubemapConvolution, FaceAndCornerAveragesShareTheirMean) {
  eng::Cubemap cube(4);
  cube.setPixel(0, 3, 0, {0.2f, 0.4f, 0.6f, 1});
  cube.setPixel(2, 3, 3, {0.6f, 0.0f, 0.2f, 1});
  // Each texel is given as face, x, y, and both receive the mean: red (0.2 + 0.6) / 2 = 0.4, green
  // (0.4 + 0.0) / 2 = 0.2, blue (0.6 + 0.2) / 2 = 0.4.
  ComputeDiffuseEnvironmentMap::setFaceAverage(cube, 0, 3, 0, 2, 3, 3);
  for (const auto& [f, x, y] : std::array<std::array<int, 3>, 2>{{{0, 3, 0}, {2, 3, 3}}})
    expectColor(cube.getPixel(f, x, y), {0.4f, 0.2f, 0.4f, 1}, kByte, "edge pair");
  expectColor(cube.getPixel(0, 2, 0), eng::Color::black(), 0, "a neighbour stays");

  cube.setPixel(1, 0, 0, {0.9f, 0.3f, 0.0f, 1});
  cube.setPixel(4, 0, 0, {0.0f, 0.3f, 0.9f, 1});
  cube.setPixel(2, 0, 3, {0.3f, 0.3f, 0.3f, 1});
  // The same with three texels: red (0.9 + 0.0 + 0.3) / 3 = 0.4, green stays 0.3, blue (0.0 + 0.9
  // + 0.3) / 3 = 0.4. The mean has to be taken before the first write, or the later texels would
  // average in an already changed value.
  ComputeDiffuseEnvironmentMap::setCornerAverage(cube, 1, 0, 0, 4, 0, 0, 2, 0, 3);
  for (const auto& [f, x, y] : std::array<std::array<int, 3>, 3>{{{1, 0, 0}, {4, 0, 0}, {2, 0, 3}}})
    expectColor(cube.getPixel(f, x, y), {0.4f, 0.3f, 0.4f, 1}, kByte, "corner triple");
}

}  // namespace
