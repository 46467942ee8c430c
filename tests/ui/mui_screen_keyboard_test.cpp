// The game's own on-screen keyboard: its pages and key labels, what each key queues on the input
// line, and how it opens for a field and hands the text back (or does not).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/physics/collider.hpp"
#include "engine/render/font.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/layers.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_click.hpp"
#include "ui/mui_input_text.hpp"
#include "ui/mui_screen_keyboard.hpp"
#include "ui/mui_text.hpp"
#include "ui/ui_test_support.hpp"

using eng::Key;
using eng::Vec3;

namespace {

// Everything hangs under the interface camera, so switching the camera object off hides the
// screens and the keyboard together. One of the tests relies on that.
class OnScreenKeyboard : public uitest::UiTest {
 protected:
  void SetUp() override {
    camera = makeUiCamera();
    // A monospaced font, so a text area of ten times the width of 'a' holds ten characters
    // whatever is typed. Without the font the assertion ends the test before any label is built.
    mono = eng::Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE(mono);
  }

  eng::SceneObject* child(eng::SceneObject& parent, const std::string& name) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    o->setLayer(eng::kLayerMUI);
    o->transform().setParent(&parent.transform(), false);
    return o;
  }
  eng::TextMesh* label(eng::SceneObject& parent, const std::string& name = "Label") {
    auto* tm = child(parent, name)->addComponent<eng::TextMesh>();
    tm->setFont(mono);
    tm->setCharacterSize(0.1f);
    tm->setAnchor(eng::TextAnchor::MiddleLeft);
    return tm;
  }
  // A key button that calls the keyboard with its own name when clicked.
  eng::SceneObject* key(eng::SceneObject& kb, const std::string& name, bool withLabel = true) {
    eng::SceneObject* k = child(kb, name);
    k->addComponent<eng::BoxCollider>();
    auto* call = k->addComponent<MUI_click_CallFunction_SelfName>();
    // For letter keys `kb` is the Rows object, which has no keyboard component. makeKeyboard
    // therefore points every key at the real keyboard once the whole tree is built.
    call->objectToCall = &kb;
    call->functionToCall = "OnKeyPressed";
    if (withLabel) label(*k);
    return k;
  }
  // A field of ten characters under `parent`, its text in a child "Text".
  MUI_InputText* field(eng::SceneObject& parent, const std::string& name, Vec3 pos = {0, 3, 10}) {
    eng::SceneObject* o = child(parent, name);
    // Built while inactive so that the input component first wakes with its text mesh and width in
    // place; switching the object on at the end lets it start.
    o->setActive(false);
    o->transform().setLocalPosition(pos);
    o->addComponent<eng::BoxCollider>()->setSize({3, 0.6f, 0.1f});
    eng::TextMesh* tm = label(*o, "Text");
    tm->object().addComponent<MUI_setup_TextArea>()->W = 10 * tm->characterWidth(U'a');
    auto* f = o->addComponent<MUI_InputText>();
    f->textMesh = tm;
    o->setActive(true);
    return f;
  }
  // The keyboard "Keyboard", hidden, with every key but those in `missing`, a title and its line.
  MUI_ScreenKeyboard* makeKeyboard(const std::set<std::string>& missing = {}) {
    eng::SceneObject* kb = child(*camera, "Keyboard");
    // Hidden until Show is called. Its keys and the input line are assembled underneath while
    // nothing of it runs.
    kb->setActive(false);
    kb->transform().setLocalPosition({0, -2, 10});
    // The letter keys sit in rows, as a scene would lay them out; the search goes through them.
    eng::SceneObject* rows = child(*kb, "Rows");
    // Each letter key is an object named after its single character, and the keyboard finds keys
    // by that name. Leaving one out of the tree is how a test simulates a missing key.
    for (char c : MUI_ScreenKeyboard::baseKeys)
      if (!missing.contains(std::string(1, c))) key(*rows, std::string(1, c));
    if (!missing.contains("SHIFT")) {
      eng::SceneObject* shift = key(*kb, "SHIFT");
      child(*shift, "Icon");
    }
    // Of these three only SYMBOLS has a label, because its text changes with the page. BACKSPACE
    // and ENTER keep one look.
    for (const char* special : {"SYMBOLS", "BACKSPACE", "ENTER"})
      if (!missing.contains(special)) key(*kb, special, std::string(special) == "SYMBOLS");
    auto* k = kb->addComponent<MUI_ScreenKeyboard>();
    if (!missing.contains("title")) k->inputLabel = label(*kb, "Title");
    // The line is a child of the keyboard, so it becomes active and inactive with it. The small
    // negative z puts it in front of the keys.
    if (!missing.contains("input")) k->inputText = field(*kb, "Input", {0, 1, -0.1f});
    // The key components call the keyboard on its own object.
    for (auto* call : kb->getComponentsInChildren<MUI_click_CallFunction_SelfName>(true)) call->objectToCall = kb;
    return k;
  }
  // The index follows the order of baseKeys: ten keys from q to p, then nine from a, then the row
  // of z. Hence 0 is q, 10 is a and 19 is z.
  [[nodiscard]] const std::string& keyLabel(MUI_ScreenKeyboard& k, int i) const {
    return k.textKeys[static_cast<std::size_t>(i)]->text();
  }
  void step(int n = 1) { e.stepFrames(n); }

  eng::SceneObject* camera = nullptr;
  std::shared_ptr<eng::Font> mono;
};

TEST_F(OnScreenKeyboard, ShiftAndSymbolsTurnThePagesAndRelabelTheKeys) {
  MUI_ScreenKeyboard* k = makeKeyboard();
  k->Show(nullptr, "", nullptr);
  step();
  ASSERT_TRUE(k->object().activeInHierarchy());
  // These handles are filled when the keyboard looks up its keys. They are asserted first because
  // the loop below dereferences them.
  ASSERT_TRUE(k->textSHIFT && k->iconSHIFT && k->textSYMBOLS);

  struct Step {
    const char* press;  // nothing for the first row
    const char* q;      // labels of the keys at the places of q, a and z
    const char* a;
    const char* z;
    const char* symbols;
    const char* shiftText;  // "" while hidden
    bool icon;
  };
  // On the letters page SHIFT changes case; on the symbol pages it switches between pages 1 and 2,
  // and its text names the page it leads to. The three SHIFT presses among the symbols must not
  // touch the letter case: had they flipped it, the return to the letters would show q instead of
  // Q.
  const std::vector<Step> steps = {
      {"", "q", "a", "z", "#12", "", true},          {"SHIFT", "Q", "A", "Z", "#12", "", true},
      {"SYMBOLS", "1", "_", "!", "aB", "#/", false}, {"SHIFT", "#", "$", " ", "aB", "12", false},
      {"SHIFT", "1", "_", "!", "aB", "#/", false},   {"SHIFT", "#", "$", " ", "aB", "12", false},
      {"SYMBOLS", "Q", "A", "Z", "#12", "", true},  // back to the letters, shift as it was
      {"SHIFT", "q", "a", "z", "#12", "", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string("after ") + s.press);
    if (*s.press) k->OnKeyPressed(s.press);
    EXPECT_EQ(keyLabel(*k, 0), s.q);
    EXPECT_EQ(keyLabel(*k, 10), s.a);
    EXPECT_EQ(keyLabel(*k, 19), s.z);
    EXPECT_EQ(k->textSYMBOLS->text(), s.symbols);
    // Either the text or the icon is shown on the SHIFT key, never both, so an empty string in the
    // table means that the text object is inactive.
    EXPECT_EQ(k->textSHIFT->object().activeInHierarchy(), *s.shiftText != '\0');
    if (*s.shiftText) {
      EXPECT_EQ(k->textSHIFT->text(), s.shiftText);
    }
    EXPECT_EQ(k->iconSHIFT->activeInHierarchy(), s.icon);
  }

  // Every opening starts on the letters page without shift.
  k->OnKeyPressed("SHIFT");
  // The table ends in lower case on the letters page, so these two presses leave both shift and
  // page at non-default values. Only a reset in Show can bring back "q".
  k->OnKeyPressed("SYMBOLS");
  k->CancelKeyboard();
  k->Show(nullptr, "", nullptr);
  EXPECT_EQ(k->symMode, 0);
  EXPECT_FALSE(k->shiftMode);
  EXPECT_EQ(keyLabel(*k, 0), "q");
}

TEST_F(OnScreenKeyboard, EachPageQueuesItsCharacterAndBlankKeysTypeNothing) {
  MUI_ScreenKeyboard* k = makeKeyboard();
  k->Show(nullptr, "", nullptr);
  MUI_InputText* line = k->inputText.get();
  ASSERT_TRUE(line);
  struct Case {
    bool shift;
    int page;
    const char* key;
    const char* queued;
  };
  // Shift matters only on page 0: with shift on page 1 the dot stays a dot. Space and @ are the
  // same on the pages tried here. Keys whose place is blank on page 2, such as g and m, queue
  // nothing and are not an error.
  const std::vector<Case> cases = {
      {false, 0, "a", "a"},     {true, 0, "a", "A"},  {false, 1, "a", "_"},
      {false, 2, "a", "$"},     {false, 1, "q", "1"}, {false, 2, "p", "|"},
      {false, 1, "m", ","},     {false, 2, "f", "`"}, {false, 2, "g", ""},
      {false, 2, "m", ""},      {false, 2, " ", " "}, {true, 0, " ", " "},
      {false, 2, "@", "@"},     {true, 1, ".", "."},  {false, 0, "BACKSPACE", "\b"},
      {false, 0, "alpha", "a"},  // a key is known by the first character of its name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " on page " + std::to_string(c.page) + (c.shift ? " with shift" : ""));
    // Page and shift are set directly, so each row stands alone. No frame is stepped, so the line
    // does not consume the queue before it is compared.
    k->shiftMode = c.shift;
    k->symMode = c.page;
    line->screenKeyboardInput.clear();
    k->OnKeyPressed(c.key);
    EXPECT_EQ(line->screenKeyboardInput, c.queued);
  }
  // Keys are known by their base character, not by what they show: "1" and "Q" do appear as labels
  // but are no key names. An empty name must be reported too, not read for its first character.
  for (const char* unknown : {"", "Label", "1", "Q"}) {
    SCOPED_TRACE(unknown);
    e.log().clear();
    line->screenKeyboardInput.clear();
    k->OnKeyPressed(unknown);
    EXPECT_EQ(e.log().count("Unknown key"), 1u);
    EXPECT_EQ(line->screenKeyboardInput, "");
  }
}

TEST_F(OnScreenKeyboard, EnterHandsTheLineToTheFieldWithoutAnyLineBreak) {
  eng::SceneObject* screen = child(*camera, "Screen");
  MUI_InputText* target = field(*screen, "Callsign");
  eng::SceneObject* window = child(*camera, "Window");
  MUI_ScreenKeyboard* k = makeKeyboard();
  // The null entry stands for a window slot left empty, which has to be skipped both when hiding
  // and when showing again.
  k->hideShowWindows = {window, nullptr};
  target->text("Ab");
  step();

  // The last argument is the screen to hide while the keyboard is open. It goes away together with
  // the listed windows, and the field's text is copied into the line.
  k->Show(target, "Your callsign", screen);
  step();
  MUI_InputText* line = k->inputText.get();
  EXPECT_EQ(line->text(), "Ab");
  EXPECT_TRUE(line->selected) << "the line is edited as the keyboard opens";
  EXPECT_EQ(k->inputLabel->text(), "Your callsign");
  EXPECT_FALSE(screen->activeInHierarchy());
  EXPECT_FALSE(window->activeInHierarchy());

  // Keys pressed through their click actions, one a frame.
  for (const char* name : {"SYMBOLS", "q", "BACKSPACE", "w"}) {
    // SYMBOLS turns to page 1 first, so the q key types 1, BACKSPACE removes it and the w key
    // types 2: "Ab" becomes "Ab2". The frame after each click lets the line take the queued
    // character.
    eng::SceneObject* keyObject = eng::SceneObject::find(name);
    ASSERT_NE(keyObject, nullptr) << name;
    eng::sendMessage(*keyObject, "Click");
    step();
  }
  EXPECT_EQ(line->text(), "Ab2");
  EXPECT_EQ(target->text(), "Ab") << "the field waits for the keyboard to close";

  // Physical typing on a line that allows it keeps line breaks in the line, even inside it;
  // a press elsewhere does not end the line's editing.
  line->SetAllowInputInScreenKeyboard();
  input().typeText("\n3\r");
  // The press lands in a corner away from the line. Elsewhere that could end the editing of a
  // field, but the keyboard's own line has to stay selected while it is open.
  input().mouseButton(0, true, {5, 5});
  step(6);
  EXPECT_TRUE(line->selected);
  EXPECT_EQ(line->text(), "Ab2\n3\r");

  eng::sendMessage(*eng::SceneObject::find("ENTER"), "Click");
  // Checked without a step, so ENTER hands the text over at once. Both kinds of break are dropped
  // on the way: "Ab2\n3\r" arrives as "Ab23".
  EXPECT_EQ(target->text(), "Ab23");
  EXPECT_FALSE(k->object().activeInHierarchy());
  EXPECT_FALSE(line->selected);
  EXPECT_TRUE(screen->activeInHierarchy());
  EXPECT_TRUE(window->activeInHierarchy());
}

TEST_F(OnScreenKeyboard, TheReturnKeyOnTheLineClosesLikeEnter) {
  eng::SceneObject* screen = child(*camera, "Screen");
  MUI_InputText* target = field(*screen, "Callsign");
  MUI_ScreenKeyboard* k = makeKeyboard();
  step();
  k->Show(target, "", nullptr);
  step();
  k->OnKeyPressed("x");
  step();
  // This is the key itself, not a typed line break: a "\n" that arrives as text stays in the line,
  // while the Return key closes the keyboard and copies the line. The x was taken in during the
  // frame before.
  input().keyDown(Key::Return);
  step();
  EXPECT_FALSE(k->object().activeInHierarchy());
  EXPECT_EQ(target->text(), "x");
}

TEST_F(OnScreenKeyboard, HidingItAnyOtherWayLeavesTheFieldAlone) {
  for (const char* how : {"CancelKeyboard", "setActive", "parent hidden"}) {
    SCOPED_TRACE(how);
    // Each round builds its own screen, field and keyboard and destroys them at the end, because
    // the three ways of hiding must not affect one another.
    eng::SceneObject* screen = child(*camera, "Screen");
    MUI_InputText* target = field(*screen, "Callsign");
    target->text("kept");
    MUI_ScreenKeyboard* k = makeKeyboard();
    step();
    k->Show(target, "", screen);
    step();
    k->OnKeyPressed("z");
    step();
    // Makes sure there is an unsaved change to lose; otherwise the unchanged field would prove
    // nothing.
    ASSERT_EQ(k->inputText->text(), "keptz");
    if (std::string(how) == "CancelKeyboard")
      k->CancelKeyboard();
    else if (std::string(how) == "setActive")
      k->object().setActive(false);
    else
      camera->setActive(false);
    // Needed for the hidden parent, since the screen counts as active only if the camera above it
    // is. In the other two rounds the camera was never switched off.
    camera->setActive(true);
    step();
    EXPECT_EQ(target->text(), "kept");
    EXPECT_FALSE(k->inputText->selected);
    EXPECT_TRUE(screen->activeInHierarchy()) << "the hidden screen is shown again";
    eng::destroy(&k->object());
    eng::destroy(screen);
    step();
  }
}

TEST_F(OnScreenKeyboard, TheShowComponentOpensItForItsFieldAndPasswordsStayMasked) {
  eng::SceneObject* screen = child(*camera, "Screen");
  MUI_InputText* target = field(*screen, "Password");
  // Set on the target only. The keyboard's line has to take the setting over from the field when
  // it opens, or the password would be readable there.
  target->passwordInput = true;
  target->text("pw");
  MUI_ScreenKeyboard* k = makeKeyboard();
  eng::SceneObject* button = child(*screen, "OpenKeyboard");
  auto* show = button->addComponent<MUI_Show_ScreenKeyboard>();
  show->keyboard = k;
  show->inputField = target;
  show->inputLabel = "tPassword";
  show->hideScreen = screen;
  step();
  // The field is being edited when the keyboard opens, so the opening has to end that first;
  // otherwise the field and the line would both take the typing.
  target->SetKeyboardInputActive(true);
  step();
  ASSERT_TRUE(target->selected);

  eng::sendMessage(*button, "Click");
  step(2);
  EXPECT_FALSE(target->selected) << "the field's own editing stops";
  EXPECT_TRUE(k->object().activeInHierarchy());
  EXPECT_EQ(k->inputLabel->text(), "tPassword") << "without a game interface the key is shown as it is";
  EXPECT_TRUE(k->inputText->passwordInput);
  // One bullet for each character of "pw": the mask changes what is drawn.
  EXPECT_EQ(k->inputText->textMesh->text(), "••");
  EXPECT_FALSE(screen->activeInHierarchy());

  // Without a keyboard the component does nothing.
  show->keyboard = nullptr;
  // Closing first brings back the screen that holds the button, so the second click comes from an
  // active object and only the missing keyboard can stop it.
  k->CancelKeyboard();
  eng::sendMessage(*button, "Click");
  EXPECT_FALSE(k->object().activeInHierarchy());
}

TEST_F(OnScreenKeyboard, AGamepadClickOnAnOnlySoftwareFieldOpensTheKeyboard) {
  eng::SceneObject* screen = child(*camera, "Screen");
  MUI_InputText* target = field(*screen, "Callsign");
  target->onlySoftwareKeyboard = true;
  MUI_ScreenKeyboard* k = makeKeyboard();
  // The opener sits beside the field, as a sibling under the same parent.
  auto* show = child(*screen, "Opener")->addComponent<MUI_Show_ScreenKeyboard>();
  show->keyboard = k;
  // The link runs from the opener to the field only. The field has no pointer back, so a gamepad
  // click has to find the opener among its siblings.
  show->inputField = target;
  step();

  target->Click();
  EXPECT_TRUE(target->selected) << "a pointer click edits in place where there is no system keyboard";
  EXPECT_FALSE(k->object().activeInHierarchy());
  // Ends the editing begun by the pointer click, so that the unselected field below is the
  // starting state the gamepad click has to keep.
  target->SetKeyboardInputActive(false);

  target->ControllerClick();
  EXPECT_FALSE(target->selected);
  EXPECT_TRUE(k->object().activeInHierarchy()) << "the gamepad always goes to the game's keyboard";
}

TEST_F(OnScreenKeyboard, MissingKeysAreReportedAndTheRestWorks) {
  MUI_ScreenKeyboard* k = makeKeyboard({"z", "SHIFT", "SYMBOLS", "input"});
  // The search for the keys happens on opening, so the reports appear now. Each missing part is
  // logged once, and the search carries on after it.
  k->Show(nullptr, "", nullptr);
  EXPECT_EQ(e.log().count("Can't find key button for key z"), 1u);
  EXPECT_EQ(e.log().count("Can't find key button for key SHIFT"), 1u);
  EXPECT_EQ(e.log().count("Can't find key button for key SYMBOLS"), 1u);
  EXPECT_EQ(e.log().count("inputText missing"), 1u);
  EXPECT_EQ(e.log().countContaining("Can't find key button"), 3u);
  EXPECT_EQ(keyLabel(*k, 0), "q");
  // The key object is missing, but the press is handled by name, so the page still turns and the
  // keys that were found get their new labels.
  k->OnKeyPressed("SYMBOLS");
  EXPECT_EQ(keyLabel(*k, 0), "1") << "the keys still fill";
  k->OnKeyPressed("x");  // nowhere to queue it: nothing happens
  // There is neither a line to read nor a field to write to, and ENTER must still close the
  // keyboard.
  k->OnKeyPressed("ENTER");
  EXPECT_FALSE(k->object().activeInHierarchy());
}

}  // namespace
