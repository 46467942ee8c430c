// The frame's input state as game code reads it: touches, mouse, keys, typed text, the
// accelerometer, controllers and the on-screen keyboard, driven through scripted input.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/input/scripted_input.hpp"

using namespace eng;

namespace {

// The cases that drive input build a TestEngine, queue events on the shared input::scripted()
// source and call step(), after which the RawInput queries describe that one frame. Events queued
// between two steps are applied together in order, except that the end of a touch begun in the
// same batch waits a frame. Presses, deltas and typed text clear with the next step, while held
// keys, positions and the last accelerometer reading carry over, so several tests step once more
// just to see what is left. The helper keeps the order of RawInput::touches(), which makes its
// comparisons check order as well as ids.
std::vector<int> fingerIds() {
  std::vector<int> ids;
  for (const TouchPoint& t : RawInput::touches()) ids.push_back(t.fingerId);
  return ids;
}

TEST(Touches, FingerIdsAreTheLowestFreeAndReusedAfterTheEnd) {
  TestEngine e;
  auto& in = input::scripted();
  // The source's own finger numbers, 10 and 11, come out as ids 0 and 1. Later calls on the source
  // must still use 10 and 11.
  in.touchBegin(10, {100, 100});
  in.touchBegin(11, {200, 200});
  e.step();
  EXPECT_EQ(fingerIds(), (std::vector<int>{0, 1}));

  in.touchEnd(10);
  e.step();
  // The ended touch stays listed for this one frame, so the count is still 2 and game code can see
  // the Ended phase.
  ASSERT_EQ(RawInput::touchCount(), 2);
  EXPECT_EQ(RawInput::touch(0).phase, FingerPhase::Ended);
  EXPECT_EQ(RawInput::touch(0).fingerId, 0);

  // A finger landing the frame after the end gets the freed id back.
  in.touchBegin(12, {300, 300});
  e.step();
  ASSERT_EQ(RawInput::touchCount(), 2);
  // The list is ordered by arrival, not by id: finger 1 has been down longer and moves to the
  // front, and the new touch follows with id 0. An index into the list is therefore not a finger
  // id.
  EXPECT_EQ(fingerIds(), (std::vector<int>{1, 0}));
  EXPECT_EQ(RawInput::touch(1).phase, FingerPhase::Began);
  EXPECT_EQ(RawInput::touch(1).position, (Vec2{300, 300}));
}

TEST(Touches, AnIdIsStillTakenInTheFrameItsTouchEnds) {
  TestEngine e;
  auto& in = input::scripted();
  in.touchBegin(0, {10, 10});
  e.step();
  in.touchEnd(0);
  // The end is queued first, so freeing the id on the end event itself would give 0 to both
  // touches. It becomes free only once the ended touch has left the list.
  in.touchBegin(1, {20, 20});
  e.step();
  // Both are listed this frame, so they cannot share an id.
  EXPECT_EQ(fingerIds(), (std::vector<int>{0, 1}));
  EXPECT_EQ(RawInput::touch(0).phase, FingerPhase::Ended);
  EXPECT_EQ(RawInput::touch(1).phase, FingerPhase::Began);
}

TEST(Touches, PhasesAndDeltasOverFrames) {
  TestEngine e;
  auto& in = input::scripted();
  struct Step {
    const char* what;
    std::function<void()> act;
    FingerPhase phase;
    Vec2 position, delta;
  };
  // The rows run in order with one finger on one engine, and each delta is measured from the
  // position the row before left. Moving or removing a row changes what the next one must expect.
  const std::vector<Step> steps = {
      {"down",
       [&] {
         in.touchBegin(3, {400, 300});
       },
       FingerPhase::Began,
       {400, 300},
       {0, 0}},
      {"held still", [] {}, FingerPhase::Stationary, {400, 300}, {0, 0}},
      {"dragged",
       [&] {
         // Two moves in one frame fold into one: the delta is 425-400 = 25 and 280-300 = -20, and
         // the stop at (410, 290) is never seen.
         in.touchMove(3, {410, 290});
         in.touchMove(3, {425, 280});
       },
       FingerPhase::Moved,
       {425, 280},
       {25, -20}},
      {"moved back to where it was",
       [&] {
         // The phase comes from comparing the frame's final position with the last frame's, not
         // from whether moves arrived: 425 to 430 and back is no movement.
         in.touchMove(3, {430, 280});
         in.touchMove(3, {425, 280});
       },
       FingerPhase::Stationary,
       {425, 280},
       {0, 0}},
      {"lifted elsewhere",
       [&] {
         // An end may bring its own position, which still counts as movement: 440-425 = 15 and
         // 270-280 = -10, reported with Ended rather than Moved.
         in.touchEnd(3, {440, 270});
       },
       FingerPhase::Ended,
       {440, 270},
       {15, -10}},
  };
  for (const Step& s : steps) {
    s.act();
    e.step();
    ASSERT_EQ(RawInput::touchCount(), 1) << s.what;
    const TouchPoint& t = RawInput::touch(0);
    EXPECT_EQ(t.phase, s.phase) << s.what;
    EXPECT_EQ(t.position, s.position) << s.what;
    EXPECT_EQ(t.deltaPosition, s.delta) << s.what;
  }
  e.step();
  EXPECT_EQ(RawInput::touchCount(), 0) << "an ended touch is gone the frame after";
}

TEST(Touches, ATapWithinOneFrameIsSeenBeganThenEnded) {
  TestEngine e;
  auto& in = input::scripted();
  in.touchBegin(0, {50, 60});
  in.touchMove(0, {55, 60});
  in.touchEnd(0, {58, 61});
  e.step();
  ASSERT_EQ(RawInput::touchCount(), 1);
  // A touch shows one phase per frame, so the end is held back. Otherwise code that waits for
  // Began would miss a quick tap.
  EXPECT_EQ(RawInput::touch(0).phase, FingerPhase::Began);
  e.step();
  ASSERT_EQ(RawInput::touchCount(), 1);
  EXPECT_EQ(RawInput::touch(0).phase, FingerPhase::Ended);
  EXPECT_EQ(RawInput::touch(0).position, (Vec2{58, 61}));
  // Only the end was held back. The move was already applied in the first frame, so the delta runs
  // from (55, 60); from the landing point it would be (8, 1).
  EXPECT_EQ(RawInput::touch(0).deltaPosition, (Vec2{3, 1}));
  e.step();
  EXPECT_EQ(RawInput::touchCount(), 0);
}

TEST(Focus, LosingItCancelsTouchesAndLiftsEverythingHeld) {
  TestEngine e;
  auto& in = input::scripted();
  in.touchBegin(0, {1, 1});
  in.keyDown(Key::W);
  in.mouseButton(0, true, {5, 5});
  e.step();
  in.lostFocus();
  e.step();
  ASSERT_EQ(RawInput::touchCount(), 1);
  // Canceled, not Ended, lets game code tell an abandoned touch from a finger lifted on purpose.
  // Keys and buttons have no such state and get an ordinary release edge instead.
  EXPECT_EQ(RawInput::touch(0).phase, FingerPhase::Canceled);
  EXPECT_FALSE(RawInput::keyHeld(Key::W));
  EXPECT_TRUE(RawInput::keyReleased(Key::W));
  EXPECT_FALSE(RawInput::anyKeyHeld());
  EXPECT_FALSE(RawInput::mouseHeld(0));
  EXPECT_TRUE(RawInput::mouseReleased(0));
  e.step();
  EXPECT_EQ(RawInput::touchCount(), 0);
}

TEST(Mouse, PressedAndReleasedLastOneFrame) {
  TestEngine e;
  auto& in = input::scripted();
  in.mouseButton(1, true, {400, 300});
  e.step();
  EXPECT_TRUE(RawInput::mousePressed(1));
  EXPECT_TRUE(RawInput::mouseHeld(1));
  EXPECT_FALSE(RawInput::mouseHeld(0)) << "only the right button is down";
  EXPECT_EQ(RawInput::mousePosition(), (Vec2{400, 300}));
  e.step();
  EXPECT_FALSE(RawInput::mousePressed(1));
  EXPECT_TRUE(RawInput::mouseHeld(1));
  in.mouseMove({420, 310});
  // The release has no position and so happens where the move before it left the mouse. The delta
  // is (420, 310) minus (400, 300).
  in.mouseButton(1, false);
  e.step();
  EXPECT_TRUE(RawInput::mouseReleased(1));
  EXPECT_FALSE(RawInput::mouseHeld(1));
  EXPECT_EQ(RawInput::mousePosition(), (Vec2{420, 310}));
  EXPECT_EQ(RawInput::mouseDelta(), (Vec2{20, 10}));
  e.step();
  EXPECT_FALSE(RawInput::mouseReleased(1));
  EXPECT_EQ(RawInput::mouseDelta(), (Vec2{0, 0}));
}

TEST(Mouse, AClickInsideOneFrameShowsBothEdges) {
  TestEngine e;
  auto& in = input::scripted();
  in.mouseButton(0, true);
  in.mouseButton(0, false);
  e.step();
  // Both edges come from the events themselves. The button is up before and after the frame, so
  // comparing held states would lose the click.
  EXPECT_TRUE(RawInput::mousePressed(0));
  EXPECT_TRUE(RawInput::mouseReleased(0));
  EXPECT_FALSE(RawInput::mouseHeld(0));
  // Button numbers outside the range, below or above, answer false instead of failing.
  EXPECT_FALSE(RawInput::mouseHeld(-1));
  EXPECT_FALSE(RawInput::mousePressed(7));
}

TEST(Mouse, WheelIsNotchesTimesATenthAwayFromTheUserPositive) {
  TestEngine e;
  auto& in = input::scripted();
  struct Case {
    std::vector<std::pair<float, float>> notches;  // (away, sideways) per wheel event
    Vec2 scroll;
  };
  // Expected scroll is (sideways, away), the reverse of the event's order. The rows share one
  // engine, so the empty last row also shows that the 0.2 of the row before does not linger.
  const std::vector<Case> cases = {
      {{{1, 0}}, {0, 0.1f}},         {{{-3, 0}}, {0, -0.3f}},
      {{{1, 0}, {1, 0}}, {0, 0.2f}},  // events of one frame add up
      {{{0, 2}}, {0.2f, 0}},         {{}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (auto [away, side] : c.notches) in.wheel(away, side);
    e.step();
    EXPECT_FLOAT_EQ(RawInput::mouseScroll().x, c.scroll.x);
    EXPECT_FLOAT_EQ(RawInput::mouseScroll().y, c.scroll.y);
  }
}

TEST(Keys, PressedOnceThenHeldThenReleased) {
  TestEngine e;
  auto& in = input::scripted();
  in.keyDown(Key::Space);
  e.step();
  EXPECT_TRUE(RawInput::keyPressed(Key::Space));
  EXPECT_TRUE(RawInput::keyHeld(Key::Space));
  EXPECT_TRUE(RawInput::anyKeyPressed());
  EXPECT_FALSE(RawInput::keyHeld(Key::Return));

  in.keyDown(Key::Space, true);  // the keyboard's auto-repeat
  e.step();
  EXPECT_FALSE(RawInput::keyPressed(Key::Space)) << "a repeat is not a new press";
  EXPECT_FALSE(RawInput::anyKeyPressed());
  EXPECT_TRUE(RawInput::keyHeld(Key::Space));
  EXPECT_TRUE(RawInput::anyKeyHeld());

  in.keyUp(Key::Space);
  e.step();
  EXPECT_TRUE(RawInput::keyReleased(Key::Space));
  EXPECT_FALSE(RawInput::keyHeld(Key::Space));
  EXPECT_FALSE(RawInput::anyKeyHeld());
  e.step();
  EXPECT_FALSE(RawInput::keyReleased(Key::Space));
}

TEST(TypedText, EditingKeysAreWovenInInEventOrder) {
  TestEngine e;
  auto& in = input::scripted();
  in.typeText("ab");
  in.keyDown(Key::Backspace);
  in.keyUp(Key::Backspace);
  in.typeText("\xC3\xA9");  // é
  in.keyDown(Key::Return);
  in.keyDown(Key::Return, true);
  in.keyDown(Key::KeypadEnter);
  in.keyDown(Key::Tab);  // no text of its own
  e.step();
  // Backspace is passed on as a character and does not erase the "b" here; that is left to the
  // reader of the text. The three newlines are Return, its auto-repeat and KeypadEnter, so a
  // repeat counts as typing although it is no new press.
  EXPECT_EQ(RawInput::typedText(), "ab\b\xC3\xA9\n\n\n");
  e.step();
  EXPECT_EQ(RawInput::typedText(), "") << "typed text lasts one frame";
}

TEST(KeyNames, EveryKeyReadsBackFromItsNameAndEscapeIs27) {
  int named = 0;
  for (int code = 1; code < kKeyCodeLimit; ++code) {
    const Key k = static_cast<Key>(code);
    const std::string_view n = keyName(k);
    // Codes without a name are gaps in the range. Skipping them would let the loop pass with no
    // names at all, which the total of 86 below prevents; a newly named key must be added to that
    // sum.
    if (n.empty()) continue;
    ++named;
    EXPECT_EQ(keyFromName(n), k) << n;
  }
  EXPECT_EQ(named, 26 + 10 + 10 + 12 + 7 + 4 + 5 + 6 + 6) << "letters, digits, keypad digits, F keys, keypad "
                                                             "operators, arrows, Home/End/PgUp/PgDn/Insert, "
                                                             "modifiers, Backspace/Tab/Return/Escape/Space/Delete";
  EXPECT_EQ(static_cast<int>(Key::Escape), 27);
  EXPECT_EQ(keyFromName("escape"), Key::Escape);
  EXPECT_EQ(keyFromName("q"), Key::Q);
  EXPECT_EQ(keyFromName("Q"), Key::Q);
  EXPECT_EQ(keyFromName("7"), Key::Digit7);
  EXPECT_EQ(keyFromName("f12"), Key::F12);
  // An unknown or empty name gives an empty result, not some default key.
  EXPECT_FALSE(keyFromName("F13"));
  EXPECT_FALSE(keyFromName(""));
}

TEST(Accelerometer, FlatFaceUpOnDesktopUntilADeviceReports) {
  TestEngine e;
  e.step();
  // The resting value is returned even without a sensor, so this flag is the only way to tell it
  // from a real reading.
  EXPECT_FALSE(RawInput::accelerometerAvailable());
  EXPECT_EQ(RawInput::acceleration(), (Vec3{0, 0, -1}));
  input::scripted().setAccelerometer({0.5f, -0.5f, -0.7f});
  e.step();
  EXPECT_TRUE(RawInput::accelerometerAvailable());
  EXPECT_EQ(RawInput::acceleration(), (Vec3{0.5f, -0.5f, -0.7f}));
  e.step();
  EXPECT_EQ(RawInput::acceleration(), (Vec3{0.5f, -0.5f, -0.7f})) << "the last reading stays";
}

TEST(Controllers, AttachedListAndThisFramesEvents) {
  TestEngine e;
  auto& in = input::scripted();
  InputEvent added;
  added.kind = InputEventKind::ControllerAdded;
  added.device = 4;
  added.text = "Pad";
  InputEvent button;
  button.kind = InputEventKind::ControllerButton;
  button.device = 4;
  button.control = static_cast<int>(ControllerButton::South);
  button.value = 1;
  in.push(added);
  in.push(button);
  e.step();
  ASSERT_EQ(RawInput::controllers().size(), 1u);
  EXPECT_EQ(RawInput::controllers()[0].name, "Pad");
  ASSERT_EQ(RawInput::controllerEvents().size(), 2u);
  // Attaching is an event too and takes index 0, which puts the button at 1. The events last one
  // frame, while the controller stays in the attached list until it is removed.
  EXPECT_EQ(RawInput::controllerEvents()[1].kind, ControllerEvent::Kind::Button);
  EXPECT_EQ(RawInput::controllerEvents()[1].control, static_cast<int>(ControllerButton::South));
  e.step();
  EXPECT_TRUE(RawInput::controllerEvents().empty());
  InputEvent removed;
  removed.kind = InputEventKind::ControllerRemoved;
  removed.device = 4;
  in.push(removed);
  e.step();
  EXPECT_TRUE(RawInput::controllers().empty());
}

TEST(ScreenKeyboard, DesktopOpensStraightIntoCanceled) {
  TestEngine e;
  EXPECT_FALSE(SystemKeyboard::supported());
  auto k = SystemKeyboard::open("Pilot", KeyboardLayout::Default, false, "Your name");
  // An unsupported keyboard still gives an object, already Canceled before any frame runs, so
  // callers can read its text and status in the usual way.
  ASSERT_TRUE(k);
  EXPECT_FALSE(k->active());
  EXPECT_EQ(k->status(), SystemKeyboard::Status::Canceled);
  EXPECT_EQ(k->text(), "Pilot");
  EXPECT_EQ(k->placeholder(), "Your name");
  input::scripted().typeText("x");
  e.step();
  EXPECT_EQ(k->text(), "Pilot") << "typing does not reach a keyboard that never opened";
}

TEST(ScreenKeyboard, WhereSupportedTypedTextEditsItUntilReturn) {
  TestEngine e;
  auto& in = input::scripted();
  // This has to come before open(), which settles the status at once: without it the keyboard
  // would start out Canceled, as in the test above.
  in.setScreenKeyboardSupported(true);
  auto k = SystemKeyboard::open("Ace");
  EXPECT_TRUE(k->active());
  EXPECT_TRUE(in.screenKeyboardShown());
  in.typeText("s\xC3\xA9");  // "sé": Backspace must remove both bytes of é
  in.keyDown(Key::Backspace);
  e.step();
  EXPECT_EQ(k->text(), "Aces");
  EXPECT_EQ(k->status(), SystemKeyboard::Status::Visible);
  in.typeText("!");
  in.keyDown(Key::Return);
  // Events are applied in order, so Return has closed the keyboard before this text comes. Return
  // itself adds no newline to the text.
  in.typeText("ignored");
  e.step();
  EXPECT_EQ(k->text(), "Aces!");
  EXPECT_EQ(k->status(), SystemKeyboard::Status::Done);
  EXPECT_FALSE(in.screenKeyboardShown());
}

TEST(ScreenKeyboard, EscapeOrAnotherOpenCancels) {
  TestEngine e;
  auto& in = input::scripted();
  in.setScreenKeyboardSupported(true);
  auto first = SystemKeyboard::open("one");
  auto second = SystemKeyboard::open("two");
  // One keyboard is open at a time, and the second open() cancels the first immediately, without
  // waiting for a step.
  EXPECT_EQ(first->status(), SystemKeyboard::Status::Canceled);
  EXPECT_EQ(SystemKeyboard::current(), second);
  in.keyDown(Key::Escape);
  e.step();
  EXPECT_EQ(second->status(), SystemKeyboard::Status::Canceled);
  EXPECT_FALSE(in.screenKeyboardShown());
}

}  // namespace
