// Glyph letters per controller model, keyed by the standard-layout element ids.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/render/font.hpp"
#include "ui/controller_glyphs.hpp"

namespace {

// Makes a binding as a pad would have it; only the controller type and the element are set, the
// rest keeps its defaults.
eng::InputBinding padBinding(int element) {
  eng::InputBinding b;
  b.controllerType = eng::InputControllerType::Joystick;
  b.elementId = element;
  return b;
}

// A pad of which only the model number is filled in, since the glyph is chosen by model and
// element.
eng::GamepadState padOfType(int hardwareType) {
  eng::GamepadState pad;
  pad.hardwareType = hardwareType;
  return pad;
}

// Buttons use small ids directly, while axes start at kAxisElementBase, so that axis 0 and button
// 0 stay distinct.
constexpr int kA = 0, kB = 1, kY = 3, kGuide = 5, kLB = 9, kUp = 11, kTouchpad = 20;
constexpr int kLeftX = eng::kAxisElementBase + 0, kLT = eng::kAxisElementBase + 4, kRT = eng::kAxisElementBase + 5;

}  // namespace

// The same element has a different letter on each family: kA is "w" on an Xbox pad, "A" on a
// Switch Pro and "K" on a sideways Joy-Con.
TEST(ControllerGlyphs, LettersPerModel) {
  struct Case {
    const char* model;
    int type;
    int element;
    const char* letter;
  };
  // A letter may serve two elements: guide and touchpad of a DualShock 4 both give "k". Types 7
  // and 0 have no row of their own and take the template's letters.
  const Case cases[] = {
      {"Xbox One guide", 2, kGuide, "m"},
      {"Xbox 360 A", 1, kA, "w"},
      {"Xbox One left stick", 2, kLeftX, "h"},
      {"DualShock 4 L1", 4, kLB, "l"},
      {"DualShock 4 PS button", 4, kGuide, "k"},
      {"DualShock 4 touchpad", 4, kTouchpad, "k"},
      {"DualShock 4 L2", 4, kLT, "r"},
      {"DualShock 3 triangle", 3, kY, "g"},
      {"Switch Pro A", 5, kA, "A"},
      {"Switch Pro ZR", 5, kRT, "G"},
      {"Joy-Con pair up", 13, kUp, "I"},
      {"Joy-Con left, held sideways", 11, kA, "K"},
      {"Joy-Con right B", 12, kB, "X"},
      {"virtual standard pad guide", 6, kGuide, "n"},
      {"unlisted model (PS5) via the template", 7, kA, "w"},
      {"unknown model via the template", 0, kTouchpad, "d"},
  };
  for (const Case& c : cases) {
    const eng::GamepadState pad = padOfType(c.type);
    std::shared_ptr<eng::Font> font;
    std::string text;
    EXPECT_TRUE(ControllerGlyphs::GetGlyph(padBinding(c.element), &pad, font, text)) << c.model;
    EXPECT_EQ(text, c.letter) << c.model;
  }
}

TEST(ControllerGlyphs, FontsByFamilyAndTheTemplateRow) {
  const auto& rows = ControllerGlyphs::devices();
  // Guards the fixed row indexes used below.
  ASSERT_EQ(rows.size(), 13u);
  EXPECT_EQ(rows[1].deviceName, "Xbox One");
  EXPECT_EQ(rows[1].fontPath, "INPUT/GlyphFonts/Xbox One");
  EXPECT_EQ(rows[10].fontPath, "INPUT/GlyphFonts/Play Station 4");
  EXPECT_EQ(rows[6].fontPath, "INPUT/GlyphFonts/NintendoSwitch");
  EXPECT_EQ(rows[12].deviceName, "Gamepad Template");
  EXPECT_EQ(rows[12].fontPath, "INPUT/GlyphFonts/Xbox One");
  // Each controller type appears once, so the row order decides nothing.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      // Rows with a negative type are left out, as they may share that value.
      if (rows[i].hardwareTypeGuid >= 0) {
        EXPECT_NE(rows[i].hardwareTypeGuid, rows[j].hardwareTypeGuid) << i << " " << j;
      }
    }
  }
}

TEST(ControllerGlyphs, NoGlyph) {
  const eng::GamepadState xbox = padOfType(2);
  std::shared_ptr<eng::Font> font;
  // Filled beforehand to prove that a failed lookup clears the text and does not leave the
  // previous one.
  std::string text = "stale";
  // A listed model lacking the element never falls back to the template (which knows it).
  EXPECT_FALSE(ControllerGlyphs::GetGlyph(padBinding(kTouchpad), &xbox, font, text));
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(font, nullptr);
  // Keyboard and mouse bindings always fall back to key names.
  eng::InputBinding key;
  key.controllerType = eng::InputControllerType::Keyboard;
  // Element 0 is a known button on this pad, so only the controller type can be the reason for the
  // refusal.
  key.elementId = 0;
  EXPECT_FALSE(ControllerGlyphs::GetGlyph(key, &xbox, font, text));
  eng::InputBinding mouse = key;
  mouse.controllerType = eng::InputControllerType::Mouse;
  EXPECT_FALSE(ControllerGlyphs::GetGlyph(mouse, &xbox, font, text));
  // No controller to show it for.
  EXPECT_FALSE(ControllerGlyphs::GetGlyph(padBinding(kA), nullptr, font, text));
}

// A letter is still found and reported as success when its font is missing, so callers have to
// expect a null font together with a true result.
TEST(ControllerGlyphs, AMissingFontLeavesTheCharacterWithoutFont) {
  eng::TestEngine e;  // no content: no glyph fonts
  ControllerGlyphs::Init();
  const eng::GamepadState xbox = padOfType(2);
  std::shared_ptr<eng::Font> font;
  std::string text;
  EXPECT_TRUE(ControllerGlyphs::GetGlyph(padBinding(kA), &xbox, font, text));
  EXPECT_EQ(text, "w");
  EXPECT_EQ(font, nullptr);
}
