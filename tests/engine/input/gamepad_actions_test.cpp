// The action layer: loading action maps, reading keys, mouse and pads as actions, and remaps.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/input/input_actions.hpp"
#include "engine/input/scripted_input.hpp"

using namespace eng;

namespace {

constexpr const char* kMap = R"({
  "actions": [ {"name": "Fly", "kind": "axis", "positive": "Right", "negative": "Left"},
               {"name": "Fire"}, {"name": "Throttle"} ],
  "maps": [
    {"name": "keys", "controller": "keyboard", "bindings": [
      {"action": "Fly", "element": "D"}, {"action": "Fly", "element": "A", "sign": -1},
      {"action": "Fire", "element": "Space"} ]},
    {"name": "pad", "controller": "joystick", "bindings": [
      {"action": "Fly", "element": "LeftStickX"}, {"action": "Fire", "element": "A"},
      {"action": "Throttle", "element": "RightTrigger"} ]},
    {"name": "off", "controller": "keyboard", "enabled": false, "bindings": [ {"action": "Fire", "element": "F"} ]}
  ] })";

void padEvent(InputEventKind kind, int control = 0, float value = 0) {
  InputEvent ev;
  ev.kind = kind;
  ev.device = 7;
  ev.control = control;
  ev.value = value;
  ev.text = "pad";
  input::scripted().push(ev);
}

}  // namespace

TEST(InputActions, BadActionMapsAreRefusedWithTheReasonAndChangeNothing) {
  TestEngine e;
  InputPlayer p(0);
  ASSERT_TRUE(p.loadActionMap(kMap));
  const std::pair<const char*, const char*> bad[] = {
      {"not json", "not a JSON object"},
      {R"({"actions":[{"name":"X","kind":"slider"}]})", "unknown kind"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"wheel"}]})", "unknown controller"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":[{"action":"Y","element":"A"}]}]})", "unknown action Y"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"joystick","bindings":[{"action":"X","element":"Space"}]}]})", "unknown element Space"},
  };
  for (const auto& [text, reason] : bad) {
    std::string error;
    EXPECT_FALSE(p.loadActionMap(text, &error)) << text;
    EXPECT_NE(error.find(reason), std::string::npos) << error;
  }
  EXPECT_EQ(p.actions().size(), 3u) << "the good map is still there";
}

TEST(InputActions, KeysAndPadsDriveActionsAndTellTheirSource) {
  TestEngine e;
  InputPlayer p(0);
  ASSERT_TRUE(p.loadActionMap(kMap));
  const int fly = p.actionIndex("Fly"), fire = p.actionIndex("Fire"), throttle = p.actionIndex("Throttle");

  input::scripted().keyDown(Key::A);
  e.step();
  EXPECT_FLOAT_EQ(p.axis(fly), -1);
  EXPECT_EQ(p.lastSource(fly), InputControllerType::Keyboard);

  padEvent(InputEventKind::ControllerAdded);
  padEvent(InputEventKind::ControllerAxis, 0, 0.4f);  // weaker than the key
  e.step();
  EXPECT_FLOAT_EQ(p.axis(fly), -1);
  input::scripted().keyUp(Key::A);
  e.step();
  EXPECT_FLOAT_EQ(p.axis(fly), 0.4f);
  EXPECT_EQ(p.lastSource(fly), InputControllerType::Joystick);

  // Pressed holds for one frame, held while down; a disabled map does nothing.
  padEvent(InputEventKind::ControllerButton, 0, 1);
  e.step();
  EXPECT_TRUE(p.pressed(fire));
  EXPECT_TRUE(p.held(fire));
  e.step();
  EXPECT_FALSE(p.pressed(fire));
  EXPECT_TRUE(p.held(fire));
  padEvent(InputEventKind::ControllerButton, 0, 0);
  input::scripted().keyDown(Key::F);
  e.step();
  EXPECT_FALSE(p.held(fire));

  // A trigger drives a button action past half way, pressing once as it crosses.
  padEvent(InputEventKind::ControllerAxis, 5, 0.3f);
  e.step();
  EXPECT_FALSE(p.held(throttle));
  padEvent(InputEventKind::ControllerAxis, 5, 0.8f);
  e.step();
  EXPECT_TRUE(p.pressed(throttle));
  e.step();
  EXPECT_FALSE(p.pressed(throttle));
  EXPECT_TRUE(p.held(throttle));

  // The keyboard switch off: its bindings are ignored.
  p.hasKeyboard = false;
  input::scripted().keyDown(Key::Space);
  e.step();
  EXPECT_FALSE(p.held(fire));

  padEvent(InputEventKind::ControllerRemoved);
  e.step();
  EXPECT_TRUE(p.joysticks().empty());
  EXPECT_FLOAT_EQ(p.axis(fly), 0);
}

TEST(InputActions, RemapsRoundTripAndStaleRemapsKeepTheDefaults) {
  TestEngine e;
  InputPlayer p(0);
  ASSERT_TRUE(p.loadActionMap(kMap));
  EXPECT_EQ(p.remapsText(), "{}");
  ASSERT_TRUE(p.rebind(0, 2, static_cast<int>(Key::K)));
  EXPECT_FALSE(p.rebind(0, 9, 0));
  EXPECT_FALSE(p.rebind(5, 0, 0));
  const std::string text = p.remapsText();

  InputPlayer q(0);
  ASSERT_TRUE(q.loadActionMap(kMap));
  ASSERT_TRUE(q.applyRemaps(text));
  EXPECT_EQ(q.maps()[0].bindings[2].elementName(), "K");
  EXPECT_EQ(q.maps()[1].bindings[1].elementName(), "A") << "maps without remaps keep their defaults";

  // Remaps naming an action the map no longer has leave that map alone.
  InputPlayer r(0);
  ASSERT_TRUE(r.loadActionMap(kMap));
  EXPECT_TRUE(r.applyRemaps(R"({"keys":{"bindings":[{"action":"Gone","element":"K"}]}})"));
  EXPECT_EQ(r.maps()[0].bindings.size(), 3u);
  EXPECT_FALSE(r.applyRemaps("garbage"));

  q.resetToDefaults();
  EXPECT_EQ(q.remapsText(), "{}");
}
