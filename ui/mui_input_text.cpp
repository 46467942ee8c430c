#include "ui/mui_input_text.hpp"

#include <algorithm>
#include <limits>

#include "core/platform.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/system.hpp"
#include "engine/scene/world.hpp"
#include "online/cloud_save_game_interface.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_screen_keyboard.hpp"
#include "ui/mui_text.hpp"
#include "ui/mui_util.hpp"

using eng::Key;
using eng::RawInput;

namespace {

constexpr char32_t kPasswordDot = U'\u2022';
constexpr char32_t kBackspace = 8;
constexpr char32_t kLineFeed = 10;
constexpr char32_t kCarriageReturn = 13;
constexpr char32_t kBackquote = 96;
// A backquote this soon after the field was shown is the key that opened it, not text.
constexpr double kBackquoteGuardSeconds = 0.2;
// A press elsewhere ends editing only this many of the field's frames after a press on it.
constexpr int kFramesBeforePressElsewhereCloses = 4;
constexpr int kUpdatesCountLimit = std::numeric_limits<int>::max() / 2;
// World units: summed character widths carry rounding, and a text exactly as wide as the field
// must not lose its last character to it.
constexpr float kWidthTolerance = 1e-4f;

double now() { return eng::Time::unscaledTime(); }

int clampIndex(int i, std::size_t size) { return std::clamp(i, 0, static_cast<int>(size)); }

// A system keyboard's text as a one-line field takes it: no control character at all (that
// keyboard edits with Backspace and finishes with Return itself).
std::string withoutControlChars(std::string_view text) {
  std::u32string kept;
  for (char32_t c : mui::toUtf32(text))
    if (!MUI_InputText::IsDroppedInputChar(c) && c != kBackspace && c != kLineFeed && c != kCarriageReturn) kept += c;
  return mui::toUtf8(kept);
}

}  // namespace

// ---- ClipboardHelper ---------------------------------------------------------------------------

std::string ClipboardHelper::clipBoard() { return eng::system::getClipboardText(); }

void ClipboardHelper::clipBoard(std::string_view text) { eng::system::setClipboardText(text); }

// ---- MUI_InputText: text and characters --------------------------------------------------------

int MUI_InputText::CharCount(std::string_view utf8) { return static_cast<int>(mui::toUtf32(utf8).size()); }

bool MUI_InputText::IsDroppedInputChar(char32_t c) {
  if (c == kBackspace || c == kLineFeed || c == kCarriageReturn) return false;
  // C0 controls (Tab and Escape among them), Delete and the C1 controls: none of them belongs in
  // a name, a campaign line or a server field, and several upset the text layout.
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

void MUI_InputText::text(const std::string& value) {
  const int n = CharCount(value);
  SetText(value, n);
}

float MUI_InputText::measure(const std::u32string& s) {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  tm->setText(mui::toUtf8(s));
  if (!tmr) tmr = tm->getComponent<eng::Renderer>();  // the text's renderer is added when it wakes
  if (eng::Renderer* r = tmr.get()) return r->bounds().size().x;
  return tm->bounds().size().x;
}

float MUI_InputText::GetCharWidth(char32_t c) {
  if (auto it = dictCharWidth.find(c); it != dictCharWidth.end()) return it->second;
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  const std::string before = tm->text();
  // A lone space draws nothing; between two letters it shows its advance.
  const float w = c == U' ' ? measure(U"a a") - 2 * measure(U"a") : measure(std::u32string(1, c));
  tm->setText(before);
  dictCharWidth[c] = w;
  return w;
}

float MUI_InputText::GetTextWidth(std::u32string_view s) {
  float sum = 0;
  for (char32_t c : s) sum += GetCharWidth(c);
  return sum;
}

void MUI_InputText::SetTextMesh(const std::string& visible) {
  if (eng::TextMesh* tm = textMesh.get()) tm->setText(visible);
  if (eng::TextMesh* tip = emptyTextTip.get()) tip->object().setActive(visible.empty());
}

void MUI_InputText::SetText(const std::string& t, int cursorPos) {
  textVal = t;
  if (!initialized) return;

  const std::u32string all = mui::toUtf32(t);
  const std::u32string shown = passwordInput ? std::u32string(all.size(), kPasswordDot) : all;
  const int caret = clampIndex(cursorPos, all.size());
  textBeforeCursor = mui::toUtf8(std::u32string_view(all).substr(0, static_cast<std::size_t>(caret)));
  textAfterCursor = mui::toUtf8(std::u32string_view(all).substr(static_cast<std::size_t>(caret)));

  // Moving the caret left onto or past the first shown character brings half a field of the
  // text before it into view.
  firstVisibleTextIndex = clampIndex(firstVisibleTextIndex, shown.size());
  if (firstVisibleTextIndex >= caret) {
    if (caret == 0 || firstVisibleTextIndex == 0) {
      firstVisibleTextIndex = caret;
    } else {
      float added = 0;
      while (added + kWidthTolerance < textMeshFieldWidth * 0.5f && firstVisibleTextIndex > 0) {
        --firstVisibleTextIndex;
        added += GetCharWidth(shown[static_cast<std::size_t>(firstVisibleTextIndex)]);
      }
      // A character wider than half the field must not leave the caret before the shown text.
      firstVisibleTextIndex = std::min(firstVisibleTextIndex, caret);
    }
  }
  std::u32string visible = shown.substr(static_cast<std::size_t>(firstVisibleTextIndex));

  if (eng::TextMesh* cursor = textMeshCursor.get()) {
    // Typing past the right edge scrolls the text left until the caret is in view again.
    const std::size_t beforeCaret =
        std::min(visible.size(), static_cast<std::size_t>(std::max(caret - firstVisibleTextIndex, 0)));
    float s = GetTextWidth(std::u32string_view(visible).substr(0, beforeCaret));
    std::size_t dropped = 0;
    while (s > textMeshFieldWidth + kWidthTolerance && dropped < beforeCaret) {
      s -= GetCharWidth(visible[dropped]);
      ++dropped;
      ++firstVisibleTextIndex;
    }
    visible.erase(0, dropped);
    if (eng::TextMesh* tm = textMesh.get()) {
      const eng::Vec3 p = tm->transform().position();
      cursor->transform().setPosition({p.x + s - cursorSize / 2, p.y, p.z});
    }
  }
  float width = GetTextWidth(visible);
  while (!visible.empty() && width > textMeshFieldWidth + kWidthTolerance) {
    width -= GetCharWidth(visible.back());
    visible.pop_back();
  }
  SetTextMesh(mui::toUtf8(visible));
}

void MUI_InputText::UpdateText() {
  // Before the layout is known the split is not made yet: the stored text is all there is.
  if (!initialized) {
    SetText(textVal, CharCount(textVal));
    return;
  }
  SetText(textBeforeCursor + textAfterCursor, CharCount(textBeforeCursor));
}

// ---- MUI_InputText: activation -----------------------------------------------------------------

bool MUI_InputText::TouchScreenKeyboardSupported() { return !Platform::winStore() && eng::SystemKeyboard::supported(); }

void MUI_InputText::SetIsInputOfScreenKeyboard(MUI_ScreenKeyboard* owner) { screenKeyboardOwner = owner; }

void MUI_InputText::AddScreenKeyboardInput(char32_t c) {
  screenKeyboardInput += mui::toUtf8(c);
  if (!screenKeyboardOwner) eng::log::error("AddScreenKeyboardInput - only for InputOfScreenKeyboard");
}

void MUI_InputText::SetKeyboardInputActive(bool active) {
  if (!active) {
    CloseKeyboard();
    return;
  }
  if (!selected) DoClick(false);
}

MUI_Show_ScreenKeyboard* MUI_InputText::GetShowKbdComponent() const {
  for (eng::Transform* c : transform().children())
    if (auto* show = c->object().getComponent<MUI_Show_ScreenKeyboard>()) return show;
  if (eng::Transform* parent = transform().parent())
    for (eng::Transform* c : parent->children())
      if (auto* show = c->object().getComponent<MUI_Show_ScreenKeyboard>()) return show;
  return nullptr;
}

void MUI_InputText::DoClick(bool fromController) {
  updatesSinceClick = 0;
  if (selected && !fromController) {
    // A click on the field being edited moves the caret there on the next editing frame. A click
    // in the margin left of the text puts it before the first character.
    if (eng::TextMesh* tm = textMesh.get())
      setClickCursorPos = std::max(0.0f, MUI_Input::hitPointMUI.x - tm->transform().position().x);
    return;
  }
  if (onlySoftwareKeyboard && (TouchScreenKeyboardSupported() || fromController)) {
    if (MUI_Show_ScreenKeyboard* show = GetShowKbdComponent()) {
      show->Click();
      return;
    }
  }
  startEditing(CharCount(textVal));
}

void MUI_InputText::startEditing(int initCursorPos) {
  if (!object().activeInHierarchy()) return;
  // A gamepad click on the field being edited starts its editing afresh.
  if (selected) CloseKeyboard();
  stopTask("ReadKbdInputTask");
  startTask(ReadKbdInputTask(initCursorPos), "ReadKbdInputTask");
}

MUI_InputText* MUI_InputText::FindNextInputText() const {
  eng::Transform* parent = transform().parent();
  eng::Transform* grandparent = parent ? parent->parent() : nullptr;
  if (!grandparent) return nullptr;
  std::vector<MUI_InputText*> fields = grandparent->object().getComponentsInChildren<MUI_InputText>(false);
  std::erase_if(fields, [](const MUI_InputText* f) { return !f->isActiveAndEnabled(); });
  const auto self = std::find(fields.begin(), fields.end(), this);
  if (self != fields.end() && self + 1 != fields.end()) return *(self + 1);
  // Wrap to the start of the group.
  for (MUI_InputText* f : fields)
    if (f != this) return f;
  return nullptr;
}

std::string MUI_InputText::GetPastedClipboardText() {
  return RawInput::keyPressed(Key::Insert) ? ClipboardHelper::clipBoard() : std::string();
}

// ---- MUI_InputText: caret ----------------------------------------------------------------------

void MUI_InputText::CreateCursor() {
  eng::TextMesh* src = textMesh.get();
  if (textMeshCursor || !src) return;
  // The caret is drawn like the text: same parent, place, scale, font, size, colour and
  // material (a clipping twin, inside a clipped area). Only the text mesh is copied, not the
  // other components of its object, which would fit or shadow a lone "|".
  const eng::Transform& st = src->transform();
  eng::SceneObject* o = eng::SceneObject::create("Cursor");
  o->setLayer(src->object().layer());
  o->transform().setParent(st.parent(), false);
  o->transform().setLocalPosition(st.localPosition());
  o->transform().setLocalRotation(st.localRotation());
  o->transform().setLocalScale(st.localScale());
  auto* tm = o->addComponent<eng::TextMesh>();
  tm->setFont(src->font());
  tm->setFontSize(src->fontSize());
  tm->setCharacterSize(src->characterSize());
  tm->setAnchor(src->anchor());
  tm->setAlignment(src->alignment());
  tm->setLineSpacing(src->lineSpacing());
  tm->setColor(src->color());
  auto* r = o->getComponent<eng::Renderer>();
  if (eng::Renderer* sr = src->getComponent<eng::Renderer>(); sr && r) {
    if (!sr->sharedMaterials().empty()) r->setSharedMaterials(sr->sharedMaterials());
    r->sortingOrder = sr->sortingOrder;
  }
  tm->setText("|");
  cursorSize = tm->bounds().size().x;
  if (r) r->setEnabled(false);
  cursorShown_ = false;
  cursorSetBlinkTime = now();
  textMeshCursor = tm;
}

void MUI_InputText::DestroyCursor() {
  if (eng::TextMesh* c = textMeshCursor.get()) eng::destroy(&c->object());
  textMeshCursor.reset();
  cursorShown_ = false;
}

void MUI_InputText::blinkCursor() {
  eng::TextMesh* c = textMeshCursor.get();
  if (!c) return;
  const double t = now();
  // The caret stays on while the arrow keys move it, and blinks otherwise.
  const bool moving = t - lastScrollKeyTime < 2.0 * scrollSpeed;
  if (!moving && t <= cursorSetBlinkTime) return;
  cursorShown_ = moving || !cursorShown_;
  if (auto* r = c->getComponent<eng::Renderer>()) r->setEnabled(cursorShown_);
  cursorSetBlinkTime = t + (cursorShown_ ? cursorBlinkOnTime : cursorBlinkOffTime);
}

void MUI_InputText::placeCaretFromClick() {
  if (setClickCursorPos < 0) return;
  eng::TextMesh* tm = textMesh.get();
  const float target = setClickCursorPos;
  setClickCursorPos = -1;
  if (!tm) return;
  const std::string shownText = tm->text();
  int walked = 0;
  float x = 0;
  for (char32_t ch : mui::toUtf32(shownText)) {
    const float w = GetCharWidth(ch);
    if (x + w * 0.5f >= target) break;
    x += w;
    ++walked;
  }
  tm->setText(shownText);

  std::u32string before = mui::toUtf32(textBeforeCursor);
  std::u32string after = mui::toUtf32(textAfterCursor);
  const std::size_t pos =
      static_cast<std::size_t>(walked) + static_cast<std::size_t>(std::max(firstVisibleTextIndex, 0));
  bool moved = false;
  if (pos > before.size()) {
    const std::size_t n = std::min(pos - before.size(), after.size());
    before += after.substr(0, n);
    after.erase(0, n);
    moved = n > 0;
  } else if (pos < before.size()) {
    after.insert(0, before.substr(pos));
    before.resize(pos);
    moved = true;
  }
  if (!moved) return;
  textBeforeCursor = mui::toUtf8(before);
  textAfterCursor = mui::toUtf8(after);
  if (touchKeyboard && touchKeyboard->active()) touchKeyboard->setText(textBeforeCursor);
}

// ---- MUI_InputText: editing --------------------------------------------------------------------

MUI_InputText* MUI_InputText::inputStep(bool& stop) {
  std::string typed;
  if (screenKeyboardOwner) {
    typed += screenKeyboardInput;
    screenKeyboardInput.clear();
  }
  if (!screenKeyboardOwner || allowInputInScreenKeyboard) typed += RawInput::typedText();
  typed += GetPastedClipboardText();

  std::u32string before = mui::toUtf32(textBeforeCursor);
  std::u32string after = mui::toUtf32(textAfterCursor);
  const double t = now();
  for (char32_t c : mui::toUtf32(typed)) {
    if (c == kBackquote && t - showTime < kBackquoteGuardSeconds) continue;
    if (c == kBackspace) {
      if (!before.empty()) before.pop_back();
      continue;
    }
    if ((c == kLineFeed || c == kCarriageReturn) && !screenKeyboardOwner) {
      // An ordinary field ends editing at a line break; a pasted text keeps what came before it.
      stop = true;
      break;
    }
    if (IsDroppedInputChar(c)) continue;
    before += c;
  }

  MUI_InputText* next = nullptr;
  bool enter = false;
  const auto arrow = [&](Key k) {
    if (RawInput::keyPressed(k)) return true;
    return RawInput::keyHeld(k) && t - lastScrollKeyTime > scrollSpeed;
  };
  if (arrow(Key::Left)) {
    lastScrollKeyTime = t;
    if (!before.empty()) {
      after.insert(after.begin(), before.back());
      before.pop_back();
    }
  } else if (arrow(Key::Right)) {
    lastScrollKeyTime = t;
    if (!after.empty()) {
      before += after.front();
      after.erase(0, 1);
    }
  } else if (RawInput::keyPressed(Key::Up) || RawInput::keyPressed(Key::Home)) {
    after.insert(0, before);
    before.clear();
  } else if (RawInput::keyPressed(Key::Down) || RawInput::keyPressed(Key::End)) {
    before += after;
    after.clear();
  } else if (RawInput::keyPressed(Key::Delete)) {
    if (!after.empty()) after.erase(0, 1);
  } else if (RawInput::keyPressed(Key::Return)) {
    // An ordinary field ends through the typed line feed that comes with the key.
    enter = static_cast<bool>(screenKeyboardOwner);
  } else if (RawInput::keyPressed(Key::Tab)) {
    next = FindNextInputText();
  }
  textBeforeCursor = mui::toUtf8(before);
  textAfterCursor = mui::toUtf8(after);
  if (enter) {
    // The keyboard reads the line's text, so this frame's characters go into it first.
    if (textVal != textBeforeCursor + textAfterCursor)
      SetText(textBeforeCursor + textAfterCursor, static_cast<int>(before.size()));
    if (MUI_ScreenKeyboard* owner = screenKeyboardOwner.get()) owner->OnInputEnter();
  }
  return next;
}

eng::Task MUI_InputText::ReadKbdInputTask(int initCursorPos) {
  const std::uint32_t session = ++editGeneration_;
  const auto editing = [this, session] { return selected && editGeneration_ == session; };
  stopRequested_ = false;

  if (MUI_InputText* other = currentInputOwner.get(); other && other != this) other->CloseKeyboard();
  const std::u32string oldText = mui::toUtf32(textVal);
  selected = true;
  currentInputOwner = this;
  CreateCursor();
  const int caret = clampIndex(initCursorPos, oldText.size());
  firstVisibleTextIndex = 0;
  SetText(textVal, static_cast<int>(oldText.size()));
  textBeforeCursor = mui::toUtf8(std::u32string_view(oldText).substr(0, static_cast<std::size_t>(caret)));
  textAfterCursor = mui::toUtf8(std::u32string_view(oldText).substr(static_cast<std::size_t>(caret)));

  if ((!screenKeyboardOwner || allowInputInScreenKeyboard) && TouchScreenKeyboardSupported()) {
    std::string placeholder;
    if (!touchScreenKbdPlaceholderText.empty())
      if (CloudSave_GameInterface* game = CloudSave_GameInterface::instance.get())
        placeholder = game->TranslateText(touchScreenKbdPlaceholderText);
    const std::shared_ptr<eng::SystemKeyboard> keyboard = eng::SystemKeyboard::open(
        textBeforeCursor, emailInput ? eng::KeyboardLayout::Email : eng::KeyboardLayout::Default, passwordInput,
        placeholder, hideTouchScreenKbdInput);
    touchKeyboard = keyboard;
    co_await eng::RealSeconds{0.3};
    if (!editing()) co_return;
    keyboard->setText(textBeforeCursor);

    if (!hideTouchScreenKbdInput) {
      while (editing() && keyboard->active()) co_await eng::NextFrame{};
      if (!editing()) co_return;
      if (keyboard->status() == eng::SystemKeyboard::Status::Done) {
        text(withoutControlChars(keyboard->text()));
        if (MUI_ScreenKeyboard* owner = screenKeyboardOwner.get()) owner->OnInputEnter();
      }
      CloseKeyboard();
      co_return;
    }
    const std::string old = mui::toUtf8(oldText);
    while (editing() && keyboard->active()) {
      const std::string before0 = textBeforeCursor;
      const std::string after0 = textAfterCursor;
      textBeforeCursor = withoutControlChars(keyboard->text());
      placeCaretFromClick();
      if (before0 != textBeforeCursor || after0 != textAfterCursor)
        SetText(textBeforeCursor + textAfterCursor, CharCount(textBeforeCursor));
      co_await eng::NextFrame{};
    }
    if (!editing()) co_return;
    if (keyboard->status() == eng::SystemKeyboard::Status::Canceled) SetText(old, CharCount(old));
    CloseKeyboard();
    co_return;
  }

  for (;;) {
    co_await eng::NextFrame{};
    if (!editing() || stopRequested_) break;
    const std::string before0 = textBeforeCursor;
    const std::string after0 = textAfterCursor;
    bool stop = false;
    if (MUI_InputText* next = inputStep(stop)) {
      // Tab: this frame ends here; a moment later this field stops and the next one starts.
      const eng::Ref<MUI_InputText> nextField = next;
      co_await eng::RealSeconds{0.1};
      if (!editing()) co_return;
      stopRequested_ = true;
      if (MUI_InputText* n = nextField.get()) n->SetKeyboardInputActive(true);
      break;
    }
    if (!editing()) co_return;  // Return on a keyboard's input line closed the keyboard
    placeCaretFromClick();
    if (before0 != textBeforeCursor || after0 != textAfterCursor)
      SetText(textBeforeCursor + textAfterCursor, CharCount(textBeforeCursor));
    if (stop) stopRequested_ = true;
  }
  if (editGeneration_ == session) CloseKeyboard();
}

void MUI_InputText::CloseKeyboard() {
  if (!selected) return;
  if (touchKeyboard) {
    touchKeyboard->close();
    touchKeyboard.reset();
  }
  selected = false;
  setClickCursorPos = -1;
  DestroyCursor();
  firstVisibleTextIndex = 0;
  SetText(textVal, CharCount(textVal));
  if (currentInputOwner.get() == this) currentInputOwner.reset();
}

// ---- MUI_InputText: life cycle -----------------------------------------------------------------

void MUI_InputText::awake() {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) {
    eng::log::error("{} - MUI_InputText: textMesh missing", name());
    return;
  }
  tmr = tm->getComponent<eng::Renderer>();
  // The field fits its text itself, by cutting it to the width; a shrinking area would fight it.
  if (auto* area = tm->getComponent<MUI_setup_TextArea>())
    area->setEnabled(false);
  else
    eng::log::error("MUI_setup_TextArea required for text size");
}

void MUI_InputText::onEnable() { showTime = now(); }

void MUI_InputText::start() {
  if (eng::TextMesh* tm = textMesh.get(); tm && tm->alignment() != eng::TextAlignment::Left)
    eng::log::error("textMesh - Alignment - supportowany tylko Left, inne nie mają sensu");
  UpdateText();
}

void MUI_InputText::Initialize() {
  if (initialized) return;
  initialized = true;
  if (eng::TextMesh* tm = textMesh.get()) {
    if (auto* area = tm->getComponent<MUI_setup_TextArea>())
      textMeshFieldWidth = area->W * mui::ancestorsScale(tm->transform()).x;
    else
      eng::log::error("MUI_setup_TextArea required for text size");
  }
  SetText(textVal, CharCount(textVal));
}

void MUI_InputText::update() {
  if (!initialized) {
    if (initializeDelay > 0) --initializeDelay;
    if (initializeDelay <= 0) Initialize();
  }
  // A press anywhere but on the field ends editing; a press on it reset the count through
  // "Down" earlier in this frame. A keyboard's input line lives among key presses and stays.
  if (selected && !screenKeyboardOwner && MUI_Input::lastUpdateClickDown &&
      updatesSinceClick >= kFramesBeforePressElsewhereCloses)
    CloseKeyboard();
  if (updatesSinceClick < kUpdatesCountLimit) ++updatesSinceClick;
  blinkCursor();
}

void MUI_InputText::onDisable() { CloseKeyboard(); }

void MUI_InputText::onDestroy() { CloseKeyboard(); }

ENG_REFLECT(MUI_InputText) {
  t.field("textMesh", &MUI_InputText::textMesh);
  t.field("emptyTextTip", &MUI_InputText::emptyTextTip);
  t.field("onlySoftwareKeyboard", &MUI_InputText::onlySoftwareKeyboard);
  t.field("emailInput", &MUI_InputText::emailInput);
  t.field("passwordInput", &MUI_InputText::passwordInput);
  t.field("hideTouchScreenKbdInput", &MUI_InputText::hideTouchScreenKbdInput);
  t.field("touchScreenKbdPlaceholderText", &MUI_InputText::touchScreenKbdPlaceholderText);
  t.message("Down", &MUI_InputText::Down);
  t.message("Click", &MUI_InputText::Click);
  t.message("ControllerClick", &MUI_InputText::ControllerClick);
  t.message("SetKeyboardInputActive", &MUI_InputText::SetKeyboardInputActive);
  t.message("UpdateText", &MUI_InputText::UpdateText);
}
