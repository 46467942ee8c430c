// The toolkit's demonstration scene and the interface templates, loaded from content and
// driven as a player would: clicks on its buttons, the back key, and the layout the renders
// show (texts inside the window, side buttons against the screen's edges).
#include <gtest/gtest.h>

#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/res/template.hpp"
#include "screens/fade.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_slice.hpp"
#include "ui/ui_test_support.hpp"

namespace {

// The fixture folder is listed first and the default roots after it, so one engine can load both
// the UIDemo scene and the shared interface content.
eng::TestEngineOptions demoContent() {
  eng::TestEngineOptions o;
  o.contentRoots.emplace_back(std::string(AERODROME_FIXTURES_DIR) + "/ui_demo");
  for (auto& r : eng::defaultContentRoots()) o.contentRoots.push_back(r);
  return o;
}

// The engine is a member, so it exists before the constructor body resets the statics and is still
// alive when the destructor body resets them again. The scene is loaded only after the first
// reset, which therefore cannot wipe anything the scene sets up.
class UiDemo : public ::testing::Test {
 protected:
  UiDemo() : e(demoContent()) { uitest::resetToolkitStatics(); }
  ~UiDemo() override { uitest::resetToolkitStatics(); }
  // The load is checked here and not in the constructor because a fatal assertion needs a void
  // function; when it fails, the test body does not run.
  void SetUp() override {
    ASSERT_TRUE(e.loadSceneNow("UIDemo"));
    e.stepFrames(5);
  }
  // A missing object is reported as a failure, but the helper carries on with the world origin
  // instead of dereferencing null, so a later click lands at the origin's pixel.
  eng::Vec2 pixelOf(const char* path) {
    eng::SceneObject* o = e.world().find(path);
    EXPECT_NE(o, nullptr) << path;
    const eng::Vec3 p = MUI_Input::pCamera->worldToScreenPoint(o ? o->transform().position() : eng::Vec3{});
    return {p.x, p.y};
  }
  // Press and release fall in separate frames, so each step sees one change of the button. Two
  // frames have passed when this returns, which tests that count frames from the click depend on.
  void clickAt(eng::Vec2 p) {
    auto& s = eng::input::scripted();
    s.mouseButton(0, true, p);
    e.step();
    s.mouseButton(0, false, p);
    e.step();
  }
  eng::TestEngine e;
};

TEST_F(UiDemo, LoadsWithoutContentProblems) {
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Warning), 0u);
}

TEST_F(UiDemo, TheContinueButtonLoadsTheNextSceneBehindAFade) {
  clickAt(pixelOf("MUI_Camera/Continue"));
  EXPECT_FALSE(Fade::IsFadingOut()) << "the loader starts in the frame after the click";
  e.step();
  EXPECT_TRUE(Fade::IsFadingOut());
  ASSERT_TRUE(e.stepUntil([&] { return e.world().sceneName() == "UIDemoDone"; }, 60));
  // Exactly one log entry also rules out a second load started by the same click or during the
  // fade.
  EXPECT_EQ(e.log().count("Loading scene \"UIDemoDone\""), 1u);
}

// The check that the note exists gives the last one its meaning: a note that never opened would
// otherwise pass as hidden.
TEST_F(UiDemo, TheNoteIsShownByItsButtonAndHiddenByTheBackKey) {
  clickAt(pixelOf("MUI_Camera/ShowNote"));
  ASSERT_NE(e.world().find("MUI_Camera/Note"), nullptr);
  eng::input::scripted().keyDown(eng::Key::Escape);
  e.step();
  EXPECT_EQ(e.world().find("MUI_Camera/Note"), nullptr);
}

// The comparisons with the window are strict, so a text that merely touches its edge fails.
TEST_F(UiDemo, TextsStayInsideTheWindowAndSideButtonsHugTheScreen) {
  const eng::Bounds window = e.world().find("MUI_Camera/Window")->getComponent<eng::Renderer>()->bounds();
  for (const char* name : {"Title", "Wrapped", "Cut", "Boxed"}) {
    SCOPED_TRACE(name);
    const eng::Bounds b =
        e.world().find((std::string("MUI_Camera/") + name).c_str())->getComponent<eng::TextMesh>()->bounds();
    EXPECT_GT(b.min().x, window.min().x);
    EXPECT_LT(b.max().x, window.max().x);
    EXPECT_GT(b.min().y, window.min().y);
    EXPECT_LT(b.max().y, window.max().y);
  }
  // The Boxed text was shrunk into its 6 x 0.6 box.
  const eng::Vec3 boxed = e.world().find("MUI_Camera/Boxed")->getComponent<eng::TextMesh>()->bounds().size();
  EXPECT_LE(boxed.x, 6.0f + 1e-4f);
  EXPECT_LE(boxed.y, 0.6f + 1e-4f);

  // On the 16:9 test screen the layout's side edges move out to the screen's: the side buttons
  // end within a quarter unit of them.
  const eng::Camera* cam = MUI_Input::pCamera.get();
  // The orthographic size is half the visible height, so multiplying by the aspect gives half the
  // width: size 5 at 16:9 gives about 8.89, and Back must then start between -8.89 and -8.64. The
  // comparison with plus and minus this value takes the camera to be centred on x = 0.
  const float halfWidth = cam->orthographicSize * cam->aspect();
  const eng::Bounds back = e.world().find("MUI_Camera/LeftAnchor/Back")->getComponent<eng::Renderer>()->bounds();
  const eng::Bounds hide = e.world().find("MUI_Camera/RightAnchor/Hide")->getComponent<eng::Renderer>()->bounds();
  EXPECT_GT(back.min().x, -halfWidth);
  EXPECT_LT(back.min().x, -halfWidth + 0.25f);
  EXPECT_LT(hide.max().x, halfWidth);
  EXPECT_GT(hide.max().x, halfWidth - 0.25f);
}

// Mesh vertices are in local units, so each corner is multiplied by the window's scale before it
// is compared. A window scaled to 6, for example, needs a local corner of 0.1 to measure 0.6.
TEST_F(UiDemo, TheWindowsCornersKeepTheirSizeInLayoutUnits) {
  eng::SceneObject* w = e.world().find("MUI_Camera/Window");
  const eng::Mesh& m = *w->getComponent<eng::MeshFilter>()->mesh;
  // Sixteen vertices form a grid of four by four; the assertion also guards the fixed indices used
  // below.
  ASSERT_EQ(m.vertexCount(), 16);
  // borderScale 3 x margin 0.2 = 0.6 layout units, whatever the window's scale.
  EXPECT_NEAR((m.vertices()[1].x - m.vertices()[0].x) * w->transform().localScale().x, 0.6f, 1e-5f);
  // Index 4 starts the second row, and the positive difference expects it to lie below the first.
  EXPECT_NEAR((m.vertices()[0].y - m.vertices()[4].y) * w->transform().localScale().y, 0.6f, 1e-5f);
}

// This test builds its own engine on the default roots alone, so the templates have to load
// without the demo fixtures.
TEST(UiTemplates, TheCameraTemplateDispatchesAndCarriesTheFade) {
  uitest::resetToolkitStatics();
  eng::TestEngine e({.contentRoots = eng::defaultContentRoots()});
  auto tpl = e.resources().load<eng::Template>("UI/MUI_Camera");
  ASSERT_TRUE(tpl);
  eng::SceneObject* cam = e.world().instantiate(*tpl, nullptr, nullptr, nullptr, true);
  auto button = e.resources().load<eng::Template>("UI/MUI_Button");
  ASSERT_TRUE(button);
  const eng::Vec3 at{0, -2, 10};
  eng::SceneObject* b = e.world().instantiate(*button, &at, nullptr, &cam->transform(), true);
  b->addComponent<uitest::MuiProbe>();
  auto text = e.resources().load<eng::Template>("UI/MUI_Text");
  ASSERT_TRUE(text);
  const auto& font = text->root().getComponent<eng::TextMesh>()->font();
  ASSERT_TRUE(font) << "the interface font is in the generated content";
  // A match at position 0 makes this a prefix test, leaving the rest of the font's name free.
  EXPECT_EQ(font->name().rfind("UI/Fonts/MUI_Font", 0), 0u) << font->name();
  e.step();
  EXPECT_EQ(cam->name(), "MUI_Camera");
  EXPECT_EQ(MUI_Input::GetCamera(), cam->getComponent<eng::Camera>());
  EXPECT_TRUE(Fade::instance);
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);

  // Whatever the probe noted during the first frame is dropped, so the exact comparison below
  // covers this click alone.
  uitest::journal().clear();
  // The pixel is taken before the press changes the button's scale, and the release reuses it.
  const eng::Vec3 p = MUI_Input::pCamera->worldToScreenPoint(b->transform().position());
  auto& s = eng::input::scripted();
  s.mouseButton(0, true, {p.x, p.y});
  e.step();
  EXPECT_LT(b->transform().localScale().x, 2.4f) << "pressed: shrunk by the feedback";
  s.mouseButton(0, false, {p.x, p.y});
  e.step();
  // Comparing whole vectors fixes the order and rejects repeated or additional messages.
  EXPECT_EQ(uitest::journal(), (std::vector<std::string>{"Button:Down", "Button:Up", "Button:Click"}));
  // A plain quad has four vertices, so any other count shows that the mesh was replaced.
  EXPECT_NE(b->getComponent<eng::MeshFilter>()->mesh->vertexCount(), 4) << "the panel is sliced";
  uitest::resetToolkitStatics();
}

}  // namespace
