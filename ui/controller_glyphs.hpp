// ControllerGlyphs: which character of which glyph font draws a gamepad element.
//
// The table maps a controller model (the platform's controller type number, see gamepads.hpp)
// to its glyph font and to the character of each element. Element ids are the standard-layout
// ids of gamepads.hpp (buttons 0-20, axes from kAxisElementBase). Every pad is mapped onto the
// standard layout, so a model the table does not know is drawn through the "Gamepad Template"
// row with the Xbox font.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/input_actions.hpp"

namespace eng {
class Font;
}

class ControllerGlyphs {
 public:
  struct DeviceGlyphElement {
    std::int32_t id = 0;  // element id
    char16_t c = 0;       // character of the device's glyph font
  };
  struct DeviceGlyph {
    std::string deviceName;           // descriptive only
    int hardwareTypeGuid = -1;        // controller type number; -1 for models the platform does not tell apart
    std::string fontPath;             // resource path of the glyph font
    std::shared_ptr<eng::Font> font;  // null until Init, or when the font is missing
    const std::vector<DeviceGlyphElement>* glyphs = nullptr;  // shared between models
  };

  // Controller type number of the template row: pads whose type is unknown.
  static constexpr int kTemplateType = 0;

  // The 13 rows (built on first use).
  [[nodiscard]] static std::vector<DeviceGlyph>& devices();
  // Loads every row's font from its fontPath; again reloads.
  static void Init();
  // The glyph of one binding on `controller` (the pad the binding is shown for). On success
  // `font` is the row's font (may be null) and `text` one character; else null and empty.
  [[nodiscard]] static bool GetGlyph(const eng::InputBinding& binding, const eng::GamepadState* controller,
                                     std::shared_ptr<eng::Font>& font, std::string& text);
};
