// The game's own on-screen keyboard: a panel of 3D key buttons with its own input line, for
// gamepad players and for fields that ask for it.
//
// Every key button is a scene object named after the character it types on the letters page
// ("q" to "m", "@", a single space, "."), or "SHIFT", "SYMBOLS", "BACKSPACE" or "ENTER"; a press
// calls `OnKeyPressed` with the key object's name (the scene wires it, for example with the click
// action that sends its own object's name). Each letter key shows the character of the current
// page: letters, capitals with SHIFT, and two pages of symbols. The input line is a text field
// (`MUI_InputText`) owned by the keyboard; the keys queue characters on it.
//
// `MUI_Show_ScreenKeyboard` opens the keyboard for one field. The field changes only when the
// keyboard closes through ENTER (or the Return key, or a system keyboard finishing as done):
// then it takes the input line's text, without any line break, since these texts become names
// and one-line server fields.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

class MUI_InputText;

class MUI_ScreenKeyboard : public eng::Component {
  ENG_COMPONENT(MUI_ScreenKeyboard, eng::Component)
 public:
  // The four layouts, one character per key position; a blank on a key that is not the space
  // bar types nothing.
  static constexpr int kKeyCount = 29;
  static constexpr std::string_view baseKeys = "qwertyuiopasdfghjklzxcvbnm@ .";
  static constexpr std::string_view shiftKeys = "QWERTYUIOPASDFGHJKLZXCVBNM@ .";
  static constexpr std::string_view sym1Keys = "1234567890_&%=+-*()!?'\":;,@ .";
  static constexpr std::string_view sym2Keys = "#/\\[]{}<>|$~^`            @ .";

  // ---- settings (content) ----
  eng::Ref<eng::TextMesh> inputLabel;                       // a title over the input line (optional)
  eng::Ref<MUI_InputText> inputText;                        // the keyboard's own input line
  std::vector<eng::Ref<eng::SceneObject>> hideShowWindows;  // hidden while the keyboard is shown

  // ---- state ----
  bool errorMissingButtons = true;    // report keys missing from the scene
  eng::Ref<MUI_InputText> fillInput;  // the field being filled
  eng::Ref<eng::SceneObject> hideScreen;
  bool shiftMode = false;
  int symMode = 0;  // 0 letters, 1 first symbol page, 2 second symbol page
  std::array<eng::Ref<eng::TextMesh>, kKeyCount> textKeys;
  eng::Ref<eng::TextMesh> textSHIFT;
  eng::Ref<eng::SceneObject> iconSHIFT;
  eng::Ref<eng::TextMesh> textSYMBOLS;
  bool initialized = false;

  // ---- operations ----
  // Screens built on this keyboard may replace these.
  virtual void Destroy() {}
  // Shows the field's text in the input line, hands it back to the field and hides the keyboard.
  virtual void CloseKeyboard();
  virtual void OnInputEnter() { OnKeyPressed("ENTER"); }

  // Opens the keyboard for `fillInput` (none: an empty line that fills nothing) with a title,
  // hiding `hideScreen` while it is shown.
  void Show(MUI_InputText* fillInput, std::string label, eng::SceneObject* hideScreen);
  // Hides the keyboard; the field keeps its text.
  void CancelKeyboard();
  // A key button was pressed; `skey` is its object's name.
  void OnKeyPressed(const std::string& skey);

  void Initialize();
  void InitTextKeys();
  void FillTextKeys();
  // The position of the name's first character on the letters page; -1 for none.
  [[nodiscard]] static int FindKeyIndex(std::string_view skey);
  // The character key i types on the current page.
  [[nodiscard]] char GetCurrentKey(int i) const;
  // Depth first below `root` (each child, then that child's subtree), inactive objects included.
  [[nodiscard]] static eng::SceneObject* FindObject(eng::SceneObject& root, std::string_view name);
  // The text without its line feeds and carriage returns, wherever they stand: what a one-line
  // field may take.
  [[nodiscard]] static std::string RemoveLineCharacters(std::string_view text);

  void start() override { Initialize(); }
  void onEnable() override;
  void onDisable() override;
};

// A click component that opens the keyboard for one field; on a button it answers "Click".
class MUI_Show_ScreenKeyboard : public eng::Component {
  ENG_COMPONENT(MUI_Show_ScreenKeyboard, eng::Component)
 public:
  eng::Ref<MUI_ScreenKeyboard> keyboard;
  eng::Ref<MUI_InputText> inputField;
  std::string inputLabel;  // translation key of the keyboard's title
  eng::Ref<eng::SceneObject> hideScreen;

  void Click();
};
