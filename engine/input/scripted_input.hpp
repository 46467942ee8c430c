// Scripted input: input events queued by tests or read from a script file (--script FILE).
//
// Calls queue events for the next frame's input collection:
//   eng::input::scripted().touchBegin(0, {400, 300});
//   e.step();   // this frame sees the touch begin
// A script file schedules events by frame, one per line: "<frame> <command> <args>", with
// '#' starting a comment and blank lines ignored. The frame is the frame count the game sees
// while that frame runs (the first frame is 1); a frame that is already past runs at the next
// one. Commands:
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
// Positions are pixels with the origin at the bottom-left; wheel notches > 0 are away from the
// user; accelerations in g.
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
// same frame (or one meeting a picture asked for otherwise) is taken a frame later.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/input/input_source.hpp"

namespace eng {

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
  // Parses script text and schedules its events. `name` prefixes problem reports
  // ("name:line: what"). On any bad line nothing is scheduled, every problem is logged as an
  // error and added to `problems` (when given), and false is returned.
  [[nodiscard]] bool loadScriptText(std::string_view text, std::string_view name,
                                    std::vector<std::string>* problems = nullptr);
  // Events still scheduled for later frames.
  [[nodiscard]] std::size_t scheduledCount() const { return scheduled_.size(); }
  // The names of the screenshots still scheduled, in frame order.
  [[nodiscard]] std::vector<std::string> scheduledScreenshots() const;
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
  struct Scheduled {
    std::int64_t frame;
    InputEvent event;
    bool quit = false;
    std::string screenshot;  // a screenshot line's name; no event then
  };
  // Asks the renderer for the picture of a screenshot line; false when it must wait a frame.
  bool takeScreenshot(const std::string& name);
  InputEvent touchEvent(InputEventKind kind, int finger, Vec2 position);

  std::vector<InputEvent> pending_;
  std::vector<Scheduled> scheduled_;  // sorted by frame, stable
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
