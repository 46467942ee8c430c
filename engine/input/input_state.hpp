// InputState: folds a frame's input events into the state RawInput answers from.
//
// One frame is beginFrame(), apply() for each event in order, endFrame(). The rules that make
// the state easy to use live here:
// - pressed/released flags and typed text last one frame; held is the state after the events;
// - a touch that begins and ends within one frame still shows as Began, and its end (with
//   anything else that finger did) is handed on to the next frame, so a quick tap is never lost;
// - finger ids are the lowest free small integers; an ended touch keeps its id for the frame it
//   is reported in;
// - losing focus lifts every held key and button and cancels every touch.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/input_source.hpp"
#include "engine/input/raw_input.hpp"

namespace eng {

class InputState {
 public:
  static constexpr int kMouseButtons = 5;

  // Starts a frame: clears the one-frame flags, drops last frame's ended touches, turns the
  // rest Stationary and replays the events handed on from last frame.
  void beginFrame();
  void apply(const InputEvent& e);
  // Settles touch phases (Moved when the finger moved this frame).
  void endFrame();

  [[nodiscard]] const std::vector<TouchPoint>& touches() const { return touches_; }
  [[nodiscard]] Vec2 mousePosition() const { return mouse_; }
  [[nodiscard]] Vec2 mouseDelta() const { return mouse_ - mouseAtFrameStart_; }
  [[nodiscard]] bool mouseHeld(int b) const { return validButton(b) && buttons_[b].held; }
  [[nodiscard]] bool mousePressed(int b) const { return validButton(b) && buttons_[b].pressed; }
  [[nodiscard]] bool mouseReleased(int b) const { return validButton(b) && buttons_[b].released; }
  [[nodiscard]] Vec2 scroll() const { return scroll_; }
  [[nodiscard]] bool keyHeld(Key k) const { return validKey(k) && keys_[index(k)].held; }
  [[nodiscard]] bool keyPressed(Key k) const { return validKey(k) && keys_[index(k)].pressed; }
  [[nodiscard]] bool keyReleased(Key k) const { return validKey(k) && keys_[index(k)].released; }
  [[nodiscard]] bool anyKeyHeld() const { return heldCount_ > 0; }
  [[nodiscard]] bool anyKeyPressed() const { return anyPressed_; }
  [[nodiscard]] const std::string& typedText() const { return text_; }
  [[nodiscard]] Vec3 acceleration() const { return acceleration_; }
  [[nodiscard]] const std::vector<ControllerInfo>& controllers() const { return controllers_; }
  [[nodiscard]] const std::vector<ControllerEvent>& controllerEvents() const { return controllerEvents_; }

 private:
  struct Flags {
    bool held = false, pressed = false, released = false;
  };
  struct Finger {
    std::int64_t device = 0, finger = 0;
    Vec2 frameStart{};  // position at the start of this frame
    bool moved = false;
  };
  static bool validButton(int b) { return b >= 0 && b < kMouseButtons; }
  static bool validKey(Key k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCodeLimit; }
  static std::size_t index(Key k) { return static_cast<std::size_t>(k); }
  int findTouch(std::int64_t device, std::int64_t finger) const;
  bool handedOn(std::int64_t device, std::int64_t finger) const;
  // The live touch a move, end or cancel event belongs to; -1 when it belongs to none or was
  // queued behind the finger's waiting events.
  int liveTouchFor(const InputEvent& e);
  int lowestFreeId() const;
  void press(Flags& f);
  void release(Flags& f);
  void keyDown(Key k);
  void keyUp(Key k);
  void loseFocus();

  std::vector<TouchPoint> touches_;
  std::vector<Finger> fingers_;  // parallel to touches_
  std::vector<InputEvent> handOn_, handingOn_;
  Vec2 mouse_{}, mouseAtFrameStart_{};
  std::array<Flags, kMouseButtons> buttons_{};
  std::array<Flags, kKeyCodeLimit> keys_{};
  int heldCount_ = 0;
  bool anyPressed_ = false;
  Vec2 scroll_{};
  std::string text_;
  Vec3 acceleration_{0, 0, -1};
  std::vector<ControllerInfo> controllers_;
  std::vector<ControllerEvent> controllerEvents_;
};

}  // namespace eng
