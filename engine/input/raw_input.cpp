/*
 * Connects the input sources to the static queries game code calls. installInputServices() creates
 * a service, points gInput at it and hooks its poll() into the frame; poll() gathers events, folds
 * them into the InputState and then feeds the open on-screen keyboard. RawInput and SystemKeyboard
 * reach the service through gInput, and when it is null the queries answer from an idle state or
 * return defaults. Scripted events take the same path as the platform's.
 */
#include "engine/input/raw_input.hpp"

#include <fstream>
#include <sstream>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/scripted_input.hpp"
#include "engine/input/sdl_input.hpp"

namespace eng {
namespace {

// The input of one engine: its sources, the state built from them each frame, and the
// switches game code sets.
struct InputService {
  InputState state;
  std::unique_ptr<SdlInputSource> sdl;
  ScriptedInputSource scripted;
  std::vector<InputEvent> events;
  bool cursorVisible = true;
  bool cursorConfined = false;
  std::shared_ptr<SystemKeyboard> keyboard;
  bool keyboardShown = false;

  template <class Fn>
  void forEachSource(Fn&& fn) {
    if (sdl) fn(static_cast<InputSource&>(*sdl));
    fn(static_cast<InputSource&>(scripted));
  }

  bool anySource(bool (InputSource::*query)() const) {
    bool any = false;
    forEachSource([&](InputSource& s) { any = any || (s.*query)(); });
    return any;
  }

  void showKeyboard(bool shown) {
    // Repeated requests stop here: opening a second keyboard while one is up sends the platform
    // nothing.
    if (shown == keyboardShown) return;
    keyboardShown = shown;
    forEachSource([&](InputSource& s) {
      if (s.screenKeyboardSupported()) s.showScreenKeyboard(shown);
    });
  }

  void poll() {
    state.beginFrame();
    events.clear();
    forEachSource([&](InputSource& s) { s.poll(events); });
    for (const InputEvent& e : events) state.apply(e);
    state.endFrame();
    // The typed text is complete only after the events are applied, so the keyboard is fed last.
    // If that finishes it, the next line hides the platform's keyboard in the same frame.
    if (keyboard && keyboard->active()) keyboard->feed(state.typedText(), state.keyPressed(Key::Escape));
    if (keyboardShown && !(keyboard && keyboard->active())) showKeyboard(false);
  }
};

// Does not own the service; the poll hook's shared_ptr does. Null before installation and after
// shutdown.
InputService* gInput = nullptr;

const InputState& state() {
  // Answers when there is no service: no touches or keys, and an acceleration of (0, 0, -1).
  static const InputState idle;
  return gInput ? gInput->state : idle;
}

}  // namespace

// ---- SystemKeyboard ---------------------------------------------------------------------

bool SystemKeyboard::supported() { return gInput && gInput->anySource(&InputSource::screenKeyboardSupported); }

std::shared_ptr<SystemKeyboard> SystemKeyboard::open(std::string text, KeyboardLayout layout, bool secure,
                                                     std::string placeholder, bool hideInput) {
  auto k = std::make_shared<SystemKeyboard>();
  k->text_ = std::move(text);
  k->layout_ = layout;
  k->secure_ = secure;
  k->placeholder_ = std::move(placeholder);
  k->hideInput_ = hideInput;
  // Without a service the new keyboard keeps its initial Canceled status and does not become
  // current().
  if (!gInput) return k;
  // Sets the status directly rather than calling close(), which would hide the platform's keyboard
  // just before it is shown again.
  if (gInput->keyboard && gInput->keyboard->active()) gInput->keyboard->status_ = Status::Canceled;
  gInput->keyboard = k;
  if (supported()) {
    k->status_ = Status::Visible;
    gInput->showKeyboard(true);
  }
  return k;
}

std::shared_ptr<SystemKeyboard> SystemKeyboard::current() { return gInput ? gInput->keyboard : nullptr; }

void SystemKeyboard::close() {
  if (status_ == Status::Visible) status_ = Status::Canceled;
  // A keyboard that has been replaced must not hide its successor.
  if (gInput && gInput->keyboard.get() == this) gInput->showKeyboard(false);
}

void SystemKeyboard::feed(std::string_view typed, bool escapePressed) {
  if (status_ != Status::Visible) return;
  // Escape wins over everything typed in the same frame, which is dropped.
  if (escapePressed) {
    status_ = Status::Canceled;
    return;
  }
  for (char c : typed) {
    if (c == '\b') {
      // Remove one whole UTF-8 character: its continuation bytes, then its first byte.
      while (!text_.empty() && (static_cast<unsigned char>(text_.back()) & 0xC0) == 0x80) text_.pop_back();
      // For "aé" the loop removes the last byte of é and this removes its first, leaving "a". On
      // empty text nothing happens.
      if (!text_.empty()) text_.pop_back();
    } else if (c == '\n') {
      // Text after the Return in the same frame is ignored: "hi\nx" adds only "hi".
      status_ = Status::Done;
      return;
    } else {
      text_ += c;
    }
  }
}

// ---- RawInput ------------------------------------------------------------------------------

int RawInput::touchCount() { return static_cast<int>(state().touches().size()); }
// at() throws std::out_of_range for a bad index. The reference points into the live list, which
// the next poll changes, so it must not be kept beyond the frame.
const TouchPoint& RawInput::touch(int index) { return state().touches().at(static_cast<std::size_t>(index)); }
std::span<const TouchPoint> RawInput::touches() { return state().touches(); }

bool RawInput::mousePresent() { return gInput && gInput->anySource(&InputSource::mousePresent); }
Vec2 RawInput::mousePosition() { return state().mousePosition(); }
Vec2 RawInput::mouseDelta() { return state().mouseDelta(); }
bool RawInput::mouseHeld(int button) { return state().mouseHeld(button); }
bool RawInput::mousePressed(int button) { return state().mousePressed(button); }
bool RawInput::mouseReleased(int button) { return state().mouseReleased(button); }
Vec2 RawInput::mouseScroll() { return state().scroll(); }

bool RawInput::keyHeld(Key key) { return state().keyHeld(key); }
bool RawInput::keyPressed(Key key) { return state().keyPressed(key); }
bool RawInput::keyReleased(Key key) { return state().keyReleased(key); }
bool RawInput::anyKeyHeld() { return state().anyKeyHeld(); }
bool RawInput::anyKeyPressed() { return state().anyKeyPressed(); }
const std::string& RawInput::typedText() { return state().typedText(); }

Vec3 RawInput::acceleration() { return state().acceleration(); }
bool RawInput::accelerometerAvailable() { return gInput && gInput->anySource(&InputSource::accelerometerAvailable); }

void RawInput::setCursorVisible(bool visible) {
  if (!gInput) return;
  gInput->cursorVisible = visible;
  gInput->forEachSource([](InputSource& s) { s.applyCursor(gInput->cursorVisible, gInput->cursorConfined); });
}
bool RawInput::cursorVisible() { return !gInput || gInput->cursorVisible; }
void RawInput::setCursorConfined(bool confined) {
  if (!gInput) return;
  gInput->cursorConfined = confined;
  gInput->forEachSource([](InputSource& s) { s.applyCursor(gInput->cursorVisible, gInput->cursorConfined); });
}
bool RawInput::cursorConfined() { return gInput && gInput->cursorConfined; }

std::span<const ControllerInfo> RawInput::controllers() { return state().controllers(); }
std::span<const ControllerEvent> RawInput::controllerEvents() { return state().controllerEvents(); }

// ---- installation --------------------------------------------------------------------------

void installInputServices(Engine& engine) {
  auto service = std::make_shared<InputService>();
  if (!engine.config().headless) service->sdl = std::make_unique<SdlInputSource>();
  gInput = service.get();
  // The captured shared_ptr keeps the service alive as long as the hook exists; the shutdown
  // callback below holds only a raw pointer and needs the service still alive when it runs.
  engine.world().hooks().inputPoll.push_back([service] { service->poll(); });
  engine.onShutdown([raw = service.get()] {
    raw->sdl.reset();
    // A service installed later may be the current one by now, and then gInput must stay.
    if (gInput == raw) gInput = nullptr;
  });
}

namespace input {

ScriptedInputSource& scripted() {
  if (gInput) return gInput->scripted;
  // Without an engine nothing polls this; it only keeps callers from crashing.
  static ScriptedInputSource orphan;
  log::error("Scripted input used without an engine; the events go nowhere");
  return orphan;
}

bool loadScript(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log::error("Cannot read the input script \"{}\"", file.string());
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // Reaches the service's source only after installInputServices(); before that, scripted() hands
  // back the orphan, which is not polled.
  return scripted().loadScriptText(text.str(), file.string());
}

}  // namespace input
}  // namespace eng
