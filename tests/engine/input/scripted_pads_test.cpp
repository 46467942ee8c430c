// Virtual pads in input scripts: pad_add, pad_remove, pad_button and pad_axis reach the game as
// a real pad's controller events do, and bad pad lines are told like every other bad line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/input/gamepads.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/input/scripted_input.hpp"

using namespace eng;

namespace {

// Buttons are element numbers as they stand, while the two axis numbers count from 0 and become
// element numbers only once kAxisElementBase is added. Passing kLeftY alone would read element 1
// instead of the stick.
constexpr int kA = 0, kDpadDown = 12, kLeftTrigger = 4, kLeftY = 1;

// Looks the pad up again on each call, so no pointer is kept across frames. The result is null
// once the pad is removed, so a test must check it before dereferencing.
const GamepadState* pad(int n) { return Gamepads::find(static_cast<int>(ScriptedInputSource::padDevice(n))); }

TEST(ScriptedPads, AScriptedPadIsAttachedPressedPushedAndRemovedFrameByFrame) {
  TestEngine e;
  // The first number on each line is the frame it runs in, and several lines may share a frame.
  // Pad 3 gives no controller type, which is allowed.
  ASSERT_TRUE(input::scripted().loadScriptText(R"(# an Xbox One pad and a pad of unknown type
1 pad_add 0 2
1 pad_add 3
2 pad_button 0 A 1
2 pad_axis 0 LeftStickY -0.5   # down
3 pad_button 0 DpadDown 1
3 pad_axis 3 LeftTrigger 1
4 pad_button 0 A 0
5 pad_remove 0
)",
                                               "pads.txt"));
  e.step();  // frame 1
  ASSERT_EQ(Gamepads::pads().size(), 2u);
  ASSERT_TRUE(pad(0) && pad(3));
  EXPECT_EQ(pad(0)->name, "Scripted pad 0");
  EXPECT_EQ(RawInput::controllers().size(), 2u);
  EXPECT_NE(pad(0)->device, pad(3)->device);

  // Frame 2: A goes down on pad 0 only, and the stick value arrives with its sign unchanged.
  e.step();
  EXPECT_TRUE(Gamepads::elementPressed(*pad(0), kA));
  EXPECT_FLOAT_EQ(Gamepads::elementValue(*pad(0), kAxisElementBase + kLeftY), -0.5f);
  EXPECT_FALSE(Gamepads::elementPressed(*pad(3), kA)) << "each pad is its own device";

  // Frame 3: elementPressed holds just for the frame in which the button goes down, while
  // elementValue stays 1 until the release line in frame 4.
  e.step();
  EXPECT_FALSE(Gamepads::elementPressed(*pad(0), kA)) << "held, no longer pressed";
  EXPECT_EQ(Gamepads::elementValue(*pad(0), kA), 1.0f);
  EXPECT_TRUE(Gamepads::elementPressed(*pad(0), kDpadDown));
  EXPECT_FLOAT_EQ(Gamepads::elementValue(*pad(3), kAxisElementBase + kLeftTrigger), 1.0f);

  e.step();
  EXPECT_EQ(Gamepads::elementValue(*pad(0), kA), 0.0f);
  // Frame 5 removes pad 0 but leaves pad 3, hence one pad. A scheduled count of 0 shows that all
  // eight lines were used up.
  e.step();
  EXPECT_EQ(pad(0), nullptr);
  EXPECT_EQ(Gamepads::pads().size(), 1u);
  EXPECT_EQ(input::scripted().scheduledCount(), 0u);
}

// Polls a local source directly, so the raw events can be checked before any pad state is built
// from them. The control field changes meaning with the kind: controller type, button number or
// axis number.
TEST(ScriptedPads, TheControllerTypeTravelsWithTheAddedEvent) {
  TestEngine e;
  ScriptedInputSource source;
  ASSERT_TRUE(source.loadScriptText(
      "0 pad_add 1 2\n0 pad_add 2\n0 pad_button 1 DpadLeft 1\n0 pad_axis 1 RightStickX 0.25\n", "types.txt"));
  // Called after the script is loaded, and its event comes out last: four script lines plus this
  // one make five.
  source.padAdd(5, 13);
  std::vector<InputEvent> events;
  source.poll(events);
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[0].kind, InputEventKind::ControllerAdded);
  EXPECT_EQ(events[0].device, ScriptedInputSource::padDevice(1));
  EXPECT_EQ(events[0].control, 2) << "Xbox One";
  EXPECT_EQ(events[1].control, 0) << "left out: unknown";
  EXPECT_EQ(events[2].kind, InputEventKind::ControllerButton);
  EXPECT_EQ(events[2].control, 13);
  EXPECT_EQ(events[2].value, 1.0f);
  EXPECT_EQ(events[3].kind, InputEventKind::ControllerAxis);
  EXPECT_EQ(events[3].control, 2) << "axes are counted from 0";
  EXPECT_FLOAT_EQ(events[3].value, 0.25f);
  EXPECT_EQ(events[4].device, ScriptedInputSource::padDevice(5));
  EXPECT_EQ(events[4].control, 13);
  EXPECT_GT(ScriptedInputSource::padDevice(0), 1 << 20) << "far from the ids real pads get";
}

TEST(ScriptedPads, EachBadPadLineIsReportedAndNothingRuns) {
  struct Case {
    std::string line;
    std::string problem;
  };
  const std::vector<Case> cases = {
      {"4 pad_add", "pad_add needs <pad> [<controller type>]"},
      {"4 pad_add 16", "bad pad \"16\""},
      {"4 pad_add -1", "bad pad \"-1\""},
      {"4 pad_add 0 14", "bad controller type \"14\""},
      {"4 pad_add 0 xbox", "bad controller type \"xbox\""},
      {"4 pad_remove", "pad_remove needs <pad>"},
      {"4 pad_button 0 A", "pad_button needs <pad> <element> <0|1>"},
      {"4 pad_button 0 Jump 1", "bad button element \"Jump\""},
      {"4 pad_button 0 LeftStickX 1", "bad button element \"LeftStickX\""},
      {"4 pad_button 0 A 0.5", "a button is 0 or 1, not \"0.5\""},
      {"4 pad_button 0 A on", "bad number \"on\""},
      {"4 pad_axis 0 A 1", "bad axis element \"A\""},
      {"4 pad_axis 0 LeftStickX 1.5", "LeftStickX takes -1..1, not \"1.5\""},
      {"4 pad_axis 0 RightTrigger -0.2", "RightTrigger takes 0..1, not \"-0.2\""},
      {"4 pad_axis 0 LeftStickY nan", "bad number \"nan\""},
      {"4 pad_axis 99 LeftStickY 0", "bad pad \"99\""},
  };
  for (const Case& c : cases) {
    TestEngine e;
    std::vector<std::string> problems;
    EXPECT_FALSE(input::scripted().loadScriptText("1 pad_add 0\n" + c.line + "\n", "bad.txt", &problems)) << c.line;
    // Comparing the whole list also proves that one bad line gives exactly one message.
    EXPECT_EQ(problems, std::vector<std::string>{"bad.txt:2: " + c.problem}) << c.line;
    EXPECT_EQ(input::scripted().scheduledCount(), 0u) << "the good line is not scheduled either";
  }
}

}  // namespace
