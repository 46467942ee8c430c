// The widgets scene worked with a pad: the game executable, driven by widgets_pad.script (a
// scripted Xbox One pad), leaves in its --dump-tree output what the pad did, and the same run
// rendered offscreen shows the selection frame and the click glyph on the last selection. The
// runs are real processes: a machine that cannot draw offscreen fails the render test, it is
// never skipped.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/world.hpp"
#include "tests/ui/ui_test_support.hpp"
#include "tests/ui/widgets_run.hpp"
#include "ui/controller_selection_window.hpp"
#include "ui/mui_combo_box.hpp"

namespace fs = std::filesystem;
using namespace widgetsrun;

namespace {

// The custom slider's track in the scene (scale and margin) and the value it starts from.
constexpr float kVolumeLength = 2.6f;
constexpr float kVolumeMargin = 0.2f;
constexpr float kVolumeStart = 0.2f;
// The list's visible height (its scrollSize).
constexpr float kListHeight = 3.8f;

const std::string kScript = std::string(AERODROME_FIXTURES_DIR) + "/ui_demo/widgets_pad.script";

// The active copies of the glyph icon template, wherever they hang.
std::vector<const DumpLine*> activeGlyphIcons(const std::vector<DumpLine>& dump) {
  std::vector<const DumpLine*> out;
  for (const DumpLine& d : dump)
    if (d.active && d.path.ends_with("/GlyphText_UI(Clone)")) out.push_back(&d);
  return out;
}

TEST(UiWidgetsPad, TheScriptedPadLeavesItsWorkInTheDumpTree) {
  const fs::path dir = fs::path(AERODROME_BINARY_DIR) / "artifacts";
  fs::create_directories(dir);
  const fs::path plainFile = dir / "UIWidgets_pad_plain.tree";
  const fs::path padFile = dir / "UIWidgets_pad.tree";
  std::string log;
  ASSERT_TRUE(runWidgets("test_data_ui_widgets_pad", "--headless --frames 300 --dump-tree '" + plainFile.string() + "'",
                         plainFile, log))
      << log;
  ASSERT_TRUE(runWidgets("test_data_ui_widgets_pad",
                         "--headless --frames 300 --script '" + kScript + "' --dump-tree '" + padFile.string() + "'",
                         padFile, log))
      << log;
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  EXPECT_EQ(log.find("warning: "), std::string::npos) << log;
  const std::vector<DumpLine> plain = parseDump(readText(plainFile));
  const std::vector<DumpLine> pad = parseDump(readText(padFile));
  ASSERT_GT(plain.size(), 300u);

  // The combo box shows the row picked with the pad, and "Apply" showed "Applied".
  EXPECT_EQ(activeWithText(pad, "Second choice"), std::vector<std::string>{"MUI_Camera/Choice/SelectedText"});
  EXPECT_TRUE(activeWithText(plain, "Second choice").empty());
  const DumpLine* appliedAfter = findPath(pad, "MUI_Camera/Applied");
  const DumpLine* appliedBefore = findPath(plain, "MUI_Camera/Applied");
  ASSERT_TRUE(appliedAfter && appliedBefore);
  EXPECT_TRUE(appliedAfter->active);
  EXPECT_FALSE(appliedBefore->active);

  // The second window was closed from the pad; it stays open without it.
  const DumpLine* popupAfter = findPath(pad, "Popup");
  const DumpLine* popupBefore = findPath(plain, "Popup");
  ASSERT_TRUE(popupAfter && popupBefore);
  EXPECT_FALSE(popupAfter->active);
  EXPECT_TRUE(popupBefore->active);

  // The list scrolled to its last row, which the selection passed through.
  const DumpLine* list = findPath(plain, "MUI_Camera/List");
  const DumpLine* containerBefore = findPath(plain, "MUI_Camera/List/Container");
  const DumpLine* containerAfter = findPath(pad, "MUI_Camera/List/Container");
  const DumpLine* lastAfter = findPath(pad, "MUI_Camera/List/Container/Row30");
  ASSERT_TRUE(list && containerBefore && containerAfter && lastAfter);
  EXPECT_GT(containerAfter->position.y, containerBefore->position.y);
  EXPECT_GT(lastAfter->position.y, list->position.y - kListHeight) << "the last row is in view";

  // A second of right held on the slider raised it by 0.75.
  const DumpLine* volume = findPath(plain, "MUI_Camera/Volume");
  const DumpLine* knobBefore = findPath(plain, "MUI_Camera/Volume/Knob");
  const DumpLine* knobAfter = findPath(pad, "MUI_Camera/Volume/Knob");
  ASSERT_TRUE(volume && knobBefore && knobAfter);
  const float m = kVolumeMargin;
  const auto knobAt = [&](float v) { return volume->position.x + (m / 2 - 0.5f + v * (1 - m)) * kVolumeLength; };
  EXPECT_NEAR(knobBefore->position.x, knobAt(kVolumeStart), 1e-3f);
  EXPECT_NEAR(knobAfter->position.x, knobAt(kVolumeStart + 0.75f), 1e-3f);

  // The selection rests on "Choice": its frame is there, with the click glyph beside it; without
  // a pad no frame and no glyph show anywhere.
  const DumpLine* frame = findPath(pad, "MUI_Camera/Choice/Selection(Clone)");
  const DumpLine* glyph = findPath(pad, "MUI_Camera/Choice/Selection(Clone)/GlyphText_UI(Clone)");
  ASSERT_TRUE(frame && glyph);
  EXPECT_TRUE(frame->active);
  EXPECT_TRUE(glyph->active);
  EXPECT_FALSE(glyph->text.empty()) << "one character of the glyph font";
  EXPECT_LT(glyph->position.x, frame->position.x - 1.7f) << "at the frame's top left";
  EXPECT_GT(glyph->position.y, frame->position.y + 0.25f);
  EXPECT_TRUE(activeGlyphIcons(plain).empty());
  for (const DumpLine& d : plain) EXPECT_FALSE(d.active && d.path.ends_with("Selection(Clone)")) << d.path;
}

TEST(UiWidgetsPad, TheRenderShowsTheFrameAroundTheLastSelection) {
  const fs::path out = fs::path(AERODROME_BINARY_DIR) / "artifacts" / "UIWidgets_pad_1280x720.png";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  std::string log;
  ASSERT_TRUE(runWidgets("test_data_ui_widgets_pad_render",
                         "--offscreen --frames 292 --script '" + kScript + "' --screenshot '" + out.string() +
                             "' --screenshot-frame 290 --width 1280 --height 720",
                         out, log))
      << log;
  const std::string png = readText(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);
  // "Choice" spans x -1.5..1.9, y 0.97..1.43 (72 pixels a unit, the camera at the centre); the
  // frame's blue ring runs just outside its lower edge, where the window's parchment shows
  // without a pad. Rows of the image count from the bottom.
  const auto pixel = [&](float x, float y) {
    return shot.getPixel(static_cast<int>(640 + x * 72), static_cast<int>(360 + y * 72));
  };
  int blue = 0;
  for (int k = 0; k <= 14; ++k) {
    const eng::Color c = pixel(-1.2f + 0.2f * static_cast<float>(k), 0.955f);
    if (c.b > c.r + 0.2f) ++blue;
  }
  EXPECT_GE(blue, 12) << "the ring along the lower edge";
  const eng::Color inside = pixel(0.5f, 1.2f);
  EXPECT_LT(inside.b, inside.r) << "inside the ring the box shows through";
}

// The combo box marks its rows for the pad as it builds them: every item row can be selected,
// also with its check mark hidden, the label row cannot.
TEST(UiWidgetsPad, TheComboBoxRowsCanBeSelectedButItsLabelCannot) {
  uitest::resetToolkitStatics();
  eng::TestEngineOptions o;
  o.contentRoots.emplace_back(std::string(AERODROME_FIXTURES_DIR) + "/ui_demo");
  for (auto& r : eng::defaultContentRoots()) o.contentRoots.push_back(r);
  eng::TestEngine e(o);
  ASSERT_TRUE(e.loadSceneNow("UIWidgets"));
  e.stepFrames(3);
  auto* box = e.world().find("MUI_Camera/Choice")->getComponent<MUI_ComboBox>();
  ASSERT_NE(box, nullptr);
  box->Click();
  e.step();
  ASSERT_EQ(box->itemsObjects.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    eng::SceneObject* check = box->itemsObjects[i]->getComponent<MUI_ComboBoxItem>()->checkIcon.get();
    ASSERT_NE(check, nullptr);
    const bool label = i == 3;
    EXPECT_EQ(ControllerSelectionWindow::IsSelectableObject(check), !label);
    EXPECT_EQ(check->getComponent<eng::Renderer>()->enabled(), i == 0) << "only the chosen row shows its mark";
  }
  uitest::resetToolkitStatics();
}

}  // namespace
