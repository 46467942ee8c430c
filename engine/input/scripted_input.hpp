// Scripted input: input events queued by tests or read from a script file (--script FILE).
//
// Calls queue events for the next frame's input collection:
//   eng::input::scripted().touchBegin(0, {400, 300});
//   e.step();   // this frame sees the touch begin
// A script file schedules its lines by frame, one per line: "<frame> <command> <args>", with
// '#' starting a comment and blank lines ignored. The frame is either a number, the frame count
// the game sees while that frame runs (the first frame is 1; a frame that is already past runs
// at the next one), or "+N": N frames after the frame the line before it ran in ("+0" is that
// same frame; the first line of a script counts from the frame it was loaded in, 0 before the
// first frame). The lines that run in one frame run in the order of the frames they were due
// in, then in script order. Commands:
//   touch_begin <finger> <x> <y>     touch_move <finger> <x> <y>
//   touch_end <finger> [<x> <y>]     touch_cancel <finger>
//   mouse_move <x> <y>               mouse_down <button> [<x> <y>]    mouse_up <button> [<x> <y>]
//   wheel <notches> [<sideways notches>]
//   key_down <Key>                   key_up <Key>                       (names as in keys.hpp)
//   text <text to the end of the line; \n, \b, \t and \\ are escapes>
//   accel <x> <y> <z>                quit
//   screenshot <name>                (after that frame is drawn: <data folder>/Screenshots/<name>.png)
//   pad_add <pad> [<controller type>]                pad_remove <pad>
//   pad_button <pad> <element> <0|1>                  pad_axis <pad> <element> <value>
//   click <path>                     a tap on a scene object (below)
//   wait active <path>               wait scene <name>                  wait log <text>
// Positions are pixels with the origin at the bottom-left; wheel notches > 0 are away from the
// user; accelerations in g.
//
// Waits let a script follow the game instead of guessing frame numbers. A wait line starts
// waiting in its frame and holds every later line of the script (input, screenshots, the game's
// own lines, quit) until its condition holds; the condition is tested as each frame's input is
// collected, and the "+N" of the line after it counts from the frame it was released in:
//   wait active <path>   an object found by that path (as SceneObject::find takes it:
//                        "MUI_Camera/MENU/MainScreen/CloudButton") is active in the hierarchy
//   wait scene <name>    the current scene is <name> (ignoring case) and no switch is pending
//   wait log <text>      a log line containing <text> was written since the wait started; the
//                        text runs to the end of the line, '#' included
// Each gives up after 30 s of real time, or after "timeout=<seconds>" given as its last word
// ("+0 wait log background login ended timeout=20"): the error "Script wait timed out: <the
// line as written>" is logged, nothing more of the script runs and the engine is asked to quit
// with exit code 2 after that frame.
//
// click <path> taps the object found by that path: the mouse moves to the screen point of the
// centre of the object's collider (of the object itself when it has none), as the camera that
// draws the object's layer to the screen (the one drawn last) sees it, and presses the left
// button there; the release follows in the next frame, so buttons see a tap. A press waits a
// frame while an earlier click's release is pending or goes out in that frame, so two clicks
// never meet in one frame; the "+N" after a click counts from its press. An object missing or
// inactive when the line runs ends the script as a timed-out wait does, with the error
// "Script click: no active object <path>" (or "Script click: no camera draws <path>", "Script
// click: <path> is not in front of its camera").
//
// Pads are virtual game controllers named by a small number (0-15): their events go through the
// raw input's controller events like a real pad's, from a device id of their own (padDevice).
// Controller types are numbered as in gamepads.hpp (0 unknown when left out); elements are named
// as there ("A", "DpadDown", "LeftStickY"): buttons take 0 or 1, sticks -1..1 with y up, the
// triggers 0..1.
//
// A screenshot name is a plain file name of at most 200 letters, digits, '_', '-' and '.' (no
// path, no ".."); the folder is created when missing. Runs that draw nothing (headless) log that the picture is
// skipped. Only one picture can wait for a frame's drawing, so a second screenshot line of the
// same frame (or one meeting a picture asked for otherwise) is taken a frame later; a "+N" after
// it counts from that frame.
//
// The game may read lines of its own out of a script (the "dev" lines of a development run) and
// hand them back as ScriptCall: they run in their place among the other lines.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/input_source.hpp"

namespace eng {

// When a script line runs: in frame `frame`, or `frame` frames after the line before it ran.
struct ScriptTiming {
  std::int64_t frame = 0;  // >= 0
  bool relative = false;   // written "+N"
};

// Reads the first word of a script line ("120", "+5"). Empty on success, else the problem as
// the script readers report it ("expected a frame number, found \"x\"").
[[nodiscard]] std::string parseScriptTiming(std::string_view word, ScriptTiming& out);

// A line of a script that the game reads itself: `run` is called when the line runs, in its
// place among the script's other lines (see the top of this file).
struct ScriptCall {
  int line = 0;  // in the script, from 1
  ScriptTiming timing;
  std::function<void()> run;
};

class ScriptedInputSource final : public InputSource {
 public:
  // ---- queued for the next frame ----
  // `finger` is any small number naming the finger in the script; the input state gives the
  // touch its own finger id.
  void touchBegin(int finger, Vec2 position);
  void touchMove(int finger, Vec2 position);
  // Ends where the finger last was, or at `position`.
  void touchEnd(int finger);
  void touchEnd(int finger, Vec2 position);
  void touchCancel(int finger);
  void mouseMove(Vec2 position);
  // Presses or lifts a button where the mouse last was, or at `position`.
  void mouseButton(int button, bool down);
  void mouseButton(int button, bool down, Vec2 position);
  // Wheel notches: y > 0 away from the user; x > 0 to the right.
  void wheel(float notches, float sidewaysNotches = 0);
  void keyDown(Key key, bool repeat = false);
  void keyUp(Key key);
  // UTF-8 text as the keyboard would type it ('\b' and '\n' pass through as typed).
  void typeText(std::string text);
  // The device's acceleration in g from now on; the accelerometer reads as available after.
  void setAccelerometer(Vec3 g);
  void lostFocus();
  // Virtual pads (see the top of this file). A pad's controller type rides in the added
  // event's `control`; `button` and `axis` are the standard-layout numbers of gamepads.hpp (an
  // axis counted from 0, not from kAxisElementBase).
  void padAdd(int pad, int controllerType = 0);
  void padRemove(int pad);
  void padButton(int pad, int button, bool down);
  void padAxis(int pad, int axis, float value);
  // The device id a virtual pad's events carry: far above the instance ids real pads get.
  [[nodiscard]] static std::int64_t padDevice(int pad) { return kPadDeviceBase + pad; }
  static constexpr int kPadCount = 16;
  static constexpr std::int64_t kPadDeviceBase = 1 << 24;

  // Any event, for what the helpers above do not cover.
  void push(InputEvent e);

  void setMousePresent(bool present) { mousePresent_ = present; }
  // Lets tests stand in for a platform with an on-screen keyboard.
  void setScreenKeyboardSupported(bool supported) { screenKeyboard_ = supported; }
  [[nodiscard]] bool screenKeyboardShown() const { return screenKeyboardShown_; }

  // ---- scripts ----
  // Parses script text and schedules its lines; `calls` are the game's own lines of the same
  // script (left blank in `text`), merged in by line number. `name` prefixes problem reports
  // ("name:line: what"). On any bad line nothing is scheduled, every problem is logged as an
  // error and added to `problems` (when given), and false is returned. Each loaded script runs
  // on its own: a wait holds only the later lines of its script.
  [[nodiscard]] bool loadScriptText(std::string_view text, std::string_view name,
                                    std::vector<std::string>* problems = nullptr, std::vector<ScriptCall> calls = {});
  // Script lines that have not run yet (a click counts until its release went out).
  [[nodiscard]] std::size_t scheduledCount() const;
  // The names of the screenshots still scheduled, by frame as far as it is known (lines after
  // a wait or a "+N" whose frame is not known yet come last), then in script order.
  [[nodiscard]] std::vector<std::string> scheduledScreenshots() const;
  // How long a wait line waits without "timeout=" (real seconds).
  static constexpr double kDefaultWaitSeconds = 30;
  // The exit code a timed-out wait or a failed click asks the engine to quit with.
  static constexpr int kScriptFailedExitCode = 2;
  // The files of the screenshots handed to the renderer so far (headless runs hand none).
  [[nodiscard]] const std::vector<std::filesystem::path>& screenshotsTaken() const { return screenshotsTaken_; }
  // Where the screenshot line "<frame> screenshot <name>" writes its picture.
  [[nodiscard]] static std::filesystem::path screenshotPath(std::string_view name);

  // ---- InputSource ----
  void poll(std::vector<InputEvent>& out) override;
  [[nodiscard]] bool mousePresent() const override { return mousePresent_; }
  [[nodiscard]] bool accelerometerAvailable() const override { return accelerometer_; }
  [[nodiscard]] bool screenKeyboardSupported() const override { return screenKeyboard_; }
  void showScreenKeyboard(bool shown) override { screenKeyboardShown_ = shown; }

 private:
  enum class LineKind { Event, Quit, Screenshot, Call, Click, WaitActive, WaitScene, WaitLog };
  struct LogWatch;  // a wait log line's listener and what it has seen
  struct Line {
    LineKind kind = LineKind::Event;
    ScriptTiming timing;
    std::int64_t due = 0;  // the frame it is to run in, once known
    bool dueKnown = false;
    bool done = false;
    std::int64_t triedFrame = -1;  // tried in this frame and left for the next one
    InputEvent event;
    bool fillPosition = false;  // touch_end, touch_cancel, mouse_down and mouse_up without a position
    std::string arg;            // screenshot name, object path, scene name or log text
    std::function<void()> call;
    std::string written;  // the line as written, for reports
    int lineNo = 0;
    double timeoutSeconds = kDefaultWaitSeconds;
    double startedAt = -1;  // a wait's start, steady-clock seconds; < 0 before it started
    std::shared_ptr<LogWatch> logWatch;
  };
  // One loaded script: its lines in script order and the first one not run yet.
  struct Track {
    std::vector<Line> lines;
    std::size_t first = 0;
  };
  struct PendingRelease {
    std::int64_t frame;
    Vec2 position;
  };
  // Runs what of `track` is due in `frame`.
  void runTrack(Track& track, std::int64_t frame, std::vector<InputEvent>& out);
  // Runs one due line; it either finishes or is left for a later frame.
  void runLine(Track& track, std::size_t index, std::int64_t frame, std::vector<InputEvent>& out);
  // Marks a line as run in `frame`: a "+N" line after it is due N frames later.
  static void finish(Track& track, std::size_t index, std::int64_t frame);
  // True when a wait's condition holds now.
  [[nodiscard]] static bool waitHolds(const Line& line);
  // Ends the script run: logs `error` and asks the engine to quit with kScriptFailedExitCode.
  void failScript(const std::string& error);
  // Asks the renderer for the picture of a screenshot line; false when it must wait a frame.
  bool takeScreenshot(const std::string& name);
  InputEvent touchEvent(InputEventKind kind, int finger, Vec2 position);

  std::vector<InputEvent> pending_;
  std::deque<Track> tracks_;              // a deque: a call may load a script while the tracks run
  std::vector<PendingRelease> releases_;  // clicks whose button goes up in a later frame
  std::int64_t releaseFrame_ = -1;        // the last frame a click's release went out in
  bool failed_ = false;                   // set by failScript while the tracks run
  std::vector<std::filesystem::path> screenshotsTaken_;
  std::unordered_map<int, Vec2> fingerAt_;
  Vec2 mouseAt_{};
  bool mousePresent_ = true;
  bool accelerometer_ = false;
  bool screenKeyboard_ = false;
  bool screenKeyboardShown_ = false;
};

namespace input {

// The scripted source of the current engine's input service (every engine has one).
[[nodiscard]] ScriptedInputSource& scripted();

// Reads a script file into the current engine's scripted source (see the top of this file).
// False, with every bad line logged as "file:line: problem", when the file cannot be read or
// has bad lines; nothing is scheduled then.
[[nodiscard]] bool loadScript(const std::filesystem::path& file);

}  // namespace input
}  // namespace eng
