// The developer console: messages held before it exists, lost while it is hidden, the prefix
// filter, wrapping to the screen width, clipping to the screen height, one console per run and
// the letter size from the screen's density.
#include "core/dev_console.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/test_engine.hpp"
#include "engine/platform/screen.hpp"
#include "engine/res/resources.hpp"
#include "engine/res/template.hpp"
#include "engine/scene/world.hpp"

namespace {

// A line feed at the very end adds no empty last line: "one\ntwo\n" gives two entries, so back()
// is the newest message.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The suite carries the console's name; the console itself is `Console` here.
using Console = ::DevConsole;

// The suite hides the global class name inside this namespace, which is why the alias above is
// taken first. Wrapping and clipping depend on the screen, so its size is fixed at 1280 by 720 for
// each test.
class DevConsole : public ::testing::Test {
 protected:
  DevConsole() {
    Console::resetStatics();
    eng::Screen::setResolution(1280, 720, false);
  }
  ~DevConsole() override { Console::resetStatics(); }

  // A console as the template builds it: the text under a parent of scale 1 (one unit a pixel).
  Console& console(std::vector<std::string> prefixes = {}) {
    // The fields are filled in after the component is added but before the first step, and the
    // tests step once before they expect logging to reach the text. With no prefixes given, all
    // messages pass. The tests widen or heighten the text by scaling Corner, its parent.
    eng::SceneObject* root = e.world().createObject("DevConsole");
    eng::SceneObject* corner = e.world().createObject("Corner");
    corner->transform().setParent(&root->transform(), false);
    eng::SceneObject* text = e.world().createObject("Text");
    text->transform().setParent(&corner->transform(), false);
    auto* tm = text->addComponent<eng::TextMesh>();
    tm->setFontSize(16);
    tm->setCharacterSize(10);
    auto* c = root->addComponent<Console>();
    c->textUI = tm;
    c->outputToDebugLog = false;
    c->filterLogPrefixes = std::move(prefixes);
    return *c;
  }
  static const std::string& shown(const Console& c) { return c.textUI->text(); }

  eng::TestEngine e{eng::TestEngineOptions{.contentRoots = eng::defaultContentRoots()}};
};

TEST_F(DevConsole, MessagesBeforeTheConsoleAppearWholeAtItsStart) {
  Console::Log("alpha");
  // This message already ends its line and gets no second line feed, and the empty one after it
  // adds nothing at all.
  Console::Log("beta\n");
  Console::Log("");
  EXPECT_EQ(Console::startText, "alpha\nbeta\n") << "each message ends with one line feed";
  EXPECT_FALSE(Console::IsLogging());
  // The filter would reject both held messages, so their appearance shows that it is not applied
  // to them.
  Console& c = console({"gamma"});
  e.step();
  EXPECT_TRUE(Console::IsLogging());
  EXPECT_EQ(shown(c), "alpha\nbeta\n") << "the held messages are shown unfiltered";
  EXPECT_TRUE(Console::startText.empty());
  Console::Log("delta");
  Console::Log("Gamma ray");
  EXPECT_EQ(shown(c), "alpha\nbeta\nGamma ray\n") << "later messages pass the filter";
}

TEST_F(DevConsole, TheHeldTextKeepsOnlyItsNewestPart) {
  // The messages come to about 179,000 characters, which has to exceed the limit for anything to
  // be cut. A line is at most 20 characters long, so the margin of 64 below leaves room for the
  // cut to move on to the next line start.
  for (int i = 0; i < 9000; ++i) Console::Log("message number " + std::to_string(i));
  const std::string& held = Console::startText;
  EXPECT_LE(held.size(), Console::kStartTextLimit);
  EXPECT_GT(held.size(), Console::kStartTextLimit - 64) << "no more than one line is given up to the limit";
  EXPECT_TRUE(held.ends_with("message number 8999\n"));
  EXPECT_TRUE(held.starts_with("message number ")) << "the kept part begins at a line";
}

TEST_F(DevConsole, AHiddenConsoleLosesItsMessagesAndClearEmptiesOnlyTheBuffer) {
  Console& c = console();
  e.step();
  Console::Log("one");
  c.object().setActive(false);
  // Neither shown nor held: this message is missing from the text once the console is active
  // again.
  Console::Log("two");
  // Written directly, because the clear that follows must empty the held text even while the
  // console is hidden.
  Console::startText = "held\n";
  Console::Clear();
  EXPECT_TRUE(Console::startText.empty());
  EXPECT_EQ(shown(c), "one\n") << "hidden: the shown text stays";
  c.object().setActive(true);
  Console::Log("three");
  EXPECT_EQ(shown(c), "one\nthree\n");
  Console::Clear();
  EXPECT_EQ(shown(c), "");
}

TEST_F(DevConsole, APrefixMatchesOnlyAtTheStartInAnyCase) {
  // A prefix needs no word end after it, so "aiPilot" passes for "Ai". A message shorter than the
  // prefix fails, as does one with a space before it, and "Netz" fails because the colon belongs
  // to the prefix.
  const struct {
    const char* message;
    bool passes;
  } cases[] = {{"Net: up", true}, {"NET:down", true},    {"net:", true}, {"aiPilot 3 turns", true},
               {"AI", true},      {"the Net: x", false}, {"Ne", false},  {" net: x", false},
               {"a", false},      {"", false},           {"Netz", false}};
  Console& dc = console({"net:", "Ai"});
  e.step();
  for (const auto& c : cases) {
    // Shown text accumulates, so it is emptied first and each check sees just its own message.
    Console::Clear();
    Console::Log(c.message);
    EXPECT_EQ(shown(dc), c.passes ? std::string(c.message) + "\n" : "") << '"' << c.message << '"';
  }
}

TEST_F(DevConsole, ALongMessageBreaksAtTheLastSpaceThatFits) {
  Console& c = console();
  e.step();
  std::string message;
  // Long and one-letter words alternate, so the breaks fall after words of different widths.
  for (int i = 0; i < 60; ++i) message += (i % 3 == 0 ? "aircraft " : i % 3 == 1 ? "w " : "observation ");
  message += "end";
  const std::string wrapped = c.Wrap(message);
  const std::vector<std::string> lines = linesOf(wrapped);
  ASSERT_GT(lines.size(), 2u) << wrapped;
  std::string joined;
  for (const std::string& l : lines) joined += l;
  // The line feed goes in before the space and does not replace it, so joining the lines gives
  // back the message exactly.
  EXPECT_EQ(joined, message) << "only line feeds are added";
  const float width = 1280;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(c.textUI->textWidthOf(lines[i]), width) << i;
    if (i > 0) {
      EXPECT_EQ(lines[i].front(), ' ') << "a continuation begins with the space broken at";
    }
    if (i + 1 < lines.size()) {
      // The next word would not have fitted on this line.
      const std::string& next = lines[i + 1];
      // The search starts at 1 to skip the leading space. On the last word it finds nothing, and
      // substr then takes the whole rest.
      const std::size_t wordEnd = next.find(' ', 1);
      EXPECT_GT(c.textUI->textWidthOf(lines[i] + next.substr(0, wordEnd)), width) << i;
    }
  }
}

TEST_F(DevConsole, AWordWiderThanTheScreenStaysWhole) {
  Console& c = console();
  e.step();
  const std::string giant(400, 'W');
  ASSERT_GT(c.textUI->textWidthOf(giant), 1280) << "the fixture word must be too wide";
  EXPECT_EQ(c.Wrap(giant), giant);
  // The first space after the giant word is the earliest place to break, and what remains fits on
  // one line.
  EXPECT_EQ(c.Wrap(giant + " a b"), giant + "\n a b");
  EXPECT_EQ(c.Wrap("short words only"), "short words only");
  // A parent scale makes the text wider on screen: the same words then break.
  c.textUI->transform().parent()->setLocalScale({20, 1, 1});
  // At a scale of 20, any text wider than 64 unscaled pixels passes the 1280 of the screen.
  EXPECT_NE(c.Wrap("short words only"), "short words only");
}

TEST_F(DevConsole, TextTallerThanTheScreenLosesWholeLinesFromTheTop) {
  Console& c = console();
  e.step();
  for (int i = 0; i < 200; ++i) Console::Log("line " + std::to_string(i));
  const std::vector<std::string> lines = linesOf(shown(c));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "line 199");
  // Skips the five characters of "line " to read the number of the oldest line kept.
  const int first = std::stoi(lines.front().substr(5));
  EXPECT_GT(first, 0) << "200 lines of 16 pixels do not fit 720 pixels";
  // The numbers run on without a gap, so lines are lost at the top and nowhere else.
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], "line " + std::to_string(first + i));
  EXPECT_LE(c.textUI->textSizeOf(shown(c)).y, 720.0f);
  // Puts the last dropped line back on top; the text must then be too tall, or the clipping went
  // too far.
  const std::string oneMore = "line " + std::to_string(first - 1) + "\n" + shown(c);
  EXPECT_GT(c.textUI->textSizeOf(oneMore).y, 720.0f) << "no line more than needed was dropped";
  // A single line that is taller than the screen is kept: there is no line feed to cut at.
  c.textUI->setText("only");
  c.textUI->transform().parent()->setLocalScale({1, 100, 1});
  // Called directly, since the text was set without going through Log. One line is now 16 * 100 =
  // 1600 pixels high against 720.
  c.ClipText();
  EXPECT_EQ(shown(c), "only");
}

TEST_F(DevConsole, ASecondConsoleRemovesItself) {
  Console& first = console();
  // A Ref turns false when its object is destroyed, so it can be tested after the second console
  // is gone, where a plain pointer would dangle.
  const eng::Ref<eng::SceneObject> second(&console().object());
  e.step();
  EXPECT_EQ(Console::instance.get(), &first);
  EXPECT_FALSE(second);
  // The remaining console has to give up the instance when it goes, otherwise later messages would
  // be sent to a destroyed object.
  e.world().destroy(&first.object());
  e.step();
  EXPECT_FALSE(Console::IsLogging());
  Console::Log("after");
  EXPECT_EQ(Console::startText, "after\n") << "without a console messages are held again";
}

TEST_F(DevConsole, TheLetterSizeFollowsTheScreenDensity) {
  // The half rows fix the ratio at one pixel per 10.16 dots per inch: 127 gives 12.5 and 381 gives
  // 37.5, rounded to the even 12 and 38. So 96 gives 9.4 and becomes 9. A density that is zero,
  // negative or not finite gives no size.
  const struct {
    float dpi;
    std::optional<int> size;
  } cases[] = {{160, 16},
               {96, 9},
               {127, 12},  // 12.5: a half goes to the even neighbour
               {381, 38},  // 37.5
               {577, 57},
               {0, std::nullopt},
               {-3, std::nullopt},
               {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
               {std::numeric_limits<float>::infinity(), std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(Console::FontSizeForDpi(c.dpi), c.size) << c.dpi;
}

TEST_F(DevConsole, TheTemplateDrawsSixteenPixelLettersUnderItsOwnCamera) {
  auto tpl = e.resources().load<eng::Template>("DEV/DevConsole");
  ASSERT_TRUE(tpl);
  Console::Log("before");
  eng::SceneObject* root = e.world().instantiate(*tpl);
  e.step();
  auto* c = root->getComponent<Console>();
  ASSERT_TRUE(c && c->textUI);
  EXPECT_EQ(Console::instance.get(), c);
  EXPECT_EQ(c->textUI->fontSize(), 16) << "a headless screen tells no density";
  EXPECT_EQ(c->textUI->lineHeight(), 16.0f) << "one unit a pixel";
  EXPECT_EQ(c->textUI->text(), "before\n");
  auto* cam = root->getComponentInChildren<eng::Camera>(true);
  ASSERT_TRUE(cam);
  // The orthographic size is half the view height, so 720 / 2 = 360 makes one unit cover one
  // pixel.
  EXPECT_EQ(cam->orthographicSize, 360.0f);
  eng::Screen::setResolution(1920, 1080, false);
  e.step();
  EXPECT_EQ(cam->orthographicSize, 540.0f) << "the view follows the screen";
  const eng::Vec3 corner = c->textUI->transform().parent()->localPosition();
  // The view is centred on the origin: its left edge is at -1920 / 2 and its top at 1080 / 2, and
  // the text corner sits 4 units inside both.
  EXPECT_EQ(corner.x, -960.0f + 4);
  EXPECT_EQ(corner.y, 540.0f - 4);
}

}  // namespace
