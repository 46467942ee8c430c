// Text fitting: wrapping (with justification, line-break removal and Chinese and Korean
// breaking), shrinking into a box, cutting with "...", the shadow copy and undistorted glyphs.
// Texts use a monospaced font, so every character has the same measurable width.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/mui_data.hpp"
#include "engine/render/font.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_message.hpp"
#include "ui/mui_text.hpp"
#include "ui/mui_util.hpp"
#include "ui/ui_test_support.hpp"

using eng::Vec3;

namespace {

std::vector<std::string> linesOf(const std::string& s) {
  std::vector<std::string> out{""};
  for (char c : s) {
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

class TextFitting : public uitest::UiTest {
 protected:
  void SetUp() override {
    mono = eng::Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
    ASSERT_TRUE(mono);
  }
  // A text object (under `parent` when given) in the monospaced font.
  eng::TextMesh* makeText(const std::string& name, const std::string& text, eng::SceneObject* parent = nullptr) {
    eng::SceneObject* o = eng::SceneObject::create(name);
    if (parent) o->transform().setParent(&parent->transform(), false);
    auto* tm = o->addComponent<eng::TextMesh>();
    tm->setFont(mono);
    tm->setCharacterSize(0.1f);
    tm->setText(text);
    return tm;
  }
  // The world width of one character of `tm`.
  static float charWidth(const eng::TextMesh& tm) { return tm.characterWidth(U'a') * tm.transform().lossyScale().x; }
  std::shared_ptr<eng::Font> mono;
};

TEST_F(TextFitting, LineBreakRemovalKeepsTheFirstBreaksAndEmptyLines) {
  struct Case {
    const char* text;
    bool singleOnly;
    int keep;
    const char* expected;
  };
  for (const Case c : {Case{"A\nB\nC\n\nD", true, 1, "A\nB C\n\nD"}, Case{"A\nB\nC\n\nD", true, 0, "A B C\n\nD"},
                       Case{"\nA\nB\n", true, 0, "\nA B\n"}, Case{"A\nB\nC\n\nD", false, 1, "A\nB C  D"},
                       Case{"A\nB", false, 5, "A\nB"}}) {
    SCOPED_TRACE(c.text);
    const std::string got =
        c.singleOnly ? TextSize::RemoveSingleLineBreaks(c.text, c.keep) : TextSize::RemoveLineBreaks(c.text, c.keep);
    EXPECT_EQ(got, c.expected);
  }
}

TEST_F(TextFitting, WrapsAtSpacesAndLeavesFittingTextsAlone) {
  eng::TextMesh* tm = makeText("T", "aaa bbb ccc");
  TextSize ts(*tm);
  const float c = charWidth(*tm);
  ASSERT_GT(c, 0);
  EXPECT_NEAR(ts.GetCharWidth(U' '), c, 1e-5f) << "the space is measured between two letters";
  ts.FitToWidth(8 * c, false, false, 0, false, false);
  EXPECT_EQ(tm->text(), "aaa bbb\nccc");

  // A text whose summed width fits keeps its author's breaks even when removal is asked for.
  tm->setText("aa\nbb");
  ts.FitToWidth(8 * c, true, false, 0, false, false);
  EXPECT_EQ(tm->text(), "aa\nbb");

  // A word wider than the line is never split.
  tm->setText("aaaaaaaaaaaa bb");
  ts.FitToWidth(5 * c, false, false, 0, false, false);
  EXPECT_EQ(tm->text(), "aaaaaaaaaaaa\nbb");

  // Paragraphs wrap one by one; a trailing space is dropped.
  tm->setText("aaa bbb ccc\nddd eee ");
  ts.FitToWidth(8 * c, false, false, 0, false, false);
  EXPECT_EQ(tm->text(), "aaa bbb\nccc\nddd eee");
}

TEST_F(TextFitting, JustificationRoundsHalfASpaceDown) {
  eng::TextMesh* tm = makeText("T", "x");
  TextSize ts(*tm);
  const float s = ts.GetCharWidth(U' ');
  struct Case {
    float gapInSpaces;
    std::u32string expected;
  };
  for (const Case& c : {Case{2.5f, U"aa   bb"}, Case{2.6f, U"aa    bb"}, Case{0.9f, U"aa bb"}}) {
    SCOPED_TRACE(c.gapInSpaces);
    EXPECT_EQ(ts.JustifyLine({U"aa", U" bb"}, 0, c.gapInSpaces * s), c.expected);
  }
  // Extra spaces go round the words but the last; one word takes them all.
  EXPECT_EQ(ts.JustifyLine({U"a", U" b", U" c"}, 0, 3 * s), U"a   b  c");
  EXPECT_EQ(ts.JustifyLine({U"solo"}, 0, 2 * s), U"solo  ");
  EXPECT_EQ(ts.JustifyLine({}, 0, 10 * s), U"");
  EXPECT_EQ(tm->text(), "x") << "measuring puts the text back";
}

TEST_F(TextFitting, JustifiedLinesFillTheWidthButEachParagraphsLast) {
  eng::TextMesh* tm = makeText("T", "aa bb cc dd ee ff gg\nhh ii");
  TextSize ts(*tm);
  const float c = charWidth(*tm);
  ts.FitToWidth(9.7f * c, false, false, 0, true, false);
  const auto lines = linesOf(tm->text());
  ASSERT_EQ(lines.size(), 4u) << tm->text();
  EXPECT_EQ(lines[0], "aa  bb  cc") << "a gap of 1.7 spaces gets two";
  EXPECT_EQ(lines[1], "dd ee ff") << "a gap under one space gets none";
  EXPECT_EQ(lines[2], "gg") << "a paragraph's last line keeps single spaces";
  EXPECT_EQ(lines[3], "hh ii");
}

TEST_F(TextFitting, WideCharactersBreakAnywhereOnlyInChineseAndKoreanMode) {
  // Greek letters stand in for ideographs: everything above U+00FF breaks like them.
  const std::string wide = "\u03b1\u03b2\u03b3\u03b4\u03b5\u03b6\u03b7\u03b8";
  eng::TextMesh* tm = makeText("T", wide);
  const float c = charWidth(*tm);
  {
    TextSize ts(*tm);
    ts.FitToWidth(3.5f * c, false, false, 0, false, false);
    EXPECT_EQ(tm->text(), wide) << "without the mode a run without spaces stays whole";
  }
  MUI_data::lineBreakCH = true;
  tm->setText(wide);
  TextSize ts(*tm);
  ts.FitToWidth(3.5f * c, false, false, 0, false, false);
  const auto lines = linesOf(tm->text());
  EXPECT_GT(lines.size(), 2u) << tm->text();
  for (const auto& l : lines) EXPECT_LE(mui::toUtf32(l).size(), 3u) << tm->text();

  // Mostly Latin: wrapped at spaces only, even with the mode on.
  tm->setText("abcdefgh \u03b1\u03b2\u03b3\u03b4");
  ts.FitToWidth(6 * c, false, false, 0, false, false);
  EXPECT_EQ(tm->text(), "abcdefgh\n\u03b1\u03b2\u03b3\u03b4");
}

TEST_F(TextFitting, TheLineBreakComponentWrapsInItsParentsUnits) {
  eng::SceneObject* window = eng::SceneObject::create("Window");
  window->transform().setLocalScale({2, 2, 1});
  eng::TextMesh* tm = makeText("T", "aaa bbb ccc ddd", window);
  const float c = charWidth(*tm);  // world units, the window's scale included
  auto* lb = tm->object().addComponent<MUI_setup_LineBreak>();
  lb->wantedWidth = 8.5f * c / 2;  // eight and a half characters, in the window's units
  auto* r = tm->object().getComponent<eng::Renderer>();
  EXPECT_FALSE(r->enabled()) << "the unwrapped text is never shown";
  e.step();
  EXPECT_TRUE(r->enabled());
  EXPECT_EQ(tm->text(), "aaa bbb\nccc ddd");

  tm->setText("eee fff ggg");
  e.step();
  EXPECT_EQ(tm->text(), "eee fff ggg") << "nothing happens without TextChanged";
  eng::sendMessage(tm->object(), mui_msg::TextChanged);
  EXPECT_EQ(tm->text(), "eee fff\nggg") << "TextChanged wraps at once";

  // The author's breaks removed, but not in Chinese and Korean mode.
  lb->removeLineBreaks = true;
  tm->setText("aa\nbb\ncc dd ee");
  lb->BreakNow();
  EXPECT_EQ(tm->text(), "aa bb cc\ndd ee");
  MUI_setup_LineBreak::dontRemoveLineBreaks = true;
  tm->setText("aa\nbb\ncc dd ee");
  lb->BreakNow();
  EXPECT_EQ(tm->text(), "aa\nbb\ncc dd ee");
}

TEST_F(TextFitting, BreakLinesFromLineNarrowsOnlyTheTextBelowIt) {
  EXPECT_EQ(MUI_setup_LineBreak::IndexOfNth("a\nb\nc", '\n', 2), 3);
  EXPECT_EQ(MUI_setup_LineBreak::IndexOfNth("a\nb\nc", '\n', 0), 1) << "nth <= 1 is the first";
  EXPECT_EQ(MUI_setup_LineBreak::IndexOfNth("a\nb\nc", '\n', 3), -1);
  EXPECT_EQ(MUI_setup_LineBreak::IndexOfNth("a\nb\nc", '\n', 1, 2), 3);

  eng::TextMesh* tm = makeText("T", "head line one\naaa bbb ccc");
  const float c = charWidth(*tm);
  auto* lb = tm->object().addComponent<MUI_setup_LineBreak>();
  lb->wantedWidth = 100;
  e.step();
  lb->BreakLinesFromLine(1, 4 * c);
  EXPECT_EQ(tm->text(), "head line one\naaa\nbbb\nccc");
  EXPECT_EQ(lb->wantedWidth, 100.0f);
  lb->BreakLinesFromLine(9, 4 * c);
  EXPECT_EQ(tm->text(), "head line one\naaa\nbbb\nccc") << "fewer breaks: nothing changes";
}

TEST_F(TextFitting, TheTextAreaShrinksByTheSmallerFactorTwoFramesAfterAChange) {
  eng::SceneObject* box = eng::SceneObject::create("Box");
  box->transform().setLocalScale({2, 1, 1});
  eng::TextMesh* tm = makeText("T", "aaaa\nbbbb", box);
  tm->transform().setLocalScale({0.5f, 0.5f, 1});
  const eng::Vec3 size = tm->object().getComponent<eng::Renderer>()->bounds().size();
  auto* area = tm->object().addComponent<MUI_setup_TextArea>();
  // In the box's units: the text is twice as wide as W and 1.5 times as high as H.
  area->W = size.x / 2 / 2;
  area->H = size.y / 1.5f;
  e.step();
  e.step();
  EXPECT_EQ(tm->transform().localScale().x, 0.5f) << "not yet";
  e.step();
  EXPECT_NEAR(tm->transform().localScale().x, 0.25f, 1e-5f);
  EXPECT_NEAR(tm->transform().localScale().y, 0.25f, 1e-5f);

  // A text that fits keeps its own scale, also after a change.
  tm->setText("a");
  eng::sendMessage(tm->object(), mui_msg::TextChanged);
  e.stepFrames(3);
  EXPECT_EQ(tm->transform().localScale(), (Vec3{0.5f, 0.5f, 1}));

  // "Calculate" fits at once.
  tm->setText("aaaaaaaa");
  eng::sendMessage(tm->object(), mui_msg::Calculate);
  EXPECT_LT(tm->transform().localScale().x, 0.5f);
}

TEST_F(TextFitting, CutTextsKeepTheLongestPrefixThatFitsWithTheSuffix) {
  eng::SceneObject* row = eng::SceneObject::create("Row");
  row->transform().setLocalScale({2, 1, 1});
  eng::TextMesh* tm = makeText("T", "abcdefghijklmnopqrstuvwxyz", row);
  const float c = charWidth(*tm);  // world
  struct Case {
    const char* text;
    float widthInChars;  // the allowed width, in characters of the world
    const char* expected;
  };
  for (const Case k : {Case{"abcdefghijklmnopqrstuvwxyz", 10.5f, "abcdefg..."}, Case{"short", 10.5f, "short"},
                       Case{"abcdef", 2.5f, "..."}, Case{"", 1, ""}}) {
    SCOPED_TRACE(k.text);
    tm->setText(k.text);
    auto* cut = tm->object().addComponent<MUI_cut_TextArea>();
    cut->W = k.widthInChars * c / 2;  // in the row's units
    e.step();
    EXPECT_EQ(tm->text(), k.expected);
    eng::destroy(cut);
    e.step();
  }
}

TEST_F(TextFitting, TheShadowAppearsOnTheFourthFrameAndFollowsTheText) {
  eng::SceneObject* window = eng::SceneObject::create("Window");
  window->transform().setLocalScale({0.5f, 0.5f, 1});
  eng::TextMesh* tm = makeText("Title", "Hello", window);
  tm->transform().setLocalScale({0.3f, 0.3f, 1});
  tm->setColor(eng::Color::white());
  tm->object().addComponent<MUI_setup_LineBreak>()->wantedWidth = 100;
  auto* shadow = tm->object().addComponent<MUI_CreateTextShadow>();
  for (int frame = 1; frame <= 3; ++frame) {
    e.step();
    EXPECT_FALSE(shadow->shadowObject) << "frame " << frame;
  }
  e.step();
  eng::SceneObject* s = shadow->shadowObject.get();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name(), "Shadow");
  EXPECT_EQ(s->transform().parent(), &tm->transform());
  EXPECT_EQ(s->transform().localPosition(), shadow->shadowOffset);
  EXPECT_EQ(s->transform().localScale(), (Vec3{1, 1, 1}));
  auto* stm = s->getComponent<eng::TextMesh>();
  ASSERT_NE(stm, nullptr);
  EXPECT_EQ(stm->text(), "Hello");
  EXPECT_EQ(stm->color(), shadow->shadowColor);
  e.step();
  EXPECT_EQ(s->getComponent<MUI_setup_LineBreak>(), nullptr) << "the copy does not fit itself again";
  EXPECT_EQ(s->getComponent<MUI_CreateTextShadow>(), nullptr);
  EXPECT_TRUE(s->getComponent<eng::Renderer>()->enabled());

  // Changed without "TextChanged": followed within a frame, and the scale is not applied twice.
  tm->setText("World");
  e.step();
  EXPECT_EQ(stm->text(), "World");
  EXPECT_EQ(s->transform().localScale(), (Vec3{1, 1, 1}));
  EXPECT_NEAR(s->transform().lossyScale().x, tm->transform().lossyScale().x, 1e-6f);

  // With "TextChanged" the shadow goes and a new one comes on the fourth frame.
  eng::Ref<eng::SceneObject> old = s;
  eng::sendMessage(tm->object(), mui_msg::TextChanged);
  e.step();
  EXPECT_FALSE(old);
  e.stepFrames(2);
  EXPECT_FALSE(shadow->shadowObject);
  e.step();
  ASSERT_TRUE(shadow->shadowObject);
  EXPECT_EQ(tm->transform().childCount(), 1) << "one shadow, not a shadow of the shadow";
}

TEST_F(TextFitting, TextScaleUndoesAnUnevenParentAndFontColorReachesTheMaterial) {
  eng::SceneObject* bar = eng::SceneObject::create("Bar");
  bar->transform().setLocalScale({4, 2, 1});
  eng::TextMesh* tm = makeText("T", "x", bar);
  tm->transform().setLocalScale({1, 0.2f, 1});
  auto* ts = tm->object().addComponent<MUI_setup_TextScale>();
  tm->setColor(eng::Color{1, 0.5f, 0, 1});
  tm->object().addComponent<MUI_setup_FontColor>();
  e.step();
  EXPECT_NEAR(tm->transform().localScale().x, 0.2f * 2 / 4, 1e-6f);
  EXPECT_NEAR(tm->transform().lossyScale().x, tm->transform().lossyScale().y, 1e-6f);
  EXPECT_EQ(tm->object().getComponent<eng::Renderer>()->materialFor(0)->getColor("_Color"), tm->color());

  ts->CalculateAuto();
  EXPECT_EQ(tm->characterSize(), 1.0f);
  EXPECT_EQ(tm->fontSize(), 30);
  EXPECT_NEAR(tm->transform().localScale().y, 0.2f, 1e-6f);
  EXPECT_NEAR(tm->transform().localScale().x, 0.1f, 1e-6f);
}

}  // namespace
