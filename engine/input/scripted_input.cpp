#include "engine/input/scripted_input.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/gamepads.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {

// Scripted touches come from a device of their own so they never mix with real fingers.
constexpr std::int64_t kScriptDevice = -1;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next blank-separated word; `s` keeps what follows it.
std::string_view nextWord(std::string_view& s) {
  s = trim(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
  std::string_view w = s.substr(0, n);
  s.remove_prefix(n);
  return w;
}

// A finite number: "inf" and "nan", which from_chars accepts, are bad numbers in a script.
bool parseFloat(std::string_view w, float& out) {
  if (w.empty()) return false;
  if (w.front() == '+') w.remove_prefix(1);
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
  return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
}

bool parseInt(std::string_view w, std::int64_t& out) {
  if (w.empty()) return false;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
  return ec == std::errc() && p == w.data() + w.size();
}

// Controller types as gamepads.hpp numbers them: 0 unknown up to 13 Joy-Con pair.
constexpr int kControllerTypeCount = 14;

// The standard-layout element id of a name ("A", "LeftStickY"), or -1.
int padElementId(std::string_view name) {
  for (int id = 0; id < kPadButtonCount; ++id)
    if (Gamepads::elementName(id) == name) return id;
  for (int id = kAxisElementBase; id < kAxisElementBase + kPadAxisCount; ++id)
    if (Gamepads::elementName(id) == name) return id;
  return -1;
}

// Triggers rest at 0 and only pull one way; sticks go both ways.
bool isTrigger(int axis) { return axis >= 4; }

// Leaves room for ".png" and the writer's temporary suffix within the usual 255-byte name limit.
constexpr std::size_t kMaxScreenshotName = 200;

// Why `name` cannot name a screenshot file, or empty when it can. Only a plain name keeps the
// picture inside the screenshot folder whatever the script says.
std::string screenshotNameProblem(std::string_view name) {
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return fmt::format("a screenshot name is a plain file name, not the path \"{}\"", name);
  if (name.find("..") != std::string_view::npos)
    return fmt::format("a screenshot name may not hold \"..\": \"{}\"", name);
  for (const char c : name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!plain) return fmt::format("bad screenshot name \"{}\": use only letters, digits, '_', '-' and '.'", name);
  }
  if (name.size() > kMaxScreenshotName)
    return fmt::format("a screenshot name has at most {} characters, not {}", kMaxScreenshotName, name.size());
  return {};
}

InputEvent padEvent(InputEventKind kind, int pad) {
  InputEvent e;
  e.kind = kind;
  e.device = ScriptedInputSource::padDevice(pad);
  return e;
}

}  // namespace

InputEvent ScriptedInputSource::touchEvent(InputEventKind kind, int finger, Vec2 position) {
  InputEvent e;
  e.kind = kind;
  e.device = kScriptDevice;
  e.finger = finger;
  e.position = position;
  return e;
}

void ScriptedInputSource::touchBegin(int finger, Vec2 position) {
  fingerAt_[finger] = position;
  pending_.push_back(touchEvent(InputEventKind::TouchBegin, finger, position));
}

void ScriptedInputSource::touchMove(int finger, Vec2 position) {
  fingerAt_[finger] = position;
  pending_.push_back(touchEvent(InputEventKind::TouchMove, finger, position));
}

void ScriptedInputSource::touchEnd(int finger) { touchEnd(finger, fingerAt_[finger]); }

void ScriptedInputSource::touchEnd(int finger, Vec2 position) {
  fingerAt_[finger] = position;
  pending_.push_back(touchEvent(InputEventKind::TouchEnd, finger, position));
}

void ScriptedInputSource::touchCancel(int finger) {
  pending_.push_back(touchEvent(InputEventKind::TouchCancel, finger, fingerAt_[finger]));
}

void ScriptedInputSource::mouseMove(Vec2 position) {
  mouseAt_ = position;
  InputEvent e;
  e.kind = InputEventKind::MouseMove;
  e.position = position;
  pending_.push_back(e);
}

void ScriptedInputSource::mouseButton(int button, bool down) { mouseButton(button, down, mouseAt_); }

void ScriptedInputSource::mouseButton(int button, bool down, Vec2 position) {
  mouseAt_ = position;
  InputEvent e;
  e.kind = down ? InputEventKind::MouseDown : InputEventKind::MouseUp;
  e.button = button;
  e.position = position;
  pending_.push_back(e);
}

void ScriptedInputSource::wheel(float notches, float sidewaysNotches) {
  InputEvent e;
  e.kind = InputEventKind::Wheel;
  e.wheel = {sidewaysNotches, notches};
  pending_.push_back(e);
}

void ScriptedInputSource::keyDown(Key key, bool repeat) {
  InputEvent e;
  e.kind = InputEventKind::KeyDown;
  e.key = key;
  e.repeat = repeat;
  pending_.push_back(e);
}

void ScriptedInputSource::keyUp(Key key) {
  InputEvent e;
  e.kind = InputEventKind::KeyUp;
  e.key = key;
  pending_.push_back(e);
}

void ScriptedInputSource::typeText(std::string text) {
  InputEvent e;
  e.kind = InputEventKind::Text;
  e.text = std::move(text);
  pending_.push_back(std::move(e));
}

void ScriptedInputSource::setAccelerometer(Vec3 g) {
  accelerometer_ = true;
  InputEvent e;
  e.kind = InputEventKind::Acceleration;
  e.acceleration = g;
  pending_.push_back(e);
}

void ScriptedInputSource::lostFocus() {
  InputEvent e;
  e.kind = InputEventKind::FocusLost;
  pending_.push_back(e);
}

void ScriptedInputSource::padAdd(int pad, int controllerType) {
  InputEvent e = padEvent(InputEventKind::ControllerAdded, pad);
  e.text = fmt::format("Scripted pad {}", pad);
  e.control = controllerType;
  pending_.push_back(std::move(e));
}

void ScriptedInputSource::padRemove(int pad) { pending_.push_back(padEvent(InputEventKind::ControllerRemoved, pad)); }

void ScriptedInputSource::padButton(int pad, int button, bool down) {
  InputEvent e = padEvent(InputEventKind::ControllerButton, pad);
  e.control = button;
  e.value = down ? 1.0f : 0.0f;
  pending_.push_back(std::move(e));
}

void ScriptedInputSource::padAxis(int pad, int axis, float value) {
  InputEvent e = padEvent(InputEventKind::ControllerAxis, pad);
  e.control = axis;
  e.value = value;
  pending_.push_back(std::move(e));
}

void ScriptedInputSource::push(InputEvent e) { pending_.push_back(std::move(e)); }

std::vector<std::string> ScriptedInputSource::scheduledScreenshots() const {
  std::vector<std::string> out;
  for (const Scheduled& s : scheduled_)
    if (!s.screenshot.empty()) out.push_back(s.screenshot);
  return out;
}

std::filesystem::path ScriptedInputSource::screenshotPath(std::string_view name) {
  return files::persistentDataPath() / "Screenshots" / (std::string(name) + ".png");
}

bool ScriptedInputSource::takeScreenshot(const std::string& name) {
  if (!Graphics::hasBackend() || Graphics::backend().isNull()) {
    log::info("Script screenshot \"{}\" skipped: this run draws nothing", name);
    return true;
  }
  if (Graphics::screenshotPending()) return false;
  const std::filesystem::path path = screenshotPath(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  if (ec)
    log::warn("Script screenshot \"{}\": the folder {} cannot be made: {}", name, path.parent_path().string(),
              ec.message());
  // Asked for while the frame's input is collected, so this frame's render step writes it.
  Graphics::captureScreenshot(path.string());
  screenshotsTaken_.push_back(path);
  return true;
}

void ScriptedInputSource::poll(std::vector<InputEvent>& out) {
  // Input is collected before the frame counter moves on, so this is the coming frame's number.
  const std::int64_t frame = World::hasCurrent() ? World::current().time().frameCount + 1 : 0;
  std::size_t due = 0;
  while (due < scheduled_.size() && scheduled_[due].frame <= frame) ++due;
  std::vector<Scheduled> waiting;  // screenshots that meet a picture already asked for this frame
  for (std::size_t i = 0; i < due; ++i) {
    Scheduled& s = scheduled_[i];
    if (s.quit) {
      if (Engine* engine = Engine::current()) engine->requestQuit();
      continue;
    }
    if (!s.screenshot.empty()) {
      if (!takeScreenshot(s.screenshot)) waiting.push_back(std::move(s));
      continue;
    }
    if (s.event.kind == InputEventKind::Acceleration) accelerometer_ = true;
    out.push_back(std::move(s.event));
  }
  scheduled_.erase(scheduled_.begin(), scheduled_.begin() + static_cast<std::ptrdiff_t>(due));
  // They stay first in line and, being due already, are asked for again at the next frame.
  scheduled_.insert(scheduled_.begin(), std::make_move_iterator(waiting.begin()),
                    std::make_move_iterator(waiting.end()));
  for (InputEvent& e : pending_) out.push_back(std::move(e));
  pending_.clear();
}

bool ScriptedInputSource::loadScriptText(std::string_view text, std::string_view name,
                                         std::vector<std::string>* problems) {
  struct Parsed {
    Scheduled s;
    bool fillPosition = false;  // touch_end, mouse_down and mouse_up without a position
  };
  std::vector<Parsed> parsed;
  std::vector<std::string> found;
  int lineNo = 0;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    auto fail = [&](const std::string& what) { found.push_back(fmt::format("{}:{}: {}", name, lineNo, what)); };

    std::string_view rest = trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    const std::string_view frameWord = nextWord(rest);
    std::int64_t frame = 0;
    if (!parseInt(frameWord, frame) || frame < 0) {
      fail(fmt::format("expected a frame number, found \"{}\"", frameWord));
      continue;
    }
    const std::string_view command = nextWord(rest);
    Parsed p;
    p.s.frame = frame;
    InputEvent& e = p.s.event;

    if (command == "text") {
      // The text runs to the end of the line, '#' included; one blank separates it.
      std::string_view raw = rest;
      if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      std::string out;
      bool ok = true;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
          out += raw[i];
          continue;
        }
        const char c = i + 1 < raw.size() ? raw[i + 1] : '\0';
        ++i;
        if (c == 'n')
          out += '\n';
        else if (c == 'b')
          out += '\b';
        else if (c == 't')
          out += '\t';
        else if (c == '\\')
          out += '\\';
        else {
          fail(fmt::format("unknown escape \"\\{}\" in text", c == '\0' ? std::string() : std::string(1, c)));
          ok = false;
          break;
        }
      }
      if (!ok) continue;
      e.kind = InputEventKind::Text;
      e.text = std::move(out);
      parsed.push_back(std::move(p));
      continue;
    }

    // Everything else may end with a comment.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    std::vector<std::string_view> args;
    for (std::string_view w = nextWord(rest); !w.empty(); w = nextWord(rest)) args.push_back(w);

    std::vector<float> nums;
    auto numbers = [&](std::size_t from) {
      nums.clear();
      for (std::size_t i = from; i < args.size(); ++i) {
        float v = 0;
        if (!parseFloat(args[i], v)) {
          fail(fmt::format("bad number \"{}\"", args[i]));
          return false;
        }
        nums.push_back(v);
      }
      return true;
    };
    auto wantCount = [&](std::initializer_list<std::size_t> counts, std::string_view usage) {
      if (std::find(counts.begin(), counts.end(), args.size()) != counts.end()) return true;
      fail(fmt::format("{} needs {}", command, usage));
      return false;
    };
    auto smallIndex = [&](std::string_view w, std::string_view what, int limit, int& out) {
      std::int64_t v = 0;
      if (!parseInt(w, v) || v < 0 || v >= limit) {
        fail(fmt::format("bad {} \"{}\"", what, w));
        return false;
      }
      out = static_cast<int>(v);
      return true;
    };

    int index = 0;
    if (command == "touch_begin" || command == "touch_move") {
      if (!wantCount({3}, "<finger> <x> <y>") || !smallIndex(args[0], "finger", 1000, index) || !numbers(1)) continue;
      e = touchEvent(command == "touch_begin" ? InputEventKind::TouchBegin : InputEventKind::TouchMove, index,
                     {nums[0], nums[1]});
    } else if (command == "touch_end") {
      if (!wantCount({1, 3}, "<finger> [<x> <y>]") || !smallIndex(args[0], "finger", 1000, index) || !numbers(1))
        continue;
      e = touchEvent(InputEventKind::TouchEnd, index, nums.empty() ? Vec2{} : Vec2{nums[0], nums[1]});
      p.fillPosition = nums.empty();
    } else if (command == "touch_cancel") {
      if (!wantCount({1}, "<finger>") || !smallIndex(args[0], "finger", 1000, index)) continue;
      e = touchEvent(InputEventKind::TouchCancel, index, {});
      p.fillPosition = true;
    } else if (command == "mouse_move") {
      if (!wantCount({2}, "<x> <y>") || !numbers(0)) continue;
      e.kind = InputEventKind::MouseMove;
      e.position = {nums[0], nums[1]};
    } else if (command == "mouse_down" || command == "mouse_up") {
      if (!wantCount({1, 3}, "<button> [<x> <y>]") || !smallIndex(args[0], "button", 5, index) || !numbers(1)) continue;
      e.kind = command == "mouse_down" ? InputEventKind::MouseDown : InputEventKind::MouseUp;
      e.button = index;
      if (nums.empty())
        p.fillPosition = true;
      else
        e.position = {nums[0], nums[1]};
    } else if (command == "wheel") {
      if (!wantCount({1, 2}, "<notches> [<sideways notches>]") || !numbers(0)) continue;
      e.kind = InputEventKind::Wheel;
      e.wheel = {nums.size() > 1 ? nums[1] : 0.0f, nums[0]};
    } else if (command == "key_down" || command == "key_up") {
      if (!wantCount({1}, "<key>")) continue;
      const auto key = keyFromName(args[0]);
      if (!key) {
        fail(fmt::format("unknown key \"{}\"", args[0]));
        continue;
      }
      e.kind = command == "key_down" ? InputEventKind::KeyDown : InputEventKind::KeyUp;
      e.key = *key;
    } else if (command == "accel") {
      if (!wantCount({3}, "<x> <y> <z>") || !numbers(0)) continue;
      e.kind = InputEventKind::Acceleration;
      e.acceleration = {nums[0], nums[1], nums[2]};
    } else if (command == "pad_add") {
      int type = 0;
      if (!wantCount({1, 2}, "<pad> [<controller type>]") || !smallIndex(args[0], "pad", kPadCount, index) ||
          (args.size() > 1 && !smallIndex(args[1], "controller type", kControllerTypeCount, type)))
        continue;
      e = padEvent(InputEventKind::ControllerAdded, index);
      e.text = fmt::format("Scripted pad {}", index);
      e.control = type;
    } else if (command == "pad_remove") {
      if (!wantCount({1}, "<pad>") || !smallIndex(args[0], "pad", kPadCount, index)) continue;
      e = padEvent(InputEventKind::ControllerRemoved, index);
    } else if (command == "pad_button" || command == "pad_axis") {
      const bool button = command == "pad_button";
      if (!wantCount({3}, button ? "<pad> <element> <0|1>" : "<pad> <element> <value>") ||
          !smallIndex(args[0], "pad", kPadCount, index))
        continue;
      const int element = padElementId(args[1]);
      const bool isButton = element >= 0 && element < kPadButtonCount;
      if (element < 0 || isButton != button) {
        fail(fmt::format("bad {} element \"{}\"", button ? "button" : "axis", args[1]));
        continue;
      }
      if (!numbers(2)) continue;
      const float v = nums[0];
      if (button && v != 0 && v != 1) {
        fail(fmt::format("a button is 0 or 1, not \"{}\"", args[2]));
        continue;
      }
      const int axis = element - kAxisElementBase;
      if (!button && (v > 1 || v < (isTrigger(axis) ? 0.0f : -1.0f))) {
        fail(fmt::format("{} takes {}, not \"{}\"", args[1], isTrigger(axis) ? "0..1" : "-1..1", args[2]));
        continue;
      }
      e = padEvent(button ? InputEventKind::ControllerButton : InputEventKind::ControllerAxis, index);
      e.control = button ? element : axis;
      e.value = v;
    } else if (command == "screenshot") {
      if (!wantCount({1}, "<name>")) continue;
      if (std::string problem = screenshotNameProblem(args[0]); !problem.empty()) {
        fail(problem);
        continue;
      }
      p.s.screenshot = std::string(args[0]);
    } else if (command == "quit") {
      if (!wantCount({0}, "no arguments")) continue;
      p.s.quit = true;
    } else if (command.empty()) {
      fail("a command must follow the frame number");
      continue;
    } else {
      fail(fmt::format("unknown command \"{}\"", command));
      continue;
    }
    parsed.push_back(std::move(p));
  }

  if (!found.empty()) {
    for (const std::string& f : found) log::error("{}", f);
    if (problems) problems->insert(problems->end(), found.begin(), found.end());
    return false;
  }

  // Commands without a position act where the finger or the mouse was last, in frame order.
  std::stable_sort(parsed.begin(), parsed.end(),
                   [](const Parsed& a, const Parsed& b) { return a.s.frame < b.s.frame; });
  std::unordered_map<std::int64_t, Vec2> fingerAt;
  Vec2 mouseAt = mouseAt_;
  for (Parsed& p : parsed) {
    InputEvent& e = p.s.event;
    if (p.s.quit || !p.s.screenshot.empty()) continue;
    switch (e.kind) {
      case InputEventKind::TouchBegin:
      case InputEventKind::TouchMove:
      case InputEventKind::TouchEnd:
      case InputEventKind::TouchCancel:
        if (p.fillPosition) e.position = fingerAt[e.finger];
        fingerAt[e.finger] = e.position;
        break;
      case InputEventKind::MouseMove:
      case InputEventKind::MouseDown:
      case InputEventKind::MouseUp:
        if (p.fillPosition) e.position = mouseAt;
        mouseAt = e.position;
        break;
      default: break;
    }
  }
  // Merge with what is already scheduled, keeping frame order and, within a frame, file order.
  for (Parsed& p : parsed) scheduled_.push_back(std::move(p.s));
  std::stable_sort(scheduled_.begin(), scheduled_.end(),
                   [](const Scheduled& a, const Scheduled& b) { return a.frame < b.frame; });
  return true;
}

}  // namespace eng
