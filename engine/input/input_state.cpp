/*
 * Folds touch, mouse, keyboard, wheel and controller events into per-frame state. A frame runs
 * beginFrame(), then apply() for each event, then endFrame(); the one-frame flags and touch deltas
 * depend on that order. touches_ and fingers_ are parallel, so one index describes the same finger
 * in both and they must grow and shrink together. Touch events that cannot be shown in the current
 * frame wait in handingOn_, and the next beginFrame() sends them through apply() again.
 */
#include "engine/input/input_state.hpp"

#include <algorithm>

namespace eng {

void InputState::beginFrame() {
  // Ended and canceled touches have had their one reported frame and go now, which also frees
  // their ids. Walking backwards keeps the indices still to be visited valid while both lists are
  // erased at the same place.
  for (std::size_t i = touches_.size(); i-- > 0;) {
    const FingerPhase p = touches_[i].phase;
    if (p == FingerPhase::Ended || p == FingerPhase::Canceled) {
      touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
      fingers_.erase(fingers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (std::size_t i = 0; i < touches_.size(); ++i) {
    touches_[i].phase = FingerPhase::Stationary;
    touches_[i].deltaPosition = {};
    fingers_[i].frameStart = touches_[i].position;
    fingers_[i].moved = false;
  }
  for (Flags& f : buttons_) f.pressed = f.released = false;
  for (Flags& f : keys_) f.pressed = f.released = false;
  anyPressed_ = false;
  scroll_ = {};
  text_.clear();
  controllerEvents_.clear();
  mouseAtFrameStart_ = mouse_;

  // What a finger did after a same-frame touch-down happens now, in its original order.
  handOn_ = std::move(handingOn_);
  handingOn_.clear();
  // Replay can queue events again, so it reads handOn_ while apply() appends to the emptied
  // handingOn_; with a single list, handedOn() would hold every replayed event back. A tap inside
  // frame 1 shows Began there, its queued end makes it Ended in frame 2, and frame 3 drops it.
  for (const InputEvent& e : handOn_) apply(e);
  handOn_.clear();
}

int InputState::findTouch(std::int64_t device, std::int64_t finger) const {
  for (std::size_t i = 0; i < fingers_.size(); ++i)
    if (fingers_[i].device == device && fingers_[i].finger == finger) return static_cast<int>(i);
  return -1;
}

// True while an event of this finger is waiting. Later events of the same finger must then queue
// too, or they would overtake the earlier ones.
bool InputState::handedOn(std::int64_t device, std::int64_t finger) const {
  return std::any_of(handingOn_.begin(), handingOn_.end(),
                     [&](const InputEvent& e) { return e.device == device && e.finger == finger; });
}

// Ended touches still in the list count as using their id. With ids 0 and 2 listed the result is
// 1.
int InputState::lowestFreeId() const {
  for (int id = 0;; ++id) {
    const bool used =
        std::any_of(touches_.begin(), touches_.end(), [&](const TouchPoint& t) { return t.fingerId == id; });
    if (!used) return id;
  }
}

// Pressing and releasing within one frame leaves both pressed and released set with held false, so
// a quick click is still seen.
void InputState::press(Flags& f) {
  if (f.held) return;
  f.held = true;
  f.pressed = true;
}

void InputState::release(Flags& f) {
  if (!f.held) return;
  f.held = false;
  f.released = true;
}

void InputState::keyDown(Key k) {
  if (!validKey(k)) return;
  Flags& f = keys_[index(k)];
  // heldCount_ may change only when held does; counting a second down without an up would leave
  // anyKeyHeld() true after the key is lifted.
  if (f.held) return;
  press(f);
  ++heldCount_;
  anyPressed_ = true;
}

void InputState::keyUp(Key k) {
  if (!validKey(k)) return;
  Flags& f = keys_[index(k)];
  if (!f.held) return;
  release(f);
  --heldCount_;
}

void InputState::loseFocus() {
  for (Flags& f : buttons_) release(f);
  // Going through keyUp() keeps heldCount_ in step, and keys that are not held fall out there.
  // Code 0 is Key::None, which is not a valid key.
  for (int code = 1; code < kKeyCodeLimit; ++code) keyUp(static_cast<Key>(code));
  for (std::size_t i = 0; i < touches_.size(); ++i) {
    TouchPoint& t = touches_[i];
    if (t.phase == FingerPhase::Ended || t.phase == FingerPhase::Canceled) continue;
    // A touch that began this frame keeps showing Began, so its cancel is queued and takes effect
    // in the next beginFrame().
    if (t.phase == FingerPhase::Began) {
      InputEvent cancel;
      cancel.kind = InputEventKind::TouchCancel;
      cancel.device = fingers_[i].device;
      cancel.finger = fingers_[i].finger;
      handingOn_.push_back(cancel);
    } else {
      t.phase = FingerPhase::Canceled;
      t.deltaPosition = t.position - fingers_[i].frameStart;
    }
  }
}

int InputState::liveTouchFor(const InputEvent& e) {
  if (handedOn(e.device, e.finger)) {
    handingOn_.push_back(e);  // the finger's earlier events wait for the next frame: so does this
    return -1;
  }
  const int i = findTouch(e.device, e.finger);
  if (i < 0) return -1;
  const FingerPhase phase = touches_[static_cast<std::size_t>(i)].phase;
  return phase == FingerPhase::Ended || phase == FingerPhase::Canceled ? -1 : i;
}

void InputState::apply(const InputEvent& e) {
  switch (e.kind) {
    case InputEventKind::TouchBegin: {
      if (handedOn(e.device, e.finger)) {
        handingOn_.push_back(e);
        return;
      }
      const int i = findTouch(e.device, e.finger);
      if (i >= 0) {
        // The same finger key is still listed: either it ended this frame (the new touch waits
        // for the next frame) or the source repeated a touch-down (taken as a move).
        TouchPoint& t = touches_[static_cast<std::size_t>(i)];
        if (t.phase == FingerPhase::Ended || t.phase == FingerPhase::Canceled) {
          handingOn_.push_back(e);
        } else {
          t.position = e.position;
          fingers_[static_cast<std::size_t>(i)].moved = true;
        }
        return;
      }
      touches_.push_back(TouchPoint{lowestFreeId(), e.position, {}, FingerPhase::Began});
      fingers_.push_back(Finger{e.device, e.finger, e.position, false});
      return;
    }
    case InputEventKind::TouchMove: {
      const int i = liveTouchFor(e);
      if (i < 0) return;
      TouchPoint& t = touches_[static_cast<std::size_t>(i)];
      t.position = e.position;
      // A Began touch takes the new position too, but keeps its phase and a zero delta, since
      // endFrame() settles only Stationary ones.
      fingers_[static_cast<std::size_t>(i)].moved = true;
      return;
    }
    case InputEventKind::TouchEnd:
    case InputEventKind::TouchCancel: {
      const int i = liveTouchFor(e);
      if (i < 0) return;
      TouchPoint& t = touches_[static_cast<std::size_t>(i)];
      if (t.phase == FingerPhase::Began) {
        handingOn_.push_back(e);
        return;
      }
      const bool ended = e.kind == InputEventKind::TouchEnd;
      if (ended) t.position = e.position;
      t.phase = ended ? FingerPhase::Ended : FingerPhase::Canceled;
      t.deltaPosition = t.position - fingers_[static_cast<std::size_t>(i)].frameStart;
      return;
    }
    case InputEventKind::MouseMove: mouse_ = e.position; return;
    case InputEventKind::MouseDown:
      mouse_ = e.position;
      if (validButton(e.button)) press(buttons_[static_cast<std::size_t>(e.button)]);
      return;
    case InputEventKind::MouseUp:
      mouse_ = e.position;
      if (validButton(e.button)) release(buttons_[static_cast<std::size_t>(e.button)]);
      return;
    // Wheel events add up within a frame: events of 1 and 2 notches give about 0.3.
    case InputEventKind::Wheel: scroll_ += e.wheel * 0.1f; return;
    case InputEventKind::KeyDown:
      // Editing keys reach text fields through the typed text, repeats included, so a held
      // Backspace keeps deleting.
      if (e.key == Key::Backspace)
        text_ += '\b';
      else if (e.key == Key::Return || e.key == Key::KeypadEnter)
        text_ += '\n';
      // Repeats reach the text above but not the key flags, so holding a key does not set pressed
      // again.
      if (!e.repeat) keyDown(e.key);
      return;
    case InputEventKind::KeyUp: keyUp(e.key); return;
    case InputEventKind::Text: text_ += e.text; return;
    case InputEventKind::Acceleration: acceleration_ = e.acceleration; return;
    case InputEventKind::FocusLost: loseFocus(); return;
    case InputEventKind::ControllerAdded:
      // Removing an older entry first keeps one entry per device when the same id is added again.
      std::erase_if(controllers_, [&](const ControllerInfo& c) { return c.device == e.device; });
      controllers_.push_back(ControllerInfo{static_cast<int>(e.device), e.text});
      // An added controller carries its type, when its source knows one, in `control`.
      controllerEvents_.push_back(
          ControllerEvent{ControllerEvent::Kind::Added, static_cast<int>(e.device), e.control, 0});
      return;
    case InputEventKind::ControllerRemoved:
      std::erase_if(controllers_, [&](const ControllerInfo& c) { return c.device == e.device; });
      controllerEvents_.push_back(ControllerEvent{ControllerEvent::Kind::Removed, static_cast<int>(e.device), 0, 0});
      return;
    case InputEventKind::ControllerButton:
      controllerEvents_.push_back(
          ControllerEvent{ControllerEvent::Kind::Button, static_cast<int>(e.device), e.control, e.value});
      return;
    case InputEventKind::ControllerAxis:
      controllerEvents_.push_back(
          ControllerEvent{ControllerEvent::Kind::Axis, static_cast<int>(e.device), e.control, e.value});
      return;
  }
}

void InputState::endFrame() {
  for (std::size_t i = 0; i < touches_.size(); ++i) {
    TouchPoint& t = touches_[i];
    if (t.phase != FingerPhase::Stationary) continue;
    t.deltaPosition = t.position - fingers_[i].frameStart;
    // A finger that moved and came back to its starting point stays Stationary.
    if (fingers_[i].moved && t.deltaPosition != Vec2{}) t.phase = FingerPhase::Moved;
  }
}

}  // namespace eng
