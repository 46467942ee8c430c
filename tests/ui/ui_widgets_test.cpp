// The widgets scene (tests/fixtures/ui_demo, UIWidgets): it loads cleanly and fits its layout;
// the game executable, driven by widgets.script, leaves in its --dump-tree output what a player
// would have done; and an offscreen render shows the clipped list's rows cut at its edge.
// The executable runs are real processes: a machine that cannot draw offscreen fails the render
// test, it is never skipped.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/texture.hpp"
#include "engine/scene/world.hpp"
#include "tests/ui/widgets_run.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/ui_test_support.hpp"

namespace fs = std::filesystem;
using namespace widgetsrun;

namespace {

// The list's visible height in the scene (its scrollSize).
constexpr float kListHeight = 3.8f;
// The custom slider's track: its scale in the scene and its margin.
constexpr float kVolumeLength = 2.6f;
constexpr float kVolumeMargin = 0.2f;

eng::TestEngineOptions widgetsContent() {
  eng::TestEngineOptions o;
  o.contentRoots.emplace_back(std::string(AERODROME_FIXTURES_DIR) + "/ui_demo");
  for (auto& r : eng::defaultContentRoots()) o.contentRoots.push_back(r);
  return o;
}

class UiWidgetsScene : public ::testing::Test {
 protected:
  UiWidgetsScene() : e(widgetsContent()) { uitest::resetToolkitStatics(); }
  ~UiWidgetsScene() override { uitest::resetToolkitStatics(); }
  void SetUp() override {
    ASSERT_TRUE(e.loadSceneNow("UIWidgets"));
    e.stepFrames(10);
  }
  eng::TestEngine e;
};

TEST_F(UiWidgetsScene, LoadsWithoutProblemsAndEveryPanelLiesInTheLayout) {
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 0u);
  // The layout is for a 4:3 screen under a camera of size 5: everything drawn outside the clipped
  // areas lies within 6.67 x 5 units of the centre.
  const eng::SceneObject* list = e.world().find("MUI_Camera/List");
  const eng::SceneObject* strip = e.world().find("MUI_Camera/Strip");
  ASSERT_TRUE(list && strip);
  int checked = 0;
  for (eng::Renderer* r : e.world().findComponents<eng::Renderer>(false)) {
    const eng::Transform& t = r->transform();
    if (t.isChildOf(list->transform()) || t.isChildOf(strip->transform())) continue;
    const eng::Bounds b = r->bounds();
    if (b.size().x == 0) continue;  // an empty text
    SCOPED_TRACE(r->object().name());
    EXPECT_GE(b.min().x, -6.67f);
    EXPECT_LE(b.max().x, 6.67f);
    EXPECT_GE(b.min().y, -5.0f);
    EXPECT_LE(b.max().y, 5.0f);
    ++checked;
  }
  EXPECT_GT(checked, 100);
  // Thirty rows in the list, the on-screen keyboard with every key.
  EXPECT_EQ(e.world().find("MUI_Camera/List/Container")->transform().childCount(), 30);
  for (const char* key : {"q", "m", "@", " ", ".", "SHIFT", "SYMBOLS", "BACKSPACE", "ENTER"})
    EXPECT_NE(e.world().find(std::string("MUI_Camera/Keyboard/") + key), nullptr) << key;
}

TEST_F(UiWidgetsScene, TabCyclesTheThreeFieldsAndTheCallsignHoldsSixteenCharacters) {
  const auto field = [&](const char* name) {
    eng::SceneObject* o = e.world().find(std::string("MUI_Camera/Form/Fields/") + name);
    EXPECT_NE(o, nullptr) << name;
    return o ? o->getComponent<MUI_InputText>() : nullptr;
  };
  MUI_InputText* name = field("Name");
  MUI_InputText* password = field("Password");
  MUI_InputText* callsign = field("Callsign");
  ASSERT_TRUE(name && password && callsign);
  auto& input = eng::input::scripted();
  name->SetKeyboardInputActive(true);
  for (MUI_InputText* next : {password, callsign, name}) {
    e.step();
    input.keyDown(eng::Key::Tab);
    e.step();
    input.keyUp(eng::Key::Tab);
    e.stepFrames(5);
    EXPECT_EQ(MUI_InputText::currentInputOwner.get(), next) << next->name();
  }
  // The keyboard's own input line, shown from the start, is outside the fields' group.
  EXPECT_FALSE(e.world().find("MUI_Camera/Keyboard/Input")->getComponent<MUI_InputText>()->selected);

  for (const std::string sixteen : {"ABCDEFGHIJKLMNOP", "1234567890123456"}) {
    SCOPED_TRACE(sixteen);
    callsign->text("");
    callsign->SetKeyboardInputActive(true);
    e.step();
    input.typeText(sixteen);
    e.step();
    EXPECT_EQ(callsign->textMesh->text(), sixteen) << "sixteen capitals or digits show whole";
    input.typeText("Q");
    e.step();
    EXPECT_EQ(callsign->text(), sixteen + "Q");
    const std::string shown = callsign->textMesh->text();
    EXPECT_TRUE(shown.ends_with("Q")) << shown << ": the caret's end stays in view";
    callsign->SetKeyboardInputActive(false);
  }
}

TEST(UiWidgetsRun, TheScriptLeavesItsWorkInTheDumpTree) {
  const fs::path dir = fs::path(AERODROME_BINARY_DIR) / "artifacts";
  fs::create_directories(dir);
  const fs::path plainFile = dir / "UIWidgets_plain.tree";
  const fs::path scriptedFile = dir / "UIWidgets_scripted.tree";
  std::string log;
  ASSERT_TRUE(runWidgets("test_data_ui_widgets", "--headless --frames 240 --dump-tree '" + plainFile.string() + "'",
                         plainFile, log))
      << log;
  ASSERT_TRUE(runWidgets("test_data_ui_widgets",
                         "--headless --frames 240 --script '" + std::string(AERODROME_FIXTURES_DIR) +
                             "/ui_demo/widgets.script' --dump-tree '" + scriptedFile.string() + "'",
                         scriptedFile, log))
      << log;
  EXPECT_EQ(log.find("error: "), std::string::npos) << log;
  EXPECT_EQ(log.find("warning: "), std::string::npos) << log;
  const std::vector<DumpLine> plain = parseDump(readText(plainFile));
  const std::vector<DumpLine> scripted = parseDump(readText(scriptedFile));
  ASSERT_GT(plain.size(), 300u);
  ASSERT_GE(scripted.size(), plain.size());

  // What was typed and chosen shows, and only after the script.
  const std::pair<const char*, const char*> texts[] = {
      {"Pilot 12", "MUI_Camera/Form/Fields/Name/Text"},
      {"Third choice", "MUI_Camera/Choice/SelectedText"},
      {"Ab1", "MUI_Camera/Form/Fields/Callsign/Text"},
  };
  for (const auto& [text, where] : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(activeWithText(scripted, text), std::vector<std::string>{where});
    EXPECT_TRUE(activeWithText(plain, text).empty());
  }
  const DumpLine* keyboard = findPath(scripted, "MUI_Camera/Keyboard");
  ASSERT_TRUE(keyboard);
  EXPECT_FALSE(keyboard->active) << "ENTER closed the keyboard";

  // The list was dragged to its bottom: its last row, below the list before, is inside it after.
  const DumpLine* list = findPath(plain, "MUI_Camera/List");
  const DumpLine* containerBefore = findPath(plain, "MUI_Camera/List/Container");
  const DumpLine* containerAfter = findPath(scripted, "MUI_Camera/List/Container");
  const DumpLine* lastBefore = findPath(plain, "MUI_Camera/List/Container/Row30");
  const DumpLine* lastAfter = findPath(scripted, "MUI_Camera/List/Container/Row30");
  ASSERT_TRUE(list && containerBefore && containerAfter && lastBefore && lastAfter);
  EXPECT_GT(containerAfter->position.y, containerBefore->position.y);
  EXPECT_LT(lastBefore->position.y, list->position.y - kListHeight);
  EXPECT_GT(lastAfter->position.y, list->position.y - kListHeight);
  EXPECT_LT(lastAfter->position.y, list->position.y - kListHeight + 0.6f) << "and it is the lowest row shown";

  // The knob went from 0.2 to the right end of its track.
  const DumpLine* volume = findPath(plain, "MUI_Camera/Volume");
  const DumpLine* knobBefore = findPath(plain, "MUI_Camera/Volume/Knob");
  const DumpLine* knobAfter = findPath(scripted, "MUI_Camera/Volume/Knob");
  ASSERT_TRUE(volume && knobBefore && knobAfter);
  const float m = kVolumeMargin;
  EXPECT_NEAR(knobBefore->position.x, volume->position.x + (m / 2 - 0.5f + 0.2f * (1 - m)) * kVolumeLength, 1e-3f);
  EXPECT_NEAR(knobAfter->position.x, volume->position.x + (0.5f - m / 2) * kVolumeLength, 1e-3f);

  // The notes panel was dragged down, inside its part of the screen.
  const DumpLine* notesBefore = findPath(plain, "MUI_Camera/Notes");
  const DumpLine* notesAfter = findPath(scripted, "MUI_Camera/Notes");
  ASSERT_TRUE(notesBefore && notesAfter);
  EXPECT_LT(notesAfter->position.y, notesBefore->position.y - 0.3f);
  EXPECT_FLOAT_EQ(notesAfter->position.x, notesBefore->position.x);
}

TEST_F(UiWidgetsScene, TheRenderCutsTheListsRowsAtItsLowerEdge) {
  const fs::path out = fs::path(AERODROME_BINARY_DIR) / "artifacts" / "UIWidgets_clip.png";
  fs::create_directories(out.parent_path());
  fs::remove(out);
  std::string log;
  ASSERT_TRUE(runWidgets("test_data_ui_widgets_render",
                         "--offscreen --frames 12 --screenshot '" + out.string() + "' --screenshot-frame 10", out, log))
      << log;
  const std::string png = readText(out);
  eng::Texture2D shot(1, 1);
  ASSERT_TRUE(shot.loadImage(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size())));
  ASSERT_EQ(shot.width(), 1280);
  ASSERT_EQ(shot.height(), 720);

  // Positions from the same scene loaded here: the list's lower edge, and the first row that
  // reaches across it and the one below it, wholly outside.
  const eng::SceneObject* list = e.world().find("MUI_Camera/List");
  ASSERT_NE(list, nullptr);
  const float edge = list->transform().position().y - kListHeight;
  const eng::Camera* cam = MUI_Input::pCamera.get();
  ASSERT_NE(cam, nullptr);
  const eng::Renderer* across = nullptr;
  const eng::Renderer* below = nullptr;
  for (int k = 1; k <= 30 && !below; ++k) {
    const eng::SceneObject* button = e.world().find("MUI_Camera/List/Container/Row" + std::to_string(k) + "/Button");
    ASSERT_NE(button, nullptr) << k;
    const eng::Bounds b = button->getComponent<eng::Renderer>()->bounds();
    if (!across && b.min().y < edge && b.max().y > edge)
      across = button->getComponent<eng::Renderer>();
    else if (across && b.max().y < edge)
      below = button->getComponent<eng::Renderer>();
  }
  ASSERT_TRUE(across && below) << "the scene has a row across the edge and one below it";
  const float x = across->bounds().center.x;  // between the row's label and its value
  const auto pixelAt = [&](float worldY, float dyPixels) {
    const eng::Vec3 s = cam->worldToScreenPoint({x, worldY, 19});
    return shot.getPixel(static_cast<int>(s.x), static_cast<int>(s.y + dyPixels));
  };
  const auto distance = [](const eng::Color& a, const eng::Color& b) {
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
  };
  const eng::Color inside = pixelAt(edge, 2);
  const eng::Color justOutside = pixelAt(edge, -2);
  const eng::Color gap = pixelAt((across->bounds().min().y + below->bounds().max().y) / 2, 0);
  const eng::Color rowBelow = pixelAt(below->bounds().max().y, -4);
  // Two pixels apart across the edge, the row's own fill gives way to the frame behind the list,
  // as in the gap between two rows; the next row, wholly outside, is not drawn at all.
  EXPECT_GT(distance(inside, justOutside), 0.3f);
  EXPECT_LT(distance(justOutside, gap), 0.06f);
  EXPECT_LT(distance(rowBelow, gap), 0.06f);
}

}  // namespace
