// Text fields driven as a player would: typed text, editing keys, paste, clicks on the field and
// elsewhere, Tab between fields, and the platform's on-screen keyboard through the scripted
// stand-in. Fields use a monospaced font, so every character (the password dot and the caret
// included) is one known width wide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/platform.hpp"
#include "engine/input/raw_input.hpp"
#include "engine/physics/collider.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_input.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_text.hpp"
#include "ui/ui_test_support.hpp"

using eng::Key;
using eng::Vec3;

namespace {

// Each test drives fields through scripted input and checks three things that can differ: the
// stored text, the part of it that is shown, and the caret. The camera and the font come first,
// because makeField hangs fields under the one and measures characters with the other.
class InputText : public uitest::UiTest {
 protected:
  void SetUp() override {
    camera = makeUiCamera();
    mono = eng::Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    // Without the font no character has a width to measure, so the set-up stops here.
    ASSERT_TRUE(mono);
    e.step();
  }

  // A field `chars` characters wide, centred at `pos` under `parent` (the camera when none), with
  // its left-aligned text and a collider over the whole field.
  MUI_InputText* makeField(const std::string& name, Vec3 pos = {0, 0, 10}, int chars = 10,
                           eng::SceneObject* parent = nullptr, bool withArea = true) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    // The field is put together while inactive and shown at the end. The text mesh, the text area
    // and the collider are therefore in place when the components come alive.
    o->setActive(false);
    o->setLayer(eng::kLayerMUI);
    o->transform().setParent(parent ? &parent->transform() : &camera->transform(), false);
    o->transform().setLocalPosition(pos);
    eng::SceneObject* t = eng::SceneObject::create("Text");
    t->setLayer(eng::kLayerMUI);
    t->transform().setParent(&o->transform(), false);
    auto* tm = t->addComponent<eng::TextMesh>();
    tm->setFont(mono);
    tm->setCharacterSize(0.1f);
    tm->setAnchor(eng::TextAnchor::MiddleLeft);
    // The width can be measured once font and character size are set. It is kept in the fixture,
    // so the tests state positions as multiples of one character.
    c = tm->characterWidth(U'a');
    const float w = static_cast<float>(chars) * c;
    // The text is anchored at its left edge, so moving it by half the width puts that edge on the
    // field's left side: -5c for ten characters. The small negative z brings it in front of the
    // field.
    t->transform().setLocalPosition({-w / 2, 0, -0.01f});
    // The text area declares the usable width. Leaving it out produces the faulty field that the
    // test of set-up errors needs.
    if (withArea) t->addComponent<MUI_setup_TextArea>()->W = w;
    auto* box = o->addComponent<eng::BoxCollider>();
    box->setSize({w + 0.4f, 0.6f, 0.1f});
    auto* f = o->addComponent<MUI_InputText>();
    f->textMesh = tm;
    o->setActive(true);
    return f;
  }

  void step(int n = 1) { e.stepFrames(n); }
  // The whole string arrives in a single frame, so a test can check how several characters of one
  // frame are handled in order.
  void type(const std::string& s) {
    input().typeText(s);
    step();
  }
  // The key goes up in a frame of its own. Without that, pressing the same key twice in a row
  // would look like one long hold. A call takes two frames, which counts in the timed tests.
  void press(Key k) {
    input().keyDown(k);
    step();
    input().keyUp(k);
    step();
  }
  void clickAt(eng::Vec2 px) {
    input().mouseButton(0, true, px);
    step();
    input().mouseButton(0, false, px);
    step();
  }
  // The caret's index is the number of characters in the text before it.
  static int caret(const MUI_InputText& f) { return MUI_InputText::CharCount(f.textBeforeCursor); }
  static const std::string& shown(const MUI_InputText& f) { return f.textMesh->text(); }
  // The caret's mesh is missing while the field is not edited, so its absence counts as not
  // visible.
  static bool caretVisible(const MUI_InputText& f) {
    const eng::TextMesh* cur = f.textMeshCursor.get();
    return cur && cur->getComponent<eng::Renderer>()->enabled();
  }
  // Starts editing and lets the field initialise.
  void edit(MUI_InputText& f) {
    step();
    f.SetKeyboardInputActive(true);
    step();
  }

  eng::SceneObject* camera = nullptr;
  std::shared_ptr<eng::Font> mono;
  float c = 0;  // one character's world width
};

TEST_F(InputText, TypingPastTheWidthScrollsAndLeftPastTheStartShowsHalfAField) {
  MUI_InputText* f = makeField("Name");
  edit(*f);
  ASSERT_TRUE(f->selected);
  ASSERT_GT(c, 0);
  EXPECT_NEAR(f->textMeshFieldWidth, 10 * c, 1e-5f);

  type("abcdefghijklmnopqrst");
  EXPECT_EQ(f->text(), "abcdefghijklmnopqrst");
  // Twenty characters in a field of ten put the first visible one at 20 - 10 = 10, which is the
  // letter k.
  EXPECT_EQ(shown(*f), "klmnopqrst") << "the text moved left so the caret at its end stays in view";
  EXPECT_EQ(f->firstVisibleTextIndex, 10);
  // The text object stays where it is and scrolling changes the string it shows. One measured left
  // edge therefore serves all the caret checks, and the caret is placed half its own size to the
  // left of the character boundary.
  const float left = f->textMesh->transform().position().x;
  EXPECT_NEAR(f->textMeshCursor->transform().position().x, left + 10 * c - f->cursorSize / 2, 1e-4f);

  for (int i = 0; i < 9; ++i) press(Key::Left);
  EXPECT_EQ(caret(*f), 11);
  EXPECT_EQ(shown(*f), "klmnopqrst") << "inside the view the caret moves, the text does not";
  // Ten is the index of the first visible character, so this step takes the caret to the left edge
  // of the view. The text then jumps to 10 - 5 = 5 instead of moving by one, which leaves letters
  // visible before the caret.
  press(Key::Left);
  EXPECT_EQ(caret(*f), 10);
  EXPECT_EQ(f->firstVisibleTextIndex, 5) << "half a field (five characters) before the caret";
  EXPECT_EQ(shown(*f), "fghijklmno");
  EXPECT_NEAR(f->textMeshCursor->transform().position().x, left + 5 * c - f->cursorSize / 2, 1e-4f);

  press(Key::Home);
  EXPECT_EQ(shown(*f), "abcdefghij");
  press(Key::End);
  EXPECT_EQ(shown(*f), "klmnopqrst");

  ASSERT_NE(e.world().find("MUI_Camera/Name/Cursor"), nullptr);
  f->SetKeyboardInputActive(false);
  EXPECT_FALSE(f->selected);
  EXPECT_EQ(shown(*f), "abcdefghij") << "after editing the field shows its text from the start";
  // The selection and the shown text change at once, but the caret's object is looked for after a
  // further frame.
  step();
  EXPECT_EQ(e.world().find("MUI_Camera/Name/Cursor"), nullptr) << "the caret exists only while editing";
  EXPECT_EQ(MUI_InputText::currentInputOwner.get(), nullptr);
}

TEST_F(InputText, EditingKeysAtTheEndsOfTheText) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    const char* text;
    int caret;
  };
  // Editing starts with the caret behind the last character, at 3. In \"Backspace in the middle\"
  // Left takes it to 2 and Backspace removes the b, leaving \"ac\" and 1. Up and Down act here as
  // Home and End do.
  const std::vector<Case> cases = {
      {"Backspace at the start", {Key::Home, Key::Backspace}, "abc", 0},
      {"Delete at the end", {Key::Delete}, "abc", 3},
      {"Delete at the start", {Key::Home, Key::Delete}, "bc", 0},
      {"Backspace in the middle", {Key::Left, Key::Backspace}, "ac", 1},
      {"Left at the start", {Key::Up, Key::Left}, "abc", 0},
      {"Right at the end", {Key::Right}, "abc", 3},
      {"Up, then Right", {Key::Up, Key::Right}, "abc", 1},
      {"Home, then Down", {Key::Home, Key::Down}, "abc", 3},
      {"Home, then End", {Key::Home, Key::End}, "abc", 3},
  };
  MUI_InputText* f = makeField("Field");
  step();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    f->text("abc");
    f->SetKeyboardInputActive(true);
    step();
    for (Key key : k.keys) press(key);
    EXPECT_EQ(f->text(), k.text);
    EXPECT_EQ(caret(*f), k.caret);
    EXPECT_TRUE(f->selected);
    // Ending the editing lets the next case start anew, with the caret at the end of a fresh
    // \"abc\".
    f->SetKeyboardInputActive(false);
  }
}

TEST_F(InputText, HoldingLeftRepeatsEveryScrollInterval) {
  MUI_InputText* f = makeField("Field");
  step();
  f->text("abcdefghijklmnop");
  f->SetKeyboardInputActive(true);
  step();
  ASSERT_EQ(caret(*f), 16);
  input().keyDown(Key::Left);
  step();
  EXPECT_EQ(caret(*f), 15) << "the key-down frame moves at once";
  step(4);  // 0.133 s held: not yet
  EXPECT_EQ(caret(*f), 15);
  step();  // 0.167 s > 0.15 s
  EXPECT_EQ(caret(*f), 14);
  // The interval starts over after a repeat, so five more frames, or 0.167 s, give one more step
  // and not five.
  step(5);
  EXPECT_EQ(caret(*f), 13);
  input().keyUp(Key::Left);
  step(10);
  EXPECT_EQ(caret(*f), 13) << "released, it stops";
}

TEST_F(InputText, PasswordsShowDotsAlsoForTheClickedCaret) {
  MUI_InputText* f = makeField("Password");
  f->passwordInput = true;
  edit(*f);
  type("secret");
  EXPECT_EQ(f->text(), "secret");
  EXPECT_EQ(shown(*f), "••••••");

  // A click 2.4 characters from the text's left edge lands past the middle of the second dot.
  const Vec3 left = f->textMesh->transform().position();
  // The hit point is set by hand and Click is called directly, so the measuring is tested without
  // the pointer dispatcher. At 2.4 characters the nearest boundary is 2, since the middle of the
  // third dot would be 2.5.
  MUI_Input::hitPointMUI = {left.x + 2.4f * c, left.y, left.z};
  f->Click();
  step();
  EXPECT_EQ(caret(*f), 2);
  EXPECT_EQ(shown(*f), "••••••") << "the shown text is put back after measuring";

  f->passwordInput = false;
  // Changing the password flag alone does not redraw the text; this call does, and it must leave
  // the caret in place.
  f->UpdateText();
  EXPECT_EQ(shown(*f), "secret");
  EXPECT_EQ(caret(*f), 2) << "the plain text shows with the caret where it was";
  EXPECT_NEAR(f->textMeshCursor->transform().position().x, left.x + 2 * c - f->cursorSize / 2, 1e-4f);
  // The letter goes in at index 2, between \"se\" and \"cret\", which proves that the caret set by
  // the click is also the place where typing happens.
  type("X");
  EXPECT_EQ(f->text(), "seXcret");
}

TEST_F(InputText, ABackquoteRightAfterTheFieldIsShownIsLost) {
  MUI_InputText* f = makeField("Field");
  f->SetKeyboardInputActive(true);
  type("`a`");  // 0.067 s after the field was enabled
  EXPECT_EQ(f->text(), "a");
  // Six more frames add 0.2 s, after which the guard has run out and the same character is
  // accepted. The letter typed during the guard was kept, so it concerns the backquote alone.
  step(6);
  type("`");
  EXPECT_EQ(f->text(), "a`");

  // Hiding and showing the field again arms the guard again.
  f->object().setActive(false);
  f->object().setActive(true);
  f->SetKeyboardInputActive(true);
  type("`b");
  EXPECT_EQ(f->text(), "a`b");
}

TEST_F(InputText, TypedAndPastedTextKeepsNoControlCharacters) {
  struct Case {
    const char* name;
    std::string typed;
    std::string clipboard;  // pasted with Insert in the same frame when not empty
    const char* text;
    bool stillEditing;
  };
  // Neighbouring literals are split after a hex escape because a following c, d or e would be read
  // as more hex digits. The bytes c2 85 are one character in UTF-8 and must vanish as a whole. In
  // the backspace case the third one in a row finds an empty text and does nothing, so just q
  // remains.
  const std::vector<Case> cases = {
      {"tab, escape, delete and a C1 control",
       "a\tb\x1b"
       "c\x7f"
       "d\xc2\x85"
       "e",
       "", "abcde", true},
      {"backspace edits", "ab\bc\b\b\bq", "", "q", true},
      {"letters beyond ASCII stay", "Zoë•€", "", "Zoë•€", true},
      {"a line feed ends editing and drops the rest", "one\ntwo", "", "one", false},
      {"a carriage return too", "one\rtwo", "", "one", false},
      {"a pasted line keeps what came before its break", "", "abc\ndef", "abc", false},
      {"pasted after the typed text", "x", "y\tz", "xyz", true},
      {"a pasted text of controls only", "", "\x01\x02\x1f", "", true},
  };
  MUI_InputText* f = makeField("Field");
  step();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    f->text("");
    f->SetKeyboardInputActive(true);
    step(8);
    // Insert goes down before the frame that also carries the typed text, so both are handled
    // together: \"x\" is taken first, then the clipboard's \"y\" and \"z\" without the tab between
    // them.
    if (!k.clipboard.empty()) {
      ClipboardHelper::clipBoard(k.clipboard);
      input().keyDown(Key::Insert);
    }
    // With nothing typed this still runs the frame in which the paste takes place.
    type(k.typed);
    if (!k.clipboard.empty()) input().keyUp(Key::Insert);
    step();
    EXPECT_EQ(f->text(), k.text);
    EXPECT_EQ(f->selected, k.stillEditing);
    f->SetKeyboardInputActive(false);
  }
  // Only Insert pastes.
  ClipboardHelper::clipBoard("zzz");
  f->text("");
  f->SetKeyboardInputActive(true);
  step(8);
  // The clipboard holds \"zzz\" at this point, so a paste through these keys would show up in the
  // text.
  input().keyDown(Key::LeftControl);
  input().keyDown(Key::V);
  step(2);
  EXPECT_EQ(f->text(), "") << "Ctrl+V is no paste shortcut";
}

TEST_F(InputText, APressElsewhereEndsEditingFromTheFourthFrameOn) {
  MUI_InputText* f = makeField("Field");
  step();
  const eng::Vec2 onField = pixelOf(f->object());
  const eng::Vec2 elsewhere{20, 20};
  // The values lie on both sides of the limit. With 1 no extra frame passes, and the press comes
  // in the frame right after the click; 3 is the last one that is tolerated and 4 the first that
  // ends editing.
  for (int frames : {1, 2, 3, 4, 6}) {
    SCOPED_TRACE(frames);
    clickAt(onField);
    ASSERT_TRUE(f->selected);
    // The release frame was the click's frame; `frames` frames later a press begins elsewhere.
    step(frames - 1);
    input().mouseButton(0, true, elsewhere);
    step();
    EXPECT_EQ(f->selected, frames < 4);
    input().mouseButton(0, false, elsewhere);
    step();
    // The early presses leave the field selected, so editing is ended here and the next round's
    // click has to start it again.
    f->SetKeyboardInputActive(false);
  }
  // Presses on the field itself never end editing, however late.
  clickAt(onField);
  // Ten frames are well past the limit, so a press would end editing here if the field's own
  // presses were not exempt.
  step(10);
  clickAt(onField);
  step(10);
  input().mouseButton(0, true, onField);
  step();
  EXPECT_TRUE(f->selected);
}

TEST_F(InputText, TheCaretBlinksAndStaysOnWhileTheArrowsMoveIt) {
  MUI_InputText* f = makeField("Field");
  f->text("abc");
  edit(*f);
  // Frames on and off over four seconds: 0.8 s on, 0.6 s off, at 30 frames a second.
  EXPECT_TRUE(caretVisible(*f)) << "the caret shows as editing starts";
  // One sample is taken per frame and then turned into lengths of equal runs. At 30 frames a
  // second 0.8 s is 24 frames and 0.6 s is 18, and the tolerance of one allows for a change that
  // falls between two frames.
  std::vector<bool> seen;
  for (int i = 0; i < 120; ++i) {
    seen.push_back(caretVisible(*f));
    step();
  }
  std::vector<int> runs{1};
  for (std::size_t i = 1; i < seen.size(); ++i) {
    if (seen[i] == seen[i - 1])
      ++runs.back();
    else
      runs.push_back(1);
  }
  // The last run is cut off by the end of sampling. With at least five runs the first four are
  // complete and can be measured.
  ASSERT_GE(runs.size(), 5u);
  EXPECT_NEAR(runs[0], 24, 1) << "on";
  EXPECT_NEAR(runs[1], 18, 1) << "off";
  EXPECT_NEAR(runs[2], 24, 1) << "on";
  EXPECT_NEAR(runs[3], 18, 1) << "off";

  // Wait for a hidden caret, then hold Left at the start of the text: the caret does not move,
  // but shows at once and stays on while the key repeats.
  press(Key::Home);
  // The caret is on for about 24 frames at a time, so 30 are enough to reach a hidden one.
  for (int i = 0; i < 30 && caretVisible(*f); ++i) step();
  ASSERT_FALSE(caretVisible(*f));
  input().keyDown(Key::Left);
  step(2);
  // Forty frames are longer than the 24 for which a blinking caret stays on, so it would be caught
  // hidden if the repeats did not keep it shown.
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(caretVisible(*f)) << "frame " << i;
    step();
  }
  EXPECT_EQ(caret(*f), 0);
  input().keyUp(Key::Left);
  bool blinksAgain = false;
  // A full cycle takes 42 frames, so 45 must contain a hidden phase. The loop steps after each
  // look and stops at the first frame without a caret.
  for (int i = 0; i < 45 && !blinksAgain; ++i, step()) blinksAgain = !caretVisible(*f);
  EXPECT_TRUE(blinksAgain) << "released, the caret blinks again";
}

TEST_F(InputText, TabGoesToTheNextActiveFieldOfTheGroupAndWraps) {
  // Fields share a tab order through the parent of their parent, so the rows need a group above
  // them.
  eng::SceneObject* group = eng::SceneObject::create("Group");
  group->transform().setParent(&camera->transform(), false);
  eng::SceneObject* rows = eng::SceneObject::create("Rows");
  rows->transform().setParent(&group->transform(), false);
  MUI_InputText* a = makeField("A", {0, 2, 10}, 10, rows);
  MUI_InputText* b = makeField("B", {0, 0, 10}, 10, rows);
  MUI_InputText* last = makeField("C", {0, -2, 10}, 10, rows);
  step();

  last->SetKeyboardInputActive(true);
  step();
  // Pressing takes two frames, or 0.067 s, which is less than the tenth of a second the change
  // waits. The three frames below bring it to 0.167 s.
  press(Key::Tab);
  EXPECT_TRUE(last->selected) << "the change waits a tenth of a second";
  step(3);
  EXPECT_FALSE(last->selected);
  EXPECT_TRUE(a->selected) << "Tab on the last field goes to the first";
  EXPECT_EQ(MUI_InputText::currentInputOwner.get(), a);

  press(Key::Tab);
  step(3);
  EXPECT_TRUE(b->selected);
  EXPECT_FALSE(a->selected);

  // With the others hidden, Tab has nowhere to go and changes nothing.
  a->object().setActive(false);
  last->object().setActive(false);
  // B is the one active field left, so the search for the next field must not end B's own editing.
  press(Key::Tab);
  step(5);
  EXPECT_TRUE(b->selected);
  type("x");
  EXPECT_EQ(b->text(), "x") << "and the field goes on taking text";
}

TEST_F(InputText, HidingOrRemovingTheEditedFieldEndsItsEditing) {
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "removed" : "hidden");
    MUI_InputText* f = makeField(remove ? "Removed" : "Hidden");
    edit(*f);
    type("abc");
    ASSERT_EQ(MUI_InputText::currentInputOwner.get(), f);
    // The reference turns false when the object is destroyed, so it can still be tested
    // afterwards, which a plain pointer would not allow.
    const eng::Ref<eng::SceneObject> cursor = &f->textMeshCursor->object();
    if (remove)
      eng::destroy(&f->object());
    else
      f->object().setActive(false);
    step();
    EXPECT_EQ(MUI_InputText::currentInputOwner.get(), nullptr);
    EXPECT_FALSE(cursor) << "the caret went with the editing";
    type("more");  // nobody takes it
    // In the other round the field no longer exists, so its members may be read only when it was
    // hidden.
    if (!remove) {
      EXPECT_FALSE(f->selected);
      EXPECT_EQ(f->text(), "abc");
      f->object().setActive(true);
      step(2);
      EXPECT_EQ(shown(*f), "abc");
      EXPECT_FALSE(f->selected) << "showing the field again does not resume editing";
    }
  }
}

TEST_F(InputText, AFieldWithoutGrandparentHasNoTabOrder) {
  // This parent has no parent itself, so there is no group to search and the result is null.
  eng::SceneObject* lonely = eng::SceneObject::create("Lonely");
  MUI_InputText* f = makeField("F", {0, 0, 10}, 10, lonely);
  EXPECT_EQ(f->FindNextInputText(), nullptr);
}

// The platform's on-screen keyboard, where one exists.
class SystemKeyboardField : public InputText {
 protected:
  // Support is switched on after the common set-up and before a test makes its first field, so
  // that editing opens the platform's keyboard.
  void SetUp() override {
    InputText::SetUp();
    input().setScreenKeyboardSupported(true);
  }
};

TEST_F(SystemKeyboardField, DoneTakesTheKeyboardsTextAndCancelledKeepsTheOld) {
  for (const bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancelled" : "done");
    MUI_InputText* f = makeField(cancel ? "Cancelled" : "Done");
    // Both flags are set together to show that one does not displace the other: the keyboard must
    // be secure and use the email layout as well.
    f->passwordInput = true;
    f->emailInput = true;
    f->text("old");
    edit(*f);
    // The keyboard is held on to here so that its state can still be checked after the field has
    // let go of it.
    const auto k = eng::SystemKeyboard::current();
    ASSERT_TRUE(k && k->active());
    EXPECT_EQ(k->text(), "old");
    EXPECT_TRUE(k->secure());
    EXPECT_EQ(k->layout(), eng::KeyboardLayout::Email);
    EXPECT_FALSE(k->hideInput());
    step(12);  // past the moment the field hands the keyboard its text again
    type("new");
    EXPECT_EQ(f->text(), "old") << "the field waits for the keyboard to finish";
    if (cancel) {
      press(Key::Escape);
    } else {
      // The line feed finishes the input, and the tab before it must not reach the field, so the
      // result is \"oldnew\".
      type("\t\n");
    }
    step();
    EXPECT_EQ(f->text(), cancel ? "old" : "oldnew");
    EXPECT_FALSE(f->selected);
    EXPECT_FALSE(k->active());
    EXPECT_FALSE(f->touchKeyboard);
    eng::destroy(&f->object());
    step();
  }
}

TEST_F(SystemKeyboardField, WithoutItsInputLineTheFieldFollowsLiveAndACancelRestores) {
  MUI_InputText* f = makeField("Live");
  // The flag is set before editing begins, because the keyboard is opened with it.
  f->hideTouchScreenKbdInput = true;
  f->text("old");
  edit(*f);
  const auto k = eng::SystemKeyboard::current();
  ASSERT_TRUE(k && k->active());
  EXPECT_TRUE(k->hideInput());
  step(12);
  // The field now takes over the keyboard's text while it is still open, so \"older\" is already
  // stored when Escape comes. The text from before the editing must have been kept to be restored.
  type("er");
  step();
  EXPECT_EQ(f->text(), "older");
  EXPECT_EQ(shown(*f), "older");
  press(Key::Escape);
  step();
  EXPECT_EQ(f->text(), "old");
  EXPECT_FALSE(f->selected);
}

TEST_F(SystemKeyboardField, TheWindowsStoreBuildEditsWithThePhysicalKeyboard) {
  PlatformProfile store;
  store.android = false;
  store.winStore = true;
  // The platform profile outweighs the keyboard support that the set-up switched on, so typed
  // characters go straight to the field and no system keyboard is opened.
  Platform::useProfile(store);
  MUI_InputText* f = makeField("Store");
  edit(*f);
  EXPECT_FALSE(MUI_InputText::TouchScreenKeyboardSupported());
  EXPECT_FALSE(f->touchKeyboard);
  type("typed");
  EXPECT_EQ(f->text(), "typed");
}

TEST_F(InputText, SetupFaultsAreReportedAndTheFieldGoesOn) {
  MUI_InputText* bare = makeField("Bare", {0, 2, 10}, 10, nullptr, false);
  step(2);
  EXPECT_EQ(e.log().count("MUI_setup_TextArea required for text size"), 2u) << "on creation and at initialisation";
  // Without a text area the width is 10, and the field keeps working.
  EXPECT_EQ(bare->textMeshFieldWidth, 10);

  MUI_InputText* centred = makeField("Centred", {0, 0, 10});
  // The alignment is changed after the field was shown, and the message is still expected once, so
  // the check takes place at initialisation.
  centred->textMesh->setAlignment(eng::TextAlignment::Center);
  step(2);
  EXPECT_EQ(e.log().count("textMesh - Alignment - supportowany tylko Left, inne nie mają sensu"), 1u);

  // A field's width follows the scales of the text's ancestors.
  eng::SceneObject* scaled = eng::SceneObject::create("Scaled");
  scaled->transform().setParent(&camera->transform(), false);
  scaled->transform().setLocalScale({2, 1, 1});
  MUI_InputText* wide = makeField("Wide", {0, -2, 10}, 4, scaled);
  step(2);
  // Four characters under a parent stretched twofold give 4 * 2 = 8 character widths.
  EXPECT_NEAR(wide->textMeshFieldWidth, 8 * c, 1e-5f);

  // Text set before the layout is known is kept, also through UpdateText.
  MUI_InputText* early = makeField("Early", {0, -3, 10});
  // No frame has run since the field was made, so it is not initialised yet. Both the text and the
  // password flag must last until then, giving four dots for four letters.
  early->text("kept");
  early->passwordInput = true;
  early->UpdateText();
  step(2);
  EXPECT_EQ(early->text(), "kept");
  EXPECT_EQ(shown(*early), "••••");

  early->AddScreenKeyboardInput(U'q');
  EXPECT_EQ(e.log().count("AddScreenKeyboardInput - only for InputOfScreenKeyboard"), 1u);
  EXPECT_EQ(early->screenKeyboardInput, "q") << "queued all the same";
}

TEST_F(InputText, TheHintShowsExactlyWhileTheFieldShowsNothing) {
  eng::SceneObject* hintObject = eng::SceneObject::create("Hint");
  hintObject->transform().setParent(&camera->transform(), false);
  auto* hint = hintObject->addComponent<eng::TextMesh>();
  hint->setText("Your name");
  MUI_InputText* f = makeField("Named");
  f->emptyTextTip = hint;
  // Editing an empty field leaves the hint visible; it is the first character that hides it, and
  // deleting that character brings it back.
  edit(*f);
  EXPECT_TRUE(hintObject->activeInHierarchy());
  type("P");
  EXPECT_FALSE(hintObject->activeInHierarchy());
  press(Key::Backspace);
  EXPECT_TRUE(hintObject->activeInHierarchy());
}

}  // namespace
