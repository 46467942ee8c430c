/*
 * Feeds synthetic touch, mouse, keyboard, sensor and gamepad events to the engine from two
 * sources: direct calls, which queue an event in pending_, and text scripts, which loadScriptText
 * turns into a track of timed lines. Once a frame poll hands over the mouse releases that clicks
 * left behind, then runs the due lines of the tracks, then empties the queue. Both sources share
 * fingerAt_ and mouseAt_, so a line or call without a position acts at the last known place.
 * Waits, clicks and screenshots may stay undone and be tried again in a later frame. A failing
 * line sets failed_, asks the engine to quit and makes poll drop the loaded tracks.
 */
#include "engine/input/scripted_input.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <sstream>

#include "engine/app/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/input/gamepads.hpp"
#include "engine/math/mathf.hpp"
#include "engine/physics/collider.hpp"
#include "engine/platform/files.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/graphics.hpp"
#include "engine/render/render_backend.hpp"
#include "engine/scene/world.hpp"

namespace eng {
namespace {

// Scripted touches come from a device of their own so they never mix with real fingers.
constexpr std::int64_t kScriptDevice = -1;

// '\r' counts as a blank so that scripts with Windows line endings parse the same. The result is a
// view into the caller's text and lives no longer than that text.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Splits off the next blank-separated word; `s` keeps what follows it.
std::string_view nextWord(std::string_view& s) {
  // Blanks at both ends go, so once the last word is taken `s` is empty and the next call returns
  // an empty word, which callers use as the end of the list.
  s = trim(s);
  std::size_t n = 0;
  while (n < s.size() && s[n] != ' ' && s[n] != '\t') ++n;
  std::string_view w = s.substr(0, n);
  // The separating blank stays at the front of `s`. The text command relies on this: it removes
  // one blank itself and keeps the others as part of the text.
  s.remove_prefix(n);
  return w;
}

// A finite number: "inf" and "nan", which from_chars accepts, are bad numbers in a script.
bool parseFloat(std::string_view w, float& out) {
  if (w.empty()) return false;
  // from_chars takes no leading plus sign, so it is dropped here; a lone "+" leaves nothing to
  // parse and fails.
  if (w.front() == '+') w.remove_prefix(1);
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
  // The whole word must be used up, so "12px" is refused rather than read as 12. A number too
  // large for a float is refused through `ec`.
  return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
}

// A leading '-' is accepted but a leading '+' is not. Callers check the range themselves; a number
// beyond 64 bits fails here.
bool parseInt(std::string_view w, std::int64_t& out) {
  if (w.empty()) return false;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
  return ec == std::errc() && p == w.data() + w.size();
}

// Controller types as gamepads.hpp numbers them: 0 unknown up to 13 Joy-Con pair.
constexpr int kControllerTypeCount = 14;

// The standard-layout element id of a name ("A", "LeftStickY"), or -1.
int padElementId(std::string_view name) {
  // Buttons use the ids from 0 up to kPadButtonCount and axes a separate run from
  // kAxisElementBase. Callers tell the two apart by that range. The match is exact, including
  // upper and lower case.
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
  // Separators are tested before the character set, so a path gets a message about paths instead
  // of the general one about bad characters.
  if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
    return fmt::format("a screenshot name is a plain file name, not the path \"{}\"", name);
  // Dots are allowed one at a time, so "menu.v2" passes while "a..b" is refused here, before the
  // loop below would let it through.
  if (name.find("..") != std::string_view::npos)
    return fmt::format("a screenshot name may not hold \"..\": \"{}\"", name);
  for (const char c : name) {
    const bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
    if (!plain) return fmt::format("bad screenshot name \"{}\": use only letters, digits, '_', '-' and '.'", name);
  }
  // By now the name holds nothing but single-byte ASCII characters, so its size in characters
  // equals its size in bytes.
  if (name.size() > kMaxScreenshotName)
    return fmt::format("a screenshot name has at most {} characters, not {}", kMaxScreenshotName, name.size());
  return {};
}

// A steady clock keeps wait timeouts right when the system time is changed. The value makes sense
// only as a difference between two calls.
double nowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The sizes are compared first because std::equal reads as many characters from `b` as `a` has.
  // Folding covers A to Z; other bytes must match exactly.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The screen pixel a click on the object at `path` goes to: the centre of its collider (a box
// first, else any other; the object's own position without one) as the camera that draws its
// layer to the screen last, the one on top, sees it. Nothing, with `problem` set, when it
// cannot be clicked.
std::optional<Vec2> clickPoint(const std::string& path, std::string& problem) {
  // Without a current world there is nothing to search, which is reported in the same way as a
  // path that finds no object.
  SceneObject* o = World::hasCurrent() ? SceneObject::find(path) : nullptr;
  if (!o) {
    problem = fmt::format("Script click: no active object {}", path);
    return std::nullopt;
  }
  Vec3 centre = o->transform().position();
  const Collider* collider = nullptr;
  // The first enabled collider is taken, then replaced once if it is not a box and a box turns up
  // later. With a sphere, box A and box B in that order, the result is box A.
  for (const Collider* c : o->getComponents<Collider>())
    if (c->enabled() &&
        (!collider || (dynamic_cast<const BoxCollider*>(c) && !dynamic_cast<const BoxCollider*>(collider))))
      collider = c;
  if (collider) centre = collider->bounds().center;
  const Camera* camera = nullptr;
  // There is no early exit: a later match overwrites an earlier one, so the choice depends on the
  // order allCameras gives. Cameras that render into a texture are passed over because their
  // picture does not go straight to the screen.
  for (const Camera* c : Camera::allCameras())
    if (!c->targetTexture && c->cullingMask.contains(o->layer())) camera = c;
  if (!camera) {
    problem = fmt::format("Script click: no camera draws {}", path);
    return std::nullopt;
  }
  const Vec3 screen = camera->worldToScreenPoint(centre);
  // A negative depth means the point lies behind the camera, where x and y can still look like
  // valid pixels. The finite check catches projections that give no usable number.
  if (!std::isfinite(screen.x) || !std::isfinite(screen.y) || screen.z < 0) {
    problem = fmt::format("Script click: {} is not in front of its camera", path);
    return std::nullopt;
  }
  return Vec2{screen.x, screen.y};
}

InputEvent padEvent(InputEventKind kind, int pad) {
  InputEvent e;
  e.kind = kind;
  // The pad index becomes a device id through padDevice, and later events for the same index must
  // carry the same id to reach the same controller.
  e.device = ScriptedInputSource::padDevice(pad);
  return e;
}

}  // namespace

// Returns an empty string on success and the problem otherwise, in which case `out` is left as it
// was. "120" gives {120, false}, an absolute frame; "+3" gives {3, true}, three frames after the
// line before.
std::string parseScriptTiming(std::string_view word, ScriptTiming& out) {
  const bool relative = !word.empty() && word.front() == '+';
  std::string_view digits = relative ? word.substr(1) : word;
  std::int64_t frame = 0;
  // Digits only: from_chars would take a second sign ("+-3").
  const bool plain = !digits.empty() && digits.front() >= '0' && digits.front() <= '9';
  if (!plain || !parseInt(digits, frame) || frame < 0)
    return relative ? fmt::format("bad frame offset \"{}\" (+N counts frames after the line before)", word)
                    : fmt::format("expected a frame number, found \"{}\"", word);
  out = {frame, relative};
  return {};
}

InputEvent ScriptedInputSource::touchEvent(InputEventKind kind, int finger, Vec2 position) {
  InputEvent e;
  e.kind = kind;
  e.device = kScriptDevice;
  e.finger = finger;
  e.position = position;
  return e;
}

// The position is remembered at once, while the event waits in pending_ until the next poll. A
// later touchEnd or touchCancel without a position uses the remembered one.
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

// A cancel takes no position of its own and leaves the remembered one unchanged.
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

// Uses the position left by the last mouse move, button or script click, whichever came last.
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
  // The vertical notches go into the second component and the sideways ones into the first, the
  // reverse of the parameter order.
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
  // The flag is set as soon as the call is made, before the event is delivered, and nothing here
  // sets it back. An accel line in a script sets it when it runs.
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
  // `control` changes its meaning with the kind of event: the controller type here, the button id
  // in padButton, and the axis number counted from 0 in padAxis.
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
  // The value goes out as given. The range check for sticks and triggers belongs to the script
  // parser, so direct callers must keep to 0..1 or -1..1 themselves.
  e.value = value;
  pending_.push_back(std::move(e));
}

void ScriptedInputSource::push(InputEvent e) { pending_.push_back(std::move(e)); }

// Counting may start at `first` because the lines before it are done. Lines after it can be done
// too, since lines may run out of script order, so each one is still tested.
std::size_t ScriptedInputSource::scheduledCount() const {
  std::size_t n = 0;
  for (const Track& t : tracks_)
    for (std::size_t i = t.first; i < t.lines.size(); ++i) n += !t.lines[i].done;
  return n;
}

std::vector<std::string> ScriptedInputSource::scheduledScreenshots() const {
  struct Due {
    std::int64_t frame;
    std::string name;
  };
  std::vector<Due> due;
  for (const Track& t : tracks_)
    for (std::size_t i = t.first; i < t.lines.size(); ++i) {
      const Line& l = t.lines[i];
      // A relative line whose predecessor has not run has no frame yet. It gets the largest
      // possible one and so sorts behind the lines with a known frame.
      if (l.kind == LineKind::Screenshot && !l.done)
        due.push_back({l.dueKnown ? l.due : std::numeric_limits<std::int64_t>::max(), l.arg});
    }
  // The stable sort keeps script order among equal frames and among the lines with no known frame,
  // so the list follows the order in which the pictures are expected.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.frame < b.frame; });
  std::vector<std::string> out;
  out.reserve(due.size());
  for (Due& d : due) out.push_back(std::move(d.name));
  return out;
}

// Joins the name as it stands. Names in scripts went through screenshotNameProblem while parsing;
// other callers must pass a plain name themselves.
std::filesystem::path ScriptedInputSource::screenshotPath(std::string_view name) {
  return files::persistentDataPath() / "Screenshots" / (std::string(name) + ".png");
}

// Returns false only when another capture is still pending, which tells runLine to try again next
// frame. A skipped picture returns true, so a script with screenshots also runs to its end without
// a renderer.
bool ScriptedInputSource::takeScreenshot(const std::string& name) {
  if (!Graphics::hasBackend() || Graphics::backend().isNull()) {
    log::info("Script screenshot \"{}\" skipped: this run draws nothing", name);
    return true;
  }
  if (Graphics::screenshotPending()) return false;
  const std::filesystem::path path = screenshotPath(name);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  // A folder that cannot be made is a warning and not a script failure; the capture is still
  // requested.
  if (ec)
    log::warn("Script screenshot \"{}\": the folder {} cannot be made: {}", name, path.parent_path().string(),
              ec.message());
  // Asked for while the frame's input is collected, so this frame's render step writes it.
  Graphics::captureScreenshot(path.string());
  // The path is recorded when the capture is requested, so its presence in the list does not prove
  // that the file has been written.
  screenshotsTaken_.push_back(path);
  return true;
}

// What a wait log line has seen: set by the log's listener on whichever thread writes.
struct ScriptedInputSource::LogWatch {
  std::atomic<bool> seen{false};
  // Declared after `seen` so that it is destroyed first: the listener's callback holds a plain
  // pointer to this watch and writes to `seen`.
  std::unique_ptr<LogListener> listener;
};

// Only raises the flag and asks for the quit. The tracks are cleared later by poll, because this
// runs while runTrack still holds references into them.
void ScriptedInputSource::failScript(const std::string& error) {
  log::error("{}", error);
  failed_ = true;
  if (Engine* engine = Engine::current()) engine->requestQuit(kScriptFailedExitCode);
}

bool ScriptedInputSource::waitHolds(const Line& line) {
  // No wait can hold without a world, not even a log wait whose text has been seen; it goes on
  // waiting until it times out.
  if (!World::hasCurrent()) return false;
  switch (line.kind) {
    case LineKind::WaitActive: return SceneObject::find(line.arg) != nullptr;
    case LineKind::WaitScene: {
      const World& w = World::current();
      // The name alone is not enough: while another load is pending the current scene is about to
      // be replaced, and the lines that follow would act on the old one.
      return equalsIgnoringCase(w.sceneName(), line.arg) && !w.sceneLoadPending();
    }
    case LineKind::WaitLog: return line.logWatch && line.logWatch->seen.load();
    default: return true;
  }
}

// Marks the line done and starts the count for a relative line behind it. The count begins at the
// frame the line really finished: if a wait due at 100 is released at 120, a following "+5"
// becomes due at 125. An absolute line keeps its own frame.
void ScriptedInputSource::finish(Track& track, std::size_t index, std::int64_t frame) {
  Line& l = track.lines[index];
  l.done = true;
  // Dropping the watch also destroys its listener, so a finished log wait no longer looks at every
  // line written.
  l.logWatch.reset();
  if (index + 1 < track.lines.size()) {
    Line& next = track.lines[index + 1];
    if (next.timing.relative) {
      // The saturating sum keeps a huge offset from wrapping to a negative frame, which would make
      // the line due immediately.
      next.due = saturatingAdd(frame, next.timing.frame);
      next.dueKnown = true;
    }
  }
}

// A line ends in one of three ways: it falls through to finish; it records triedFrame and returns,
// to be tried again next frame; or it calls failScript and returns. A new kind of line must take
// one of these, or runTrack would pick it again without end.
void ScriptedInputSource::runLine(Track& track, std::size_t index, std::int64_t frame, std::vector<InputEvent>& out) {
  Line& l = track.lines[index];
  switch (l.kind) {
    case LineKind::Event: {
      InputEvent e = l.event;
      // Lines without a position act where the finger or the mouse is when they run.
      switch (e.kind) {
        case InputEventKind::TouchBegin:
        case InputEventKind::TouchMove:
        case InputEventKind::TouchEnd:
        case InputEventKind::TouchCancel:
          // The position is looked up when the line runs, not when it is parsed, because earlier
          // lines, clicks or direct calls may have moved the finger or the mouse since loading.
          if (l.fillPosition) e.position = fingerAt_[e.finger];
          fingerAt_[e.finger] = e.position;
          break;
        case InputEventKind::MouseMove:
        case InputEventKind::MouseDown:
        case InputEventKind::MouseUp:
          if (l.fillPosition) e.position = mouseAt_;
          mouseAt_ = e.position;
          break;
        case InputEventKind::Acceleration: accelerometer_ = true; break;
        default: break;
      }
      out.push_back(std::move(e));
      break;
    }
    case LineKind::Quit:
      if (Engine* engine = Engine::current()) engine->requestQuit();
      break;
    case LineKind::Screenshot:
      if (!takeScreenshot(l.arg)) {
        // Keeps runTrack from choosing this line again in the same frame. Later absolute lines may
        // still run meanwhile; a "+N" line right behind it has no frame until this one is done.
        l.triedFrame = frame;
        return;
      }
      break;
    case LineKind::Call:
      if (l.call) l.call();
      break;
    case LineKind::Click: {
      // One click at a time, and never a release and a new press in the same frame. With two
      // clicks due at frame 10, the first presses at 10 and releases at 11, and the second presses
      // at 12.
      if (!releases_.empty() || releaseFrame_ == frame) {
        l.triedFrame = frame;
        return;
      }
      std::string problem;
      const std::optional<Vec2> at = clickPoint(l.arg, problem);
      if (!at) {
        failScript(problem);
        return;
      }
      mouseAt_ = *at;
      // The move goes out before the press so that the pointer is already at the target when the
      // button goes down.
      InputEvent move;
      move.kind = InputEventKind::MouseMove;
      move.position = *at;
      out.push_back(move);
      InputEvent down = move;
      down.kind = InputEventKind::MouseDown;
      down.button = 0;
      out.push_back(down);
      // The release comes a frame later at the same pixel, even if the object moves or disappears
      // in between. It is kept outside the track, so it also survives a script failure.
      releases_.push_back({frame + 1, *at});
      break;
    }
    case LineKind::WaitActive:
    case LineKind::WaitScene:
    case LineKind::WaitLog: {
      // A negative start means the wait has not begun. The timeout counts from the first attempt,
      // not from loading, so time spent on earlier lines does not use it up.
      if (l.startedAt < 0) {
        l.startedAt = nowSeconds();
        if (l.kind == LineKind::WaitLog) {
          l.logWatch = std::make_shared<LogWatch>();
          // The listener is created now, so text logged before the wait began does not count. It
          // captures a raw pointer because the watch owns the listener; a shared pointer would
          // keep the two alive through each other.
          l.logWatch->listener =
              std::make_unique<LogListener>([watch = l.logWatch.get(), text = l.arg](LogLevel, std::string_view line) {
                if (line.find(text) != std::string_view::npos) watch->seen.store(true);
              });
        }
      }
      // The condition is tested before the timeout, so a wait that comes true in a late frame
      // still succeeds.
      if (waitHolds(l)) break;
      if (nowSeconds() - l.startedAt >= l.timeoutSeconds) {
        failScript(fmt::format("Script wait timed out: {}", l.written));
        return;
      }
      l.triedFrame = frame;
      return;
    }
  }
  finish(track, index, frame);
}

void ScriptedInputSource::runTrack(Track& track, std::int64_t frame, std::vector<InputEvent>& out) {
  // Runs lines until none is due. The loop ends because each pass marks a line done, marks it as
  // tried in this frame or sets failed_. Finishing a line can make a "+0" line due in the same
  // frame, which is why the search starts afresh each time.
  while (!failed_) {
    while (track.first < track.lines.size() && track.lines[track.first].done) ++track.first;
    // The due line of the earliest frame, the first in script order among equals; nothing
    // after a wait that has not been released may run.
    std::size_t best = track.lines.size();
    for (std::size_t i = track.first; i < track.lines.size(); ++i) {
      const Line& l = track.lines[i];
      if (l.done) continue;
      // The strict comparison keeps the earlier line among equals. With lines for frames 30 and 20
      // both overdue at frame 40, the one for 20 runs first even though it stands second.
      if (l.dueKnown && l.due <= frame && l.triedFrame != frame &&
          (best == track.lines.size() || l.due < track.lines[best].due))
        best = i;
      // The break follows the test above, so the wait itself can still be chosen. It holds back
      // what stands behind it even before it is due: after a wait at frame 100, a line for frame
      // 50 runs no sooner than the wait is over.
      if (l.kind == LineKind::WaitActive || l.kind == LineKind::WaitScene || l.kind == LineKind::WaitLog) break;
    }
    if (best == track.lines.size()) return;
    runLine(track, best, frame, out);
  }
}

void ScriptedInputSource::poll(std::vector<InputEvent>& out) {
  // Input is collected before the frame counter moves on, so this is the coming frame's number.
  const std::int64_t frame = World::hasCurrent() ? World::current().time().frameCount + 1 : 0;
  // A click's release goes out first, before anything of this frame can press again.
  for (auto it = releases_.begin(); it != releases_.end();) {
    // A release that is not due yet stays in the list; erase returns the next element, so the
    // iterator moves on in one branch only.
    if (it->frame > frame) {
      ++it;
      continue;
    }
    mouseAt_ = it->position;
    InputEvent up;
    up.kind = InputEventKind::MouseUp;
    up.button = 0;
    up.position = it->position;
    out.push_back(up);
    // Remembered so that a click line in this same frame holds off until the next one.
    releaseFrame_ = frame;
    it = releases_.erase(it);
  }
  for (std::size_t i = 0; i < tracks_.size() && !failed_; ++i) runTrack(tracks_[i], frame, out);
  if (failed_) {
    // A failed script runs nothing more; a click already pressed is still released.
    tracks_.clear();
    failed_ = false;
  }
  std::erase_if(tracks_, [](const Track& t) { return t.first >= t.lines.size(); });
  // Direct calls come after the script's events of the same frame and are delivered even when a
  // script has just failed.
  for (InputEvent& e : pending_) out.push_back(std::move(e));
  pending_.clear();
}

// Parses everything before scheduling anything: one bad line refuses the whole script, yet parsing
// goes on so that the problems of all the lines are reported together. A loaded script becomes a
// track of its own beside those already running.
bool ScriptedInputSource::loadScriptText(std::string_view text, std::string_view name,
                                         std::vector<std::string>* problems, std::vector<ScriptCall> calls) {
  std::vector<Line> parsed;
  std::vector<std::string> found;
  int lineNo = 0;
  std::size_t start = 0;
  // The comparison includes the end so that a last line without a newline is still read. Setting
  // `start` one past the size ends the loop; a final newline just gives an empty line, which is
  // skipped.
  while (start <= text.size()) {
    const std::size_t nl = text.find('\n', start);
    std::string_view line = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    start = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++lineNo;
    auto fail = [&](const std::string& what) { found.push_back(fmt::format("{}:{}: {}", name, lineNo, what)); };

    std::string_view rest = trim(line);
    if (rest.empty() || rest.front() == '#') continue;
    const std::string_view frameWord = nextWord(rest);
    ScriptTiming timing;
    if (std::string problem = parseScriptTiming(frameWord, timing); !problem.empty()) {
      fail(problem);
      continue;
    }
    const std::string_view command = nextWord(rest);
    Line p;
    p.timing = timing;
    p.lineNo = lineNo;
    // The line is kept as written, without the blanks around it, for the message of a wait that
    // times out.
    p.written = std::string(trim(line));
    InputEvent& e = p.event;

    if (command == "text") {
      // The text runs to the end of the line, '#' included; one blank separates it.
      std::string_view raw = rest;
      // Further blanks belong to the text: "10 text  hi" with two blanks types " hi". Blanks at
      // the end of the line were already trimmed with the words before.
      if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) raw.remove_prefix(1);
      if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
      std::string out;
      bool ok = true;
      for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
          out += raw[i];
          continue;
        }
        // A backslash at the very end has nothing to escape; the '\0' stands for that and leads to
        // the unknown escape message below.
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

    if (command == "wait") {
      const std::string_view kind = nextWord(rest);
      if (kind == "active")
        p.kind = LineKind::WaitActive;
      else if (kind == "scene")
        p.kind = LineKind::WaitScene;
      else if (kind == "log")
        p.kind = LineKind::WaitLog;
      else {
        fail(kind.empty() ? std::string("wait needs active, scene or log")
                          : fmt::format("unknown wait \"{}\" (active, scene or log)", kind));
        continue;
      }
      // A log line's text runs to the end of the line; the others may end with a comment.
      std::string_view arg = rest;
      // The comment is cut before the timeout is looked for, so "timeout=5 # slow" still has the
      // timeout as its last word.
      if (p.kind != LineKind::WaitLog)
        if (auto hash = arg.find('#'); hash != std::string_view::npos) arg = arg.substr(0, hash);
      arg = trim(arg);
      // Walks back to the start of the last word instead of splitting, because paths, scene names
      // and log texts may hold blanks. "Menu/Play Button timeout=5" gives the path "Menu/Play
      // Button" and 5 seconds.
      std::size_t lastStart = arg.size();
      while (lastStart > 0 && arg[lastStart - 1] != ' ' && arg[lastStart - 1] != '\t') --lastStart;
      if (const std::string_view last = arg.substr(lastStart); last.starts_with("timeout=")) {
        float seconds = 0;
        if (!parseFloat(last.substr(8), seconds) || seconds <= 0) {
          fail(fmt::format("bad timeout \"{}\" (timeout=<seconds above 0>)", last));
          continue;
        }
        // Without a timeout word the line keeps the default it was created with.
        p.timeoutSeconds = seconds;
        arg = trim(arg.substr(0, lastStart));
      }
      // Tested after the timeout is taken off, so a wait with nothing but a timeout is refused
      // too.
      if (arg.empty()) {
        fail(fmt::format("wait {} needs {}", kind,
                         p.kind == LineKind::WaitActive  ? "<path>"
                         : p.kind == LineKind::WaitScene ? "<scene name>"
                                                         : "<text>"));
        continue;
      }
      p.arg = std::string(arg);
      parsed.push_back(std::move(p));
      continue;
    }

    // Everything else may end with a comment.
    if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);

    if (command == "click") {
      // A path may hold blanks, as object names do.
      const std::string_view path = trim(rest);
      if (path.empty()) {
        fail("click needs <path>");
        continue;
      }
      p.kind = LineKind::Click;
      p.arg = std::string(path);
      parsed.push_back(std::move(p));
      continue;
    }
    std::vector<std::string_view> args;
    for (std::string_view w = nextWord(rest); !w.empty(); w = nextWord(rest)) args.push_back(w);

    std::vector<float> nums;
    // Reads the arguments from `from` to the end into `nums`, stopping at the first bad one. Like
    // the two helpers below it reports its own problem, so callers simply move on to the next
    // line.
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
      // The limit itself is excluded: a limit of 5 allows 0 to 4. The range is checked in 64 bits,
      // before the narrowing to int.
      if (!parseInt(w, v) || v < 0 || v >= limit) {
        fail(fmt::format("bad {} \"{}\"", what, w));
        return false;
      }
      out = static_cast<int>(v);
      return true;
    };

    int index = 0;
    if (command == "touch_begin" || command == "touch_move") {
      // The order matters here and in the branches below: the count is checked first, so args[0]
      // exists and `nums` has the expected size when they are used.
      if (!wantCount({3}, "<finger> <x> <y>") || !smallIndex(args[0], "finger", 1000, index) || !numbers(1)) continue;
      e = touchEvent(command == "touch_begin" ? InputEventKind::TouchBegin : InputEventKind::TouchMove, index,
                     {nums[0], nums[1]});
    } else if (command == "touch_end") {
      if (!wantCount({1, 3}, "<finger> [<x> <y>]") || !smallIndex(args[0], "finger", 1000, index) || !numbers(1))
        continue;
      e = touchEvent(InputEventKind::TouchEnd, index, nums.empty() ? Vec2{} : Vec2{nums[0], nums[1]});
      // Zero coordinates are a real position, so their absence is recorded in a flag and runLine
      // fills in the finger's place later.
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
      // The type is read only when given and otherwise stays 0, the unknown controller.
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
      // The element must exist and be of the kind the command names, so a stick passed to
      // pad_button is refused just like an unknown name.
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
      // Events count axes from 0, while the names resolve to ids from kAxisElementBase on. For a
      // button this difference has no meaning and is not used.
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
      // Checked while parsing, so a bad name refuses the script before any line has run instead of
      // failing halfway through.
      if (std::string problem = screenshotNameProblem(args[0]); !problem.empty()) {
        fail(problem);
        continue;
      }
      p.kind = LineKind::Screenshot;
      p.arg = std::string(args[0]);
    } else if (command == "quit") {
      if (!wantCount({0}, "no arguments")) continue;
      p.kind = LineKind::Quit;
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
    // Problems are appended, so a caller can gather those of several scripts in one list; null
    // means it does not want them.
    if (problems) problems->insert(problems->end(), found.begin(), found.end());
    return false;
  }

  // The game's own lines take their place by line number (before a line of the same number).
  Track track;
  track.lines.reserve(parsed.size() + calls.size());
  // The stable sort keeps calls for the same line in the order they were passed in.
  std::stable_sort(calls.begin(), calls.end(),
                   [](const ScriptCall& a, const ScriptCall& b) { return a.line < b.line; });
  std::size_t nextCall = 0;
  const auto takeCallsUpTo = [&](int lineNo) {
    for (; nextCall < calls.size() && calls[nextCall].line <= lineNo; ++nextCall) {
      Line l;
      l.kind = LineKind::Call;
      l.timing = calls[nextCall].timing;
      l.lineNo = calls[nextCall].line;
      l.call = std::move(calls[nextCall].run);
      track.lines.push_back(std::move(l));
    }
  };
  for (Line& l : parsed) {
    takeCallsUpTo(l.lineNo);
    track.lines.push_back(std::move(l));
  }
  // Calls numbered beyond the last parsed line, or all of them when the script has no lines, go to
  // the end.
  takeCallsUpTo(std::numeric_limits<int>::max());
  // A script of nothing but comments is valid and simply adds no track.
  if (track.lines.empty()) return true;
  // Numbered lines know their frame now; a "+N" line learns it when the line before it runs,
  // the first one counting from the frame the script is loaded in.
  const std::int64_t loadedIn = World::hasCurrent() ? World::current().time().frameCount : 0;
  for (Line& l : track.lines) {
    // For a relative line `due` holds just the offset for now; dueKnown stays false so that
    // runTrack does not take it for a frame number.
    l.dueKnown = !l.timing.relative;
    l.due = l.timing.frame;
  }
  // The first line has no predecessor whose finish could set its frame. Loaded in frame 100, a
  // leading "+5" is due at 105.
  if (Line& first = track.lines.front(); first.timing.relative) {
    first.due = saturatingAdd(loadedIn, first.timing.frame);
    first.dueKnown = true;
  }
  tracks_.push_back(std::move(track));
  return true;
}

}  // namespace eng
