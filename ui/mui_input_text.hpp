// Text fields: the toolkit's one-line text entry, and the clipboard access it pastes from.
//
// `MUI_InputText` draws its text in a left-aligned text mesh of the 3D interface, keeps a
// blinking caret while it is being edited, scrolls its text sideways so the caret stays in view
// and masks passwords with one "•" per character. It takes its input from one of three sources:
// the physical keyboard (the frame's typed text, the editing keys, paste on Insert, Tab to the
// next field), the platform's on-screen keyboard (`eng::SystemKeyboard`, where one exists), or
// the game's own keyboard of 3D keys (`MUI_ScreenKeyboard`, mui_screen_keyboard.hpp), whose
// input line is itself a field owned by that keyboard.
//
// A field is activated by a pointer click ("Click"), the gamepad's confirm ("ControllerClick")
// or `SetKeyboardInputActive(true)`; while it is edited a per-frame task does the work. At most
// one field is edited at a time (`currentInputOwner`). Screens read `text()` when they need it:
// a field sends nothing when its text changes.
//
// Typed and pasted text is kept to what a one-line name can hold: control characters are
// dropped, except Backspace, which edits, and a line break, which ends the editing of an
// ordinary field (a keyboard's input line keeps it; the keyboard drops it when it hands the text
// on). Widths are world units, measured one character at a time on the text mesh and cached.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/input/raw_input.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

class MUI_ScreenKeyboard;
class MUI_Show_ScreenKeyboard;

// The system clipboard's text.
class ClipboardHelper {
 public:
  [[nodiscard]] static std::string clipBoard();
  static void clipBoard(std::string_view text);
};

class MUI_InputText : public eng::Component {
  ENG_COMPONENT(MUI_InputText, eng::Component)
 public:
  // ---- settings (content) ----
  // Shows the visible part of the text; left-aligned, with a MUI_setup_TextArea whose W is the
  // field's width.
  eng::Ref<eng::TextMesh> textMesh;
  // A hint shown exactly while the field shows no text (optional).
  eng::Ref<eng::TextMesh> emptyTextTip;
  // Edit through the game's own keyboard where the system keyboard exists, and always when
  // activated from the gamepad.
  bool onlySoftwareKeyboard = false;
  // Ask the system keyboard for its e-mail layout.
  bool emailInput = false;
  // One "•" per character; screens switch it and call UpdateText.
  bool passwordInput = false;
  // Open the system keyboard without its own input line; the field follows its text live.
  bool hideTouchScreenKbdInput = false;
  // Translation key of the system keyboard's placeholder.
  std::string touchScreenKbdPlaceholderText;

  // ---- state ----
  eng::Ref<eng::Renderer> tmr;                       // the text mesh's renderer, used for measuring
  eng::Ref<MUI_ScreenKeyboard> screenKeyboardOwner;  // set on a keyboard's input line
  bool allowInputInScreenKeyboard = false;           // such a line also takes physical keyboard text
  std::string screenKeyboardInput;                   // characters queued by the keyboard for the next frame
  float cursorBlinkOnTime = 0.8f;
  float cursorBlinkOffTime = 0.6f;
  float scrollSpeed = 0.15f;  // seconds between caret moves of a held Left or Right arrow
  std::string textVal;
  std::string textBeforeCursor;
  std::string textAfterCursor;
  bool initialized = false;
  int initializeDelay = 1;    // frames until initialisation
  bool selected = false;      // being edited
  int updatesSinceClick = 0;  // the field's frames since the last press on it
  std::shared_ptr<eng::SystemKeyboard> touchKeyboard;
  float textMeshFieldWidth = 10;           // visible width, world units
  eng::Ref<eng::TextMesh> textMeshCursor;  // the caret, only while editing
  float cursorSize = 0;
  std::unordered_map<char32_t, float> dictCharWidth;
  // Unscaled seconds: next caret flip, last arrow-key move, last enabling. Editing goes on in a
  // paused game, so none of these stand still with the time scale.
  double cursorSetBlinkTime = 0;
  double lastScrollKeyTime = -1000;
  int firstVisibleTextIndex = 0;  // first shown character of the displayed text
  float setClickCursorPos = -1;   // pending caret placement: x from the text's left edge; -1 none
  double showTime = -1000;

  // The one field being edited, or none.
  static inline eng::Ref<MUI_InputText> currentInputOwner;

  // ---- operations ----
  [[nodiscard]] const std::string& text() const { return textVal; }
  // The `text` property's write: the caret goes to the end.
  void text(const std::string& value);
  [[nodiscard]] const std::string& GetText() const { return textVal; }
  // Stores t; once initialised, splits it at cursorPos (characters) and redraws.
  void SetText(const std::string& t, int cursorPos);
  // Redraws with the caret where it is (after passwordInput changed, for example).
  void UpdateText();
  // Off: ends editing; on: starts editing as a pointer click would, unless already editing.
  void SetKeyboardInputActive(bool active);
  // False on the Windows Store build, else whether the platform has an on-screen keyboard.
  [[nodiscard]] static bool TouchScreenKeyboardSupported();
  void SetIsInputOfScreenKeyboard(MUI_ScreenKeyboard* owner);
  void SetAllowInputInScreenKeyboard() { allowInputInScreenKeyboard = true; }
  // Queues one character of the owning keyboard for the next editing frame.
  void AddScreenKeyboardInput(char32_t c);
  // Number of characters (code points) of a UTF-8 text.
  [[nodiscard]] static int CharCount(std::string_view utf8);
  // The field drops every control character of typed or pasted text except those it handles:
  // Backspace, and the line feed and carriage return that end editing.
  [[nodiscard]] static bool IsDroppedInputChar(char32_t c);

  // Messages.
  void Down() { updatesSinceClick = 0; }
  void Click() { DoClick(false); }
  void ControllerClick() { DoClick(true); }

  void awake() override;
  void onEnable() override;
  void start() override;
  void update() override;
  void onDisable() override;
  void onDestroy() override;

  // ---- internals, public for the keyboard and tests ----
  void DoClick(bool fromController);
  void CloseKeyboard();
  void Initialize();
  [[nodiscard]] float GetCharWidth(char32_t c);
  [[nodiscard]] float GetTextWidth(std::u32string_view s);
  void SetTextMesh(const std::string& visible);
  void CreateCursor();
  void DestroyCursor();
  [[nodiscard]] MUI_Show_ScreenKeyboard* GetShowKbdComponent() const;
  [[nodiscard]] static std::string GetPastedClipboardText();
  [[nodiscard]] MUI_InputText* FindNextInputText() const;
  eng::Task ReadKbdInputTask(int initCursorPos);

 private:
  // One frame of input without a system keyboard; returns the next field when Tab went down.
  MUI_InputText* inputStep(bool& stop);
  // A pending click moves the caret (step after the input).
  void placeCaretFromClick();
  void blinkCursor();
  void startEditing(int initCursorPos);
  [[nodiscard]] float measure(const std::u32string& s);

  bool stopRequested_ = false;
  bool cursorShown_ = false;
  // Counts editing sessions, so a task of an ended session never touches a later one.
  std::uint32_t editGeneration_ = 0;
};
