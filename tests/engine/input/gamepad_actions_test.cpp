// The action layer: loading action maps, reading keys, mouse and pads as actions, and remaps.
#include <gtest/gtest.h>

#include "engine/app/test_engine.hpp"
#include "engine/input/input_actions.hpp"
#include "engine/input/scripted_input.hpp"

using namespace eng;

namespace {

// Loads action maps into an InputPlayer, feeds it scripted key and pad events and checks which
// actions they drive. Events are pushed first and take effect at the next engine step, after which
// the player is asked for axis, pressed and held. Remaps travel as text from one player to another
// and are laid over the loaded map. Tests address maps and bindings by their place in this text,
// so map 0 is "keys", map 1 is "pad", and binding 2 of "keys" is Fire on Space. Reordering the
// entries breaks those tests.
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

// The events share device number 7, so they all concern the same pad. As the bindings in kMap
// show, axis 0 is LeftStickX, axis 5 is RightTrigger and button 0 is A. A button event uses value
// 1 for down and 0 for up.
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
  // A good map must be in place first, or there would be nothing to show that a refused one
  // changes nothing.
  ASSERT_TRUE(p.loadActionMap(kMap));
  const std::pair<const char*, const char*> bad[] = {
      {"not json", "not a JSON object"},
      {R"({"actions":[{"name":"X","kind":"slider"}]})", "unknown kind"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"wheel"}]})", "unknown controller"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":[{"action":"Y","element":"A"}]}]})",
       "unknown action Y"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"joystick","bindings":[{"action":"X","element":"Space"}]}]})",
       "unknown element Space"},
  };
  // The reason is searched for as a part of the message, so its wording may grow around it. Space
  // is refused in the last case because element names are looked up for the map's own controller,
  // and a joystick has no such element.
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

  // A is bound to Fly with sign -1, so the held key reads as -1.
  input::scripted().keyDown(Key::A);
  e.step();
  EXPECT_FLOAT_EQ(p.axis(fly), -1);
  EXPECT_EQ(p.lastSource(fly), InputControllerType::Keyboard);

  padEvent(InputEventKind::ControllerAdded);
  padEvent(InputEventKind::ControllerAxis, 0, 0.4f);  // weaker than the key
  e.step();
  // The stronger input wins and the two are not added up: a sum would give -0.6 here.
  EXPECT_FLOAT_EQ(p.axis(fly), -1);
  // With the key up, the stick's 0.4 takes over without a new pad event, since an axis keeps its
  // last value.
  input::scripted().keyUp(Key::A);
  e.step();
  EXPECT_FLOAT_EQ(p.axis(fly), 0.4f);
  EXPECT_EQ(p.lastSource(fly), InputControllerType::Joystick);

  // Pressed holds for one frame, held while down; a disabled map does nothing.
  padEvent(InputEventKind::ControllerButton, 0, 1);
  e.step();
  EXPECT_TRUE(p.pressed(fire));
  EXPECT_TRUE(p.held(fire));
  // Nothing new is pushed for this step, so pressed must drop by itself while held stays.
  e.step();
  EXPECT_FALSE(p.pressed(fire));
  EXPECT_TRUE(p.held(fire));
  padEvent(InputEventKind::ControllerButton, 0, 0);
  // F is bound to Fire in the disabled map. The pad's button goes up in the same step, so F is the
  // one input that could still hold Fire.
  input::scripted().keyDown(Key::F);
  e.step();
  EXPECT_FALSE(p.held(fire));

  // A trigger drives a button action past half way, pressing once as it crosses.
  padEvent(InputEventKind::ControllerAxis, 5, 0.3f);
  e.step();
  EXPECT_FALSE(p.held(throttle));
  padEvent(InputEventKind::ControllerAxis, 5, 0.8f);
  e.step();
  // The value went from 0.3 to 0.8 between two steps, and this is the one frame that counts as the
  // press.
  EXPECT_TRUE(p.pressed(throttle));
  e.step();
  EXPECT_FALSE(p.pressed(throttle));
  EXPECT_TRUE(p.held(throttle));

  // The keyboard switch off: its bindings are ignored.
  p.hasKeyboard = false;
  // Space is bound to Fire in an enabled map and the pad's button is up, so the switch alone
  // decides the result.
  input::scripted().keyDown(Key::Space);
  e.step();
  EXPECT_FALSE(p.held(fire));

  // The stick was never centred and still stood at 0.4, so Fly reads 0 only if the pad's values go
  // with it.
  padEvent(InputEventKind::ControllerRemoved);
  e.step();
  EXPECT_TRUE(p.joysticks().empty());
  EXPECT_FLOAT_EQ(p.axis(fly), 0);
}

TEST(InputActions, RemapsRoundTripAndStaleRemapsKeepTheDefaults) {
  TestEngine e;
  InputPlayer p(0);
  ASSERT_TRUE(p.loadActionMap(kMap));
  // An empty object means that no map differs from its defaults.
  EXPECT_EQ(p.remapsText(), "{}");
  // The arguments are the map, the binding within it and the new element, so this moves Fire from
  // Space to K.
  ASSERT_TRUE(p.rebind(0, 2, static_cast<int>(Key::K)));
  // Binding 9 is past the three in the map, and map 5 in the next call is past the three maps.
  // Both are refused, so the text taken afterwards holds just the first change.
  EXPECT_FALSE(p.rebind(0, 9, 0));
  EXPECT_FALSE(p.rebind(5, 0, 0));
  const std::string text = p.remapsText();

  InputPlayer q(0);
  ASSERT_TRUE(q.loadActionMap(kMap));
  ASSERT_TRUE(q.applyRemaps(text));
  // q never saw the rebind itself, so K can have come from the text alone.
  EXPECT_EQ(q.maps()[0].bindings[2].elementName(), "K");
  EXPECT_EQ(q.maps()[1].bindings[1].elementName(), "A") << "maps without remaps keep their defaults";

  // Remaps naming an action the map no longer has leave that map alone.
  InputPlayer r(0);
  ASSERT_TRUE(r.loadActionMap(kMap));
  // True means that the text was a readable object, not that its remaps were used. Text that is no
  // JSON at all gives false.
  EXPECT_TRUE(r.applyRemaps(R"({"keys":{"bindings":[{"action":"Gone","element":"K"}]}})"));
  EXPECT_EQ(r.maps()[0].bindings.size(), 3u);
  EXPECT_FALSE(r.applyRemaps("garbage"));

  q.resetToDefaults();
  EXPECT_EQ(q.remapsText(), "{}");
}

namespace {

// A player with kMap whose Space key is held this frame (and K not), so a test can tell which
// bindings the keyboard map holds.
struct KeysHeld {
  // All the work happens while the object is built: press the keys, run a frame, read Fire and
  // Fly, then release the keys and run another frame. The second frame matters because one player
  // is probed several times, and each probe must start with its keys up. Building one therefore
  // moves the engine on by two frames.
  explicit KeysHeld(TestEngine& e, InputPlayer& p, std::initializer_list<Key> keys) {
    for (Key k : keys) input::scripted().keyDown(k);
    e.step();
    fire = p.held(p.actionIndex("Fire"));
    fly = p.axis(p.actionIndex("Fly"));
    for (Key k : keys) input::scripted().keyUp(k);
    e.step();
  }
  bool fire = false;
  float fly = 0;
};

}  // namespace

TEST(InputActions, WrongTypesInAnActionMapRefuseItWithTheReasonAndKeepTheLoadedMap) {
  TestEngine e;
  InputPlayer p(0);
  ASSERT_TRUE(p.loadActionMap(kMap));
  // Each of these would throw from a plain JSON read; numbers beyond a double are not JSON.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"actions":5})", "\"actions\" is not a list"},
      {R"({"actions":[7]})", "action 0 is not an object"},
      {R"({"actions":[{"name":5}]})", "action 0: \"name\" is not a text"},
      {R"({"actions":[{"name":"X","kind":1}]})", "action X: \"kind\" is not a text"},
      {R"({"actions":[{"name":"X","display":["a"]}]})", "action X: \"display\" is not a text"},
      {R"({"actions":[{"name":"X","negative":null}]})", "action X: \"negative\" is not a text"},
      {R"({"actions":[{"name":"X"}],"maps":{"m":1}})", "\"maps\" is not a list"},
      {R"({"actions":[{"name":"X"}],"maps":["m"]})", "map 0 is not an object"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":3}]})", "map m: \"controller\" is not a text"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","enabled":"yes"}]})",
       "map m: \"enabled\" is not true or false"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":"K"}]})",
       "map m: \"bindings\" is not a list"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":[{"action":5,"element":"K"}]}]})",
       "map m, binding 0: \"action\" is not a text"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":[{"action":"X","element":75}]}]})",
       "map m, binding 0: \"element\" is not a text"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":[{"action":"X","element":"K","sign":"x"}]}]})",
       "map m, binding 0: \"sign\" is not a number"},
      {R"({"actions":[{"name":"X"}],"maps":[{"name":"m","controller":"keyboard","bindings":[{"action":"X","element":"K","sign":1e999}]}]})",
       "not a JSON object"},
  };
  // One player goes through all the cases, so damage done by one refused text would also show in
  // those after it.
  for (const auto& [text, reason] : bad) {
    std::string error;
    EXPECT_FALSE(p.loadActionMap(text, &error)) << text;
    // The reasons say where the fault is. An action goes by its number while its name can't be
    // read ("action 0") and by its name after that ("action X"), and maps work the same way.
    EXPECT_NE(error.find(reason), std::string::npos) << text << "\n" << error;
    ASSERT_EQ(p.actions().size(), 3u) << text;
    // The count above covers the actions alone. Space still firing shows that the bindings
    // survived as well.
    EXPECT_TRUE(KeysHeld(e, p, {Key::Space}).fire) << "the loaded map still drives its actions: " << text;
  }
  EXPECT_EQ(e.log().countLevel(LogLevel::Warning), 0u) << "a refused map reports through its reason only";
}

TEST(InputActions, ASignOtherThanOneOrMinusOneIsTakenByItsSignWithAWarning) {
  struct Case {
    // Kept as text and pasted into the JSON unchanged, so the parser meets the number just as it
    // would in a file.
    const char* sign;
    const char* shown;  // as the warning writes it
    float fly;          // the axis while D is held
  };
  // Below zero gives -1 and anything else gives 1, zero included. The comparison has to be made on
  // the number as parsed: -0.25 cut to an integer would be 0 and come out as 1, and
  // 18446744073709551615 squeezed into a 32-bit int would become -1.
  const Case cases[] = {{"5", "5", 1},
                        {"-3", "-3", -1},
                        {"0", "0", 1},
                        {"0.5", "0.5", 1},
                        {"-0.25", "-0.25", -1},
                        {"1e20", "1e+20", 1},
                        {"-1e300", "-1e+300", -1},
                        {"18446744073709551615", "18446744073709551615", 1},
                        {"-9223372036854775808", "-9223372036854775808", -1}};
  for (const Case& c : cases) {
    // A new engine for each case lets the warning count start from zero.
    TestEngine e;
    InputPlayer p(0);
    // Fly comes second in the list, which is why the warning and the check below speak of binding
    // 1.
    const std::string text = std::string(R"({"actions":[{"name":"Fly","kind":"axis"},{"name":"Fire"}],)") +
                             R"("maps":[{"name":"keys","controller":"keyboard","bindings":[)" +
                             R"({"action":"Fire","element":"Space"},{"action":"Fly","element":"D","sign":)" + c.sign +
                             "}]}]}";
    std::string error;
    ASSERT_TRUE(p.loadActionMap(text, &error)) << c.sign << ": " << error;
    EXPECT_EQ(e.log().countLevel(LogLevel::Warning), 1u) << c.sign;
    EXPECT_TRUE(e.log().contains(std::string("action map, map keys, binding 1: \"sign\" ") + c.shown +
                                 " is not 1 or -1; " + (c.fly < 0 ? "-1" : "1") + " is used"))
        << c.sign;
    EXPECT_EQ(p.maps()[0].bindings[1].sign, c.fly < 0 ? -1 : 1) << c.sign;
    EXPECT_FLOAT_EQ(KeysHeld(e, p, {Key::D}).fly, c.fly) << c.sign;
    // The odd sign must not cost the map its other binding.
    EXPECT_TRUE(KeysHeld(e, p, {Key::Space}).fire) << c.sign;
  }
}

TEST(InputActions, UnreadableStoredRemapsLeaveTheirMapAloneWithOneWarningEach) {
  struct Case {
    const char* stored;
    const char* warning;  // part of the one warning
  };
  const Case cases[] = {
      {R"({"keys":5})", "map \"keys\" are not readable (it is not an object)"},
      {R"({"keys":{"controller":1,"bindings":[]}})", "(\"controller\" is not a text)"},
      {R"({"keys":{"controller":"joystick","bindings":[{"action":"Fire","element":"A"}]}})",
       "(it is for another controller)"},
      {R"({"keys":{"controller":"keyboard"}})", "(\"bindings\" is not a list)"},
      {R"({"keys":{"controller":"keyboard","bindings":{"0":"K"}}})", "(\"bindings\" is not a list)"},
      {R"({"keys":{"controller":"keyboard","bindings":[5]}})", "(binding 0 is not an object)"},
      {R"({"keys":{"controller":"keyboard","bindings":[{"action":5,"element":"K"}]}})",
       "(binding 0: \"action\" is not a text)"},
      {R"({"keys":{"controller":"keyboard","bindings":[{"action":"Fire","element":75}]}})",
       "(binding 0: \"element\" is not a text)"},
      {R"({"keys":{"controller":"keyboard","bindings":[{"action":"Fire","element":"K","sign":"x"}]}})",
       "(binding 0: \"sign\" is not a number)"},
      {R"({"keys":{"controller":"keyboard","bindings":[{"action":"Fire","element":"K","sign":[1]}]}})",
       "(binding 0: \"sign\" is not a number)"},
      {R"({"keys":{"controller":"keyboard","bindings":[{"action":"Fire","element":"K"},{"action":"Fly","element":"Nope"}]}})",
       "(binding 1 no longer fits the action map)"},
      {R"({"wheel":{"controller":"keyboard","bindings":[]}})",
       "name the map \"wheel\", which the action map does not have"},
  };
  // The text is accepted as a whole even though its one entry can't be used. The trouble is
  // reported through the fault count and a warning, and the map keeps its defaults.
  for (const Case& c : cases) {
    TestEngine e;
    InputPlayer p(0);
    ASSERT_TRUE(p.loadActionMap(kMap));
    // Starts at a value that is no count, so the 1 below must have been written by the call.
    int faults = -1;
    EXPECT_TRUE(p.applyRemaps(c.stored, &faults)) << c.stored;
    EXPECT_EQ(faults, 1) << c.stored;
    EXPECT_EQ(e.log().countLevel(LogLevel::Warning), 1u) << c.stored;
    EXPECT_TRUE(e.log().contains(c.warning)) << c.stored;
    ASSERT_EQ(p.maps()[0].bindings.size(), 3u) << c.stored;
    // An entry is taken whole or not at all. In the case with "Nope" the first binding is fine and
    // would put Fire on K, yet the second one fails and Space must still be there.
    EXPECT_EQ(p.maps()[0].bindings[2].elementName(), "Space") << c.stored;
    EXPECT_TRUE(KeysHeld(e, p, {Key::Space}).fire) << "the defaults still drive the actions: " << c.stored;
    // The refused entry is not carried along, so saving the remaps again would not store it.
    EXPECT_EQ(p.remapsText(), "{}") << c.stored;
  }
}

TEST(InputActions, StoredRemapsLoadMapByMapAndTextsThatAreNotObjectsChangeNothing) {
  TestEngine e;
  InputPlayer p(0);
  ASSERT_TRUE(p.loadActionMap(kMap));
  // A damaged keyboard entry does not stop the pad's remap, and an out-of-range sign is
  // brought to its direction.
  int faults = 0;
  ASSERT_TRUE(
      p.applyRemaps(R"({"keys":{"bindings":[{"action":7}]},)"
                    R"("pad":{"controller":"joystick","bindings":[{"action":"Fly","element":"RightStickX","sign":-40},)"
                    R"({"action":"Fire","element":"B"},{"action":"Throttle","element":"LeftTrigger"}]}})",
                    &faults));
  // The two faults differ in effect: the keyboard entry is dropped, while the pad's entry is used
  // with its sign brought from -40 to -1.
  EXPECT_EQ(faults, 2) << "the unreadable keyboard entry and the clamped sign";
  EXPECT_TRUE(e.log().contains("map \"keys\" are not readable"));
  EXPECT_TRUE(e.log().contains("map \"pad\", binding 0: \"sign\" -40 is not 1 or -1; -1 is used"));
  EXPECT_EQ(p.maps()[1].bindings[0].elementName(), "RightStickX");
  EXPECT_EQ(p.maps()[1].bindings[0].sign, -1);
  EXPECT_EQ(p.maps()[1].bindings[1].elementName(), "B");
  EXPECT_EQ(p.maps()[0].bindings[2].elementName(), "Space");

  // By now the pad has remaps, so this text is not "{}". Comparing with it also catches a refused
  // text that wipes the remaps already in use.
  const std::string before = p.remapsText();
  // Most of these are valid JSON but no object. In the last one a number too large for a double
  // makes the whole text unreadable, so it is refused outright and not map by map.
  for (const char* text : {"", "garbage", "[]", "5", "\"keys\"", "null",
                           R"({"keys":{"bindings":[{"action":"Fire","element":"K","sign":1e999}]}})"}) {
    faults = -1;
    EXPECT_FALSE(p.applyRemaps(text, &faults)) << text;
    // Zero replaces the -1 set before the call. Faults count the troubles inside a readable text,
    // and the return value alone reports an unreadable one.
    EXPECT_EQ(faults, 0) << text;
    EXPECT_EQ(p.remapsText(), before) << text;
  }
  // Fire is still on Space in the keyboard map after the damaged entry and all the refused texts.
  EXPECT_TRUE(KeysHeld(e, p, {Key::Space}).fire);
}
