// The road and railway strips' generated textures as their materials load them. A strip's
// texture coordinates run u along the road and v across it (the lane between v = 0.25 and
// 0.75), so what lies across the road must change along the picture's rows and nothing may jump
// where one repeat meets the next along u.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/render/material.hpp"
#include "engine/render/texture.hpp"
#include "engine/res/resources.hpp"

namespace {

float luminance(const eng::Color& c) { return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b; }

// The mean luminance of the texel row at height fraction v.
float rowMean(const eng::Texture2D& t, float v) {
  const int y = std::clamp(static_cast<int>(v * static_cast<float>(t.height())), 0, t.height() - 1);
  float sum = 0;
  for (int x = 0; x < t.width(); ++x) sum += luminance(t.getPixel(x, y));
  return sum / static_cast<float>(t.width());
}

// The mean absolute luminance step between columns a and b.
float columnStep(const eng::Texture2D& t, int a, int b) {
  float sum = 0;
  for (int y = 0; y < t.height(); ++y) sum += std::fabs(luminance(t.getPixel(a, y)) - luminance(t.getPixel(b, y)));
  return sum / static_cast<float>(t.height());
}

TEST(RoadTextures, EveryClimatesStripsRunAcrossTheRoadAndTileAlongIt) {
  eng::TestEngine e(eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()});
  for (const char* set : {"England", "Europe", "Pacific", "Winter", "Africa"})
    for (const char* kind : {"Road", "Rail"}) {
      const std::string path = std::string("MISSIONS/Materials/") + set + "_" + kind;
      SCOPED_TRACE(path);
      const auto m = e.resources().load<eng::Material>(path);
      ASSERT_TRUE(m);
      const auto t = std::dynamic_pointer_cast<eng::Texture2D>(m->mainTexture());
      ASSERT_TRUE(t);
      ASSERT_GE(t->width(), 64);
      ASSERT_GE(t->height(), 64);

      // The seam between two repeats is no larger than the texture's own steps between
      // neighbouring columns.
      float inner = 0;
      for (int x = 0; x + 1 < t->width(); x += 7) inner = std::max(inner, columnStep(*t, x, x + 1));
      EXPECT_LE(columnStep(*t, t->width() - 1, 0), inner * 1.5f + 1e-3f) << "a seam along the road";

      // Lane and shoulders differ across v, and the strip is the same on both sides of the
      // centre line.
      EXPECT_GT(std::fabs(rowMean(*t, 0.5f) - rowMean(*t, 0.1f)), 0.02f) << "the lane stands out from the shoulder";
      for (const float v : {0.05f, 0.15f, 0.3f, 0.4f})
        EXPECT_NEAR(rowMean(*t, v), rowMean(*t, 1 - v), 0.05f) << "v " << v;

      if (std::string(kind) == "Rail") {
        // The centre line crosses 24 ties per repeat: count the falls into a tie with a
        // hysteresis between the row's dark and light ends.
        const int y = t->height() / 2;
        std::vector<float> row;
        for (int x = 0; x < t->width(); ++x) row.push_back(luminance(t->getPixel(x, y)));
        std::vector<float> sorted = row;
        std::sort(sorted.begin(), sorted.end());
        const float lo = sorted[sorted.size() / 10], hi = sorted[sorted.size() * 9 / 10];
        const float down = lo + 0.3f * (hi - lo), up = lo + 0.7f * (hi - lo);
        bool dark = row.front() < down;
        int ties = dark ? 1 : 0;
        for (const float l : row) {
          if (!dark && l < down) {
            dark = true;
            ++ties;
          } else if (dark && l > up) {
            dark = false;
          }
        }
        EXPECT_EQ(ties, 24);
      }
    }
}

}  // namespace
