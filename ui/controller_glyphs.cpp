/*
 * Finds the font and the character that draw a gamepad element. A static table links controller
 * type numbers to a font path and an element list; Init loads the fonts into it, and GetGlyph
 * picks the row for the pad, then the entry for the bound element. Looking up before Init, or with
 * a missing font, still succeeds but yields a null font, so callers must test the font separately.
 */
#include "ui/controller_glyphs.hpp"

#include "engine/render/font.hpp"
#include "engine/res/resources.hpp"

namespace {

using E = ControllerGlyphs::DeviceGlyphElement;

// Element ids of the standard layout (see gamepads.hpp): buttons, then axes from 32.
enum : std::int32_t {
  // These values are compared directly with InputBinding::elementId, so they have to stay equal to
  // the ids the input layer reports.
  A = 0,
  B = 1,
  X = 2,
  Y = 3,
  Back = 4,
  Guide = 5,
  Start = 6,
  LStick = 7,
  RStick = 8,
  LB = 9,
  RB = 10,
  Up = 11,
  Down = 12,
  Left = 13,
  Right = 14,
  Misc = 15,
  Paddle1 = 16,
  Paddle2 = 17,
  Paddle3 = 18,
  Paddle4 = 19,
  Touchpad = 20,
  LX = 32,
  LY = 33,
  RX = 34,
  RY = 35,
  LT = 36,
  RT = 37,
};

// A character has meaning only together with its row's font: 'w' is A here but RT in the Sony
// lists. Both axes of a stick share one character. Misc, the paddles and the touchpad have no
// entry, so GetGlyph fails for them on these pads.
const std::vector<E> glyphsXbox = {{A, 'w'},     {B, 'r'},      {X, 'y'},      {Y, 'i'},  {Back, 'n'}, {Guide, 'm'},
                                   {Start, 'l'}, {LStick, 'g'}, {RStick, 'x'}, {LB, 'f'}, {RB, 'z'},   {Up, 's'},
                                   {Down, 'o'},  {Left, 'p'},   {Right, 'a'},  {LX, 'h'}, {LY, 'h'},   {RX, 'c'},
                                   {RY, 'c'},    {LT, 'j'},     {RT, 'v'}};
// The four paddles share one character, and Guide, Misc and Touchpad have none.
const std::vector<E> glyphsSwitchDual = {
    {LX, 'q'}, {LY, 'q'},    {RX, 'e'},   {RY, 'e'},   {A, 'A'},       {B, 'B'},       {X, 'X'},       {Y, 'Y'},
    {LB, 'T'}, {RB, 'U'},    {LT, 'V'},   {RT, 'G'},   {Back, 'M'},    {Start, 'P'},   {LStick, 'C'},  {RStick, 'H'},
    {Up, 'I'}, {Right, 'L'}, {Down, 'K'}, {Left, 'J'}, {Paddle1, 'N'}, {Paddle2, 'N'}, {Paddle3, 'N'}, {Paddle4, 'N'}};
const std::vector<E> glyphsSony = {{LX, 'm'},     {LY, 'm'}, {RX, 'b'},    {RY, 'b'},    {LT, 'r'},
                                   {RT, 'w'},     {A, 'y'},  {B, 'i'},     {X, 'f'},     {Y, 'g'},
                                   {LB, 'l'},     {RB, 'z'}, {Back, 'c'},  {Start, 'j'}, {LStick, 'h'},
                                   {RStick, 'x'}, {Up, 's'}, {Right, 'a'}, {Down, 'o'},  {Left, 'p'}};
// Characters come from the same font as the dual list, but sit on other elements: A, B, X and Y
// use those which that list gives to Down, Right, Left and Up. Just the left stick is listed.
const std::vector<E> glyphsJoyConL = {{LX, 'q'}, {LY, 'q'}, {A, 'K'},     {B, 'L'},      {X, 'J'},  {Y, 'I'},
                                      {LB, 'N'}, {RB, 'N'}, {Start, 'M'}, {LStick, 'C'}, {LT, 'V'}, {Back, 'T'}};
// B and X carry each other's characters compared with the dual list, and just the right stick is
// listed.
const std::vector<E> glyphsJoyConR = {{RX, 'e'}, {RY, 'e'}, {A, 'A'},     {B, 'X'},      {X, 'B'},  {Y, 'Y'},
                                      {LB, 'N'}, {RB, 'N'}, {Start, 'P'}, {RStick, 'H'}, {RT, 'G'}, {Back, 'U'}};
// The same assignments as glyphsSony, plus Guide and Touchpad, which share 'k'.
const std::vector<E> glyphsDS4 = {
    {LX, 'm'},     {LY, 'm'},     {RX, 'b'}, {RY, 'b'},    {LT, 'r'},   {RT, 'w'},    {A, 'y'},     {B, 'i'},
    {X, 'f'},      {Y, 'g'},      {LB, 'l'}, {RB, 'z'},    {Back, 'c'}, {Start, 'j'}, {Guide, 'k'}, {Touchpad, 'k'},
    {LStick, 'h'}, {RStick, 'x'}, {Up, 's'}, {Right, 'a'}, {Down, 'o'}, {Left, 'p'}};
// Differs from glyphsXbox in Guide alone, which shares the character of Back.
const std::vector<E> glyphsStandardized = {
    {A, 'w'},      {B, 'r'},      {X, 'y'},  {Y, 'i'},  {Back, 'n'}, {Guide, 'n'}, {Start, 'l'},
    {LStick, 'g'}, {RStick, 'x'}, {LB, 'f'}, {RB, 'z'}, {Up, 's'},   {Down, 'o'},  {Left, 'p'},
    {Right, 'a'},  {LX, 'h'},     {LY, 'h'}, {RX, 'c'}, {RY, 'c'},   {LT, 'j'},    {RT, 'v'}};
// The standardized list extended by Misc and Touchpad. Pads of unlisted types are drawn from it,
// so an element missing here has no glyph on them.
const std::vector<E> glyphsTemplate = {
    {A, 'w'},        {B, 'r'},  {X, 'y'},  {Y, 'i'},  {Back, 'n'}, {Guide, 'n'}, {Start, 'l'}, {LStick, 'g'},
    {RStick, 'x'},   {LB, 'f'}, {RB, 'z'}, {Up, 's'}, {Down, 'o'}, {Left, 'p'},  {Right, 'a'}, {Misc, 'A'},
    {Touchpad, 'd'}, {LX, 'h'}, {LY, 'h'}, {RX, 'c'}, {RY, 'c'},   {LT, 'j'},    {RT, 'v'}};

constexpr const char* kXbox = "INPUT/GlyphFonts/Xbox One";
constexpr const char* kSwitch = "INPUT/GlyphFonts/NintendoSwitch";
constexpr const char* kSony = "INPUT/GlyphFonts/Play Station 4";

// Appends a UTF-16 character as UTF-8.
std::string utf8(char16_t c) {
  // One char16_t ends at U+FFFF, so three bytes are enough; surrogate pairs cannot be passed in.
  // U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | (c >> 6));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (c >> 12));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace

// The rows are handed out for writing because Init stores the fonts in them. Their glyph pointers
// refer to the constant lists above, which last as long as the program.
std::vector<ControllerGlyphs::DeviceGlyph>& ControllerGlyphs::devices() {
  // Controller type numbers: 1 Xbox 360, 2 Xbox One, 3 PS3, 4 PS4, 5 Switch Pro, 6 virtual
  // (standard layout), 11 Joy-Con left, 12 right, 13 pair; -1 where the platform has no type.
  static std::vector<DeviceGlyph> rows = {
      {"XBox 360", 1, kXbox, nullptr, &glyphsXbox},
      {"Xbox One", 2, kXbox, nullptr, &glyphsXbox},
      {"Nintendo Joy-Con (L)", 11, kSwitch, nullptr, &glyphsJoyConL},
      {"Nintendo Joy-Con (R)", 12, kSwitch, nullptr, &glyphsJoyConR},
      {"Nintendo Joy-Con (Dual)", 13, kSwitch, nullptr, &glyphsSwitchDual},
      {"Nintendo Joy-Con (Handheld)", -1, kSwitch, nullptr, &glyphsSwitchDual},
      {"Nintendo Switch Pro Controller", 5, kSwitch, nullptr, &glyphsSwitchDual},
      {"Sony DualShock 2", -1, kSony, nullptr, &glyphsSony},
      {"Sony DualShock 3", 3, kSony, nullptr, &glyphsSony},
      {"Steam Controller (non-native)", -1, kXbox, nullptr, &glyphsXbox},
      {"Sony DualShock 4", 4, kSony, nullptr, &glyphsDS4},
      {"Standardized Gamepad (for platform-specific standardized layouts)", 6, kXbox, nullptr, &glyphsStandardized},
      {"Gamepad Template", kTemplateType, kXbox, nullptr, &glyphsTemplate},
  };
  return rows;
}

void ControllerGlyphs::Init() {
  auto& res = eng::Resources::current();
  // A row whose font does not exist is set to null, so a repeated Init also clears a font that has
  // since gone.
  for (DeviceGlyph& row : devices())
    row.font = res.exists<eng::Font>(row.fontPath) ? res.load<eng::Font>(row.fontPath) : nullptr;
}

bool ControllerGlyphs::GetGlyph(const eng::InputBinding& binding, const eng::GamepadState* controller,
                                std::shared_ptr<eng::Font>& font, std::string& text) {
  // Both outputs are cleared first, so a caller that ignores the result does not see the glyph of
  // an earlier call.
  font = nullptr;
  text.clear();
  if (!controller) return false;
  // Keyboard and mouse bindings always fall back to key names.
  if (binding.controllerType != eng::InputControllerType::Joystick) return false;
  // The test for a type of at least 0 keeps the -1 rows out, even for a pad that itself reports
  // -1; such a pad goes on to the template row. There is no break, so the last of several rows
  // with one type would win.
  const DeviceGlyph* found = nullptr;
  for (const DeviceGlyph& row : devices())
    if (row.hardwareTypeGuid >= 0 && row.hardwareTypeGuid == controller->hardwareType) found = &row;
  // Every pad comes mapped onto the standard layout, so an unlisted model uses the template row
  // with the same element id.
  if (!found)
    for (const DeviceGlyph& row : devices())
      if (row.hardwareTypeGuid == kTemplateType) found = &row;
  if (!found) return false;
  // Element 36 (LT) gives 'r' in the PlayStation font for type 4, and 'j' in the Xbox font for
  // type 2.
  for (const DeviceGlyphElement& e : *found->glyphs)
    if (e.id == binding.elementId) {
      font = found->font;
      text = utf8(e.c);
      return true;
    }
  // A known model never falls back to the template.
  return false;
}
