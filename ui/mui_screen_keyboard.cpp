/*
 * Runs an on-screen keyboard whose keys are scene objects found by name, and the click component
 * that opens it for a text field. A press arrives as the key object's name, which either changes
 * the page, closes the panel or is turned into a key position and then into that position's
 * character on the current page. Characters go to the keyboard's own input line, so the target
 * field stays untouched until CloseKeyboard copies the line back. Showing and hiding rest on
 * activation: onEnable resets the page and hides other windows, and onDisable brings them back on
 * both the confirm and the cancel path.
 */
#include "ui/mui_screen_keyboard.hpp"

#include "engine/core/log.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_message.hpp"

// One key position indexes all four layouts without a further bounds check, so a layout of another
// length would shift keys or be read past its end.
static_assert(MUI_ScreenKeyboard::baseKeys.size() == MUI_ScreenKeyboard::kKeyCount);
static_assert(MUI_ScreenKeyboard::shiftKeys.size() == MUI_ScreenKeyboard::kKeyCount);
static_assert(MUI_ScreenKeyboard::sym1Keys.size() == MUI_ScreenKeyboard::kKeyCount);
static_assert(MUI_ScreenKeyboard::sym2Keys.size() == MUI_ScreenKeyboard::kKeyCount);

namespace {

// ASCII backspace, sent to the input line through the same call as typed characters.
constexpr char kBackspace = 8;

// Sends TextChanged only when the text really differs, so refilling all keys on a page change
// leaves equal labels such as "@" alone.
void showText(eng::TextMesh& tm, std::string text) {
  if (tm.text() == text) return;
  tm.setText(std::move(text));
  eng::sendMessage(tm.object(), mui_msg::TextChanged);
}

}  // namespace

// ---- MUI_ScreenKeyboard: keys ------------------------------------------------------------------

int MUI_ScreenKeyboard::FindKeyIndex(std::string_view skey) {
  // Calling front() on an empty view is undefined, so an empty name is answered first.
  if (skey.empty()) return -1;
  const std::size_t i = baseKeys.find(skey.front());
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

// A symbol page takes precedence over shift. Position 10 gives 'a', 'A', '_' or '$' depending on
// the page.
char MUI_ScreenKeyboard::GetCurrentKey(int i) const {
  if (i < 0 || i >= kKeyCount) return ' ';
  const auto at = static_cast<std::size_t>(i);
  if (symMode == 1) return sym1Keys[at];
  if (symMode == 2) return sym2Keys[at];
  return shiftMode ? shiftKeys[at] : baseKeys[at];
}

eng::SceneObject* MUI_ScreenKeyboard::FindObject(eng::SceneObject& root, std::string_view name) {
  for (eng::Transform* c : root.transform().children()) {
    if (c->object().name() == name) return &c->object();
    if (eng::SceneObject* found = FindObject(c->object(), name)) return found;
  }
  return nullptr;
}

// Breaks are dropped, not replaced by a space: "a\r\nb" becomes "ab".
std::string MUI_ScreenKeyboard::RemoveLineCharacters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\n' && c != '\r') out += c;
  return out;
}

void MUI_ScreenKeyboard::InitTextKeys() {
  for (int i = 0; i < kKeyCount; ++i) {
    const std::string key(1, baseKeys[static_cast<std::size_t>(i)]);
    eng::SceneObject* o = FindObject(object(), key);
    // A key without a label leaves a null entry, which FillTextKeys skips. The key can still type,
    // because OnKeyPressed works from the name alone.
    textKeys[static_cast<std::size_t>(i)] = o ? o->getComponentInChildren<eng::TextMesh>(true) : nullptr;
    if (!o && errorMissingButtons) eng::log::error("Can't find key button for key {}", key);
  }
  if (eng::SceneObject* shift = FindObject(object(), "SHIFT")) {
    // Each child decides anew, so the last one of either kind is the one used.
    for (eng::Transform* c : shift->transform().children()) {
      if (auto* tm = c->object().getComponent<eng::TextMesh>())
        textSHIFT = tm;
      else
        iconSHIFT = &c->object();
    }
  } else if (errorMissingButtons) {
    eng::log::error("Can't find key button for key SHIFT");
  }
  if (eng::SceneObject* symbols = FindObject(object(), "SYMBOLS"))
    textSYMBOLS = symbols->getComponentInChildren<eng::TextMesh>(true);
  else if (errorMissingButtons)
    eng::log::error("Can't find key button for key SYMBOLS");
}

void MUI_ScreenKeyboard::FillTextKeys() {
  for (int i = 0; i < kKeyCount; ++i)
    if (eng::TextMesh* tm = textKeys[static_cast<std::size_t>(i)].get())
      showText(*tm, std::string(1, GetCurrentKey(i)));
  if (eng::TextMesh* tm = textSYMBOLS.get()) showText(*tm, symMode == 0 ? "#12" : "aB");
  // The shift key shows its icon on the letters page and its text on the symbol pages, never both.
  if (eng::SceneObject* icon = iconSHIFT.get()) icon->setActive(symMode == 0);
  if (eng::TextMesh* tm = textSHIFT.get()) {
    // On a symbol page the shift key turns the page and names the one it turns to.
    if (symMode != 0) showText(*tm, symMode == 1 ? "#/" : "12");
    tm->object().setActive(symMode != 0);
  }
}

void MUI_ScreenKeyboard::Initialize() {
  // Both onEnable and start call this; the flag makes the key search and the link to the input
  // line happen once.
  if (initialized) return;
  initialized = true;
  InitTextKeys();
  FillTextKeys();
  if (MUI_InputText* line = inputText.get())
    line->SetIsInputOfScreenKeyboard(this);
  else
    eng::log::error("inputText missing");
}

void MUI_ScreenKeyboard::OnKeyPressed(const std::string& skey) {
  // Named keys must be handled before FindKeyIndex, which looks only at the first character and
  // would reject the capital 'S' of "SHIFT".
  if (skey == "SHIFT") {
    if (symMode == 0)
      shiftMode = !shiftMode;
    else
      symMode = symMode == 1 ? 2 : 1;
    FillTextKeys();
    return;
  }
  if (skey == "SYMBOLS") {
    // Leads back to letters from either symbol page. shiftMode is left as it was, so capitals
    // return if they were on.
    symMode = symMode == 0 ? 1 : 0;
    FillTextKeys();
    return;
  }
  if (skey == "BACKSPACE") {
    if (MUI_InputText* line = inputText.get()) line->AddScreenKeyboardInput(kBackspace);
    return;
  }
  if (skey == "ENTER") {
    CloseKeyboard();
    return;
  }
  const int i = FindKeyIndex(skey);
  if (i < 0) {
    eng::log::error("Unknown key");
    return;
  }
  // On the second symbol page "g" is position 14, a blank, so it is ignored; the space bar passes
  // because its base character is a space too.
  const char c = GetCurrentKey(i);
  // The blank keys of the second symbol page type nothing; only the space bar types a space.
  if (c == ' ' && baseKeys[static_cast<std::size_t>(i)] != ' ') return;
  if (MUI_InputText* line = inputText.get()) line->AddScreenKeyboardInput(static_cast<char32_t>(c));
}

// ---- MUI_ScreenKeyboard: showing and closing ---------------------------------------------------

void MUI_ScreenKeyboard::Show(MUI_InputText* field, std::string label, eng::SceneObject* screen) {
  // Activation comes first so that onEnable can set up the keys and the input line before the line
  // is filled.
  object().setActive(true);
  fillInput = field;
  hideScreen = screen;
  if (MUI_InputText* line = inputText.get()) {
    // The line takes over the field's password setting on each opening; without a field it is
    // cleared.
    line->passwordInput = field && field->passwordInput;
    line->text(field ? field->text() : std::string());
    if (!line->selected) line->SetKeyboardInputActive(true);
  }
  if (eng::TextMesh* title = inputLabel.get()) showText(*title, std::move(label));
  if (screen) screen->setActive(false);
}

void MUI_ScreenKeyboard::CloseKeyboard() {
  // The screen is reactivated before the field receives its text, and the panel is switched off
  // last.
  if (eng::SceneObject* screen = hideScreen.get()) screen->setActive(true);
  if (MUI_InputText* field = fillInput.get())
    if (MUI_InputText* line = inputText.get()) field->text(RemoveLineCharacters(line->text()));
  if (object().ownActive()) object().setActive(false);
}

// Writes nothing to fillInput; the hidden screen returns through onDisable.
void MUI_ScreenKeyboard::CancelKeyboard() {
  if (object().ownActive()) object().setActive(false);
}

void MUI_ScreenKeyboard::onEnable() {
  Initialize();
  for (auto& w : hideShowWindows)
    if (eng::SceneObject* o = w.get()) o->setActive(false);
  // Every opening starts on the letters page without shift.
  shiftMode = false;
  // Must precede FillTextKeys, which draws the labels from these modes.
  symMode = 0;
  FillTextKeys();
}

void MUI_ScreenKeyboard::onDisable() {
  if (MUI_InputText* line = inputText.get()) line->SetKeyboardInputActive(false);
  if (eng::SceneObject* screen = hideScreen.get()) screen->setActive(true);
  for (auto& w : hideShowWindows)
    if (eng::SceneObject* o = w.get()) o->setActive(true);
}

ENG_REFLECT(MUI_ScreenKeyboard) {
  t.field("inputLabel", &MUI_ScreenKeyboard::inputLabel);
  t.field("inputText", &MUI_ScreenKeyboard::inputText);
  t.field("hideShowWindows", &MUI_ScreenKeyboard::hideShowWindows);
  t.field("errorMissingButtons", &MUI_ScreenKeyboard::errorMissingButtons);
  t.message("OnKeyPressed", &MUI_ScreenKeyboard::OnKeyPressed);
  t.message("CloseKeyboard", &MUI_ScreenKeyboard::CloseKeyboard);
  t.message("CancelKeyboard", &MUI_ScreenKeyboard::CancelKeyboard);
  t.message("OnInputEnter", &MUI_ScreenKeyboard::OnInputEnter);
}

// ---- MUI_Show_ScreenKeyboard -------------------------------------------------------------------

void MUI_Show_ScreenKeyboard::Click() {
  MUI_ScreenKeyboard* k = keyboard.get();
  if (!k) return;
  MUI_InputText* field = inputField.get();
  // The field gives up keyboard input before Show activates it on the keyboard's own line.
  if (field) field->SetKeyboardInputActive(false);
  std::string label;
  if (!inputLabel.empty()) {
    CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get();
    // Without a game interface the untranslated key serves as the title; an empty inputLabel
    // clears the previous title.
    label = game ? game->TranslateText(inputLabel) : inputLabel;
  }
  k->Show(field, std::move(label), hideScreen.get());
}

ENG_REFLECT(MUI_Show_ScreenKeyboard) {
  t.field("keyboard", &MUI_Show_ScreenKeyboard::keyboard);
  t.field("inputField", &MUI_Show_ScreenKeyboard::inputField);
  t.field("inputLabel", &MUI_Show_ScreenKeyboard::inputLabel);
  t.field("hideScreen", &MUI_Show_ScreenKeyboard::hideScreen);
  t.message("Click", &MUI_Show_ScreenKeyboard::Click);
}
