/*
 * Measures, wraps, justifies, shrinks, cuts and shadows the text of text meshes. Character widths
 * come from writing a trial string into the mesh and reading the size of the drawn box, so
 * measuring disturbs the visible text and whoever starts it must put the text back or set a new
 * one. The widths are in world units and are cached per character; the limits W, H and wantedWidth
 * are therefore multiplied by the scale of the ancestors before they are compared. Fitting and
 * shadowing wait a few updates, counted down in a delay field, while a wrap runs in the update
 * that finds breakLine set.
 */
#include "ui/mui_text.hpp"

#include <algorithm>
#include <cmath>

#include "core/mui_data.hpp"
#include "engine/math/mathf.hpp"
#include "engine/scene/world.hpp"
#include "ui/mui_util.hpp"

namespace {

// The world box of what draws the text: its renderer's bounds, else the text mesh's own.
eng::Bounds drawnBounds(const eng::Renderer* r, const eng::TextMesh* tm) {
  // With neither a renderer nor a text mesh the result is a default box.
  if (r) return r->bounds();
  return tm ? tm->bounds() : eng::Bounds{};
}

// Tells a clipped scroll area above `o` that what it holds changed size.
void notifyClippedScroll(const eng::SceneObject& o) {
  if (eng::Component* area = mui::componentInAncestors(o, "MUI_ClippedScroll", false))
    mui::callOperation(*area, "ContentsChanged");
}

// Only the 52 unaccented letters count. Digits, spaces, punctuation and accented letters weigh on
// the other side when wrapLine decides how to break.
bool isLatinLetter(char32_t c) { return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z'); }

}  // namespace

// ---- TextSize --------------------------------------------------------------------------------

TextSize::TextSize(eng::TextMesh& mesh) : textMesh(&mesh), renderer(mesh.getComponent<eng::Renderer>()) { getSpace(); }

std::u32string TextSize::toCodePoints(std::string_view utf8) { return mui::toUtf32(utf8); }

// Leaves `s` in the mesh; the callers save the old text first and restore it. The renderer is
// looked up again here in case it was added after this object was built.
float TextSize::measure(std::u32string_view s) {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  tm->setText(mui::toUtf8(s));
  if (!renderer) renderer = tm->getComponent<eng::Renderer>();
  return drawnBounds(renderer.get(), tm).size().x;
}

// The cached width is valid only for the scale at which it was measured, which is why FitToWidth
// can be told to empty the cache. Without a mesh the 0 is returned but not stored.
float TextSize::GetCharWidth(char32_t c) {
  if (auto it = dict.find(c); it != dict.end()) return it->second;
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  const std::string before = tm->text();
  const float w = measure(std::u32string(1, c));
  tm->setText(before);
  dict[c] = w;
  return w;
}

void TextSize::getSpace() {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return;
  const std::string before = tm->text();
  // A lone space measures as nothing on the mesh; between two letters it shows its advance.
  const float a = measure(U"a");
  const float aSpaceA = measure(U"a a");
  tm->setText(before);
  // If "a" is 0.5 wide and "a a" 1.3, the space is 0.3. This entry must be in place before a space
  // is looked up, or GetCharWidth would measure a lone one.
  dict[U'a'] = a;
  dict[U' '] = aSpaceA - 2 * a;
}

// Adds up single characters regardless of lines, so two lines of width 3 count as 6.
float TextSize::GetTextWidth(std::u32string_view s) {
  float sum = 0;
  for (char32_t c : s) sum += GetCharWidth(c);
  return sum;
}

float TextSize::width() {
  eng::TextMesh* tm = textMesh.get();
  return tm ? GetTextWidth(toCodePoints(tm->text())) : 0.0f;
}

float TextSize::height() const { return drawnBounds(renderer.get(), textMesh.get()).size().y; }

// Keeps the first n breaks and turns the later ones into spaces: with n 1, "a\nb\nc" becomes "a\nb
// c". Working on bytes is sound, because in UTF-8 the byte of a line break does not occur inside a
// longer character.
std::string TextSize::RemoveLineBreaks(std::string_view a, int n) {
  std::string out(a);
  for (char& c : out) {
    if (c != '\n') continue;
    if (n > 0)
      --n;
    else
      c = ' ';
  }
  return out;
}

// With n 0, "a\nb\n\nc" becomes "a b\n\nc". Breaks that do not stand alone are passed over without
// using up n.
std::string TextSize::RemoveSingleLineBreaks(std::string_view a, int n) {
  std::string out(a);
  const std::size_t len = a.size();
  for (std::size_t i = 0; i < len; ++i) {
    if (a[i] != '\n') continue;
    // Only a break inside the text that stands alone: empty lines and breaks at either end stay.
    const bool single = i > 0 && i + 1 < len && a[i - 1] != '\n' && a[i + 1] != '\n';
    if (!single) continue;
    if (n > 0)
      --n;
    else
      out[i] = ' ';
  }
  return out;
}

void TextSize::FitToWidth(float wantedWidth, bool removeLB, bool removeSingleLB, int leaveFirstNbreaks,
                          bool justifyLines, bool resetDictionary) {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return;
  if (resetDictionary) {
    // The space goes back in at once, since clearing the cache removed it too.
    dict.clear();
    getSpace();
  }
  // A text that fits as a whole is left exactly as it is, its line breaks included.
  if (width() <= wantedWidth) return;

  std::string text = tm->text();
  // From here on the mesh holds an empty text, which each measurement puts back, until the wrapped
  // text is set at the end. The saved copy is the only one in between.
  tm->setText("");
  // The removal of single breaks wins when both flags are set, and dontRemoveLineBreaks overrides
  // the two of them.
  if (removeSingleLB && !MUI_setup_LineBreak::dontRemoveLineBreaks)
    text = RemoveSingleLineBreaks(text, leaveFirstNbreaks);
  else if (removeLB && !MUI_setup_LineBreak::dontRemoveLineBreaks)
    text = RemoveLineBreaks(text, leaveFirstNbreaks);

  std::u32string out;
  const std::u32string all = toCodePoints(text);
  std::size_t begin = 0;
  // Each paragraph is wrapped on its own so that the remaining breaks survive. "ab\n\ncd" gives
  // "ab", an empty paragraph and "cd"; the search that finds no further break marks the last one.
  for (;;) {
    const std::size_t end = all.find(U'\n', begin);
    const std::u32string_view paragraph =
        std::u32string_view(all).substr(begin, end == std::u32string::npos ? std::u32string::npos : end - begin);
    out += wrapLine(paragraph, wantedWidth, justifyLines);
    if (end == std::u32string::npos) break;
    out += U'\n';
    begin = end + 1;
  }
  tm->setText(mui::toUtf8(out));
}

std::u32string TextSize::wrapLine(std::u32string_view s, float w, bool justifyLine) {
  eng::TextMesh* tm = textMesh.get();
  const std::string before = tm ? tm->text() : std::string();

  bool chMode = false;
  if (MUI_data::lineBreakCH) {
    const auto latin = std::count_if(s.begin(), s.end(), isLatinLetter);
    // Half is rounded down: "12 ok" has 5 characters and 2 Latin letters, 2 <= 2, so it is broken
    // in the Chinese and Korean way.
    chMode = latin <= static_cast<std::ptrdiff_t>(s.size() / 2);
  }
  // A width of 0 means no wrapping.
  if (w == 0 || s.empty()) return std::u32string(s);
  const bool justify = justifyLine && !chMode;

  // A word carries the space before it, because the space that closes one word is then added to
  // the next. With letters 1 wide, spaces 0.5 and w 5, "aa bb cc" places "aa" (2) and " bb" (4.5);
  // " cc" no longer fits and becomes "\ncc", giving "aa bb\ncc".
  std::u32string result;
  std::u32string word;
  float lineWidth = 0;
  float wordWidth = 0;
  std::vector<std::u32string> lineWords;
  const std::size_t last = s.size() - 1;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char32_t c = s[i];
    const float cw = GetCharWidth(c);
    if (c == U' ' || i == last) {
      // The last character closes the last word (a trailing space is dropped).
      if (i == last && c != U' ') word += c;
      // The comparison below is strict, so a line that would come out exactly w wide is broken.
      const float t = lineWidth + wordWidth;
      if (t < w) {
        if (justify) {
          lineWords.push_back(word);
          // Passing w as the width of the words leaves nothing to fill, so the last line is joined
          // without extra blanks.
          if (i == last) result += JustifyLine(lineWords, w, w);
        } else {
          result += word;
        }
        lineWidth = t;
      } else {
        // The word starts a new line: its leading space becomes the line break.
        std::u32string broken = word;
        // The first word of a paragraph has no leading space and so gets no break, even when it is
        // too wide by itself; this keeps an empty line from appearing above it.
        std::replace(broken.begin(), broken.end(), U' ', U'\n');
        if (justify) {
          // Closes the line before the break, using its width without the new word. lineWords is
          // still empty when the very first word is too wide, and JustifyLine then returns
          // nothing.
          result += JustifyLine(lineWords, lineWidth, w);
          lineWords.clear();
          lineWords.push_back(broken);
          if (i == last) result += JustifyLine(lineWords, w, w);
        } else {
          result += broken;
        }
        lineWidth = wordWidth;
      }
      word.clear();
      wordWidth = 0;
    }
    // Chinese and Korean: break between two wide characters where the line is full. Not at
    // the last character, which is already placed: a break there would only add an empty line.
    if (chMode && i > 0 && i < last && IsCHchar(c) && IsCHchar(s[i - 1]) && cw + lineWidth + wordWidth >= w) {
      // The break goes before `c`, which is added to the emptied word further down and opens the
      // new line. With characters 1 wide and w 3, the third one triggers it: 1 + 0 + 2 reaches 3.
      result += word;
      result += U'\n';
      word.clear();
      lineWidth = 0;
      wordWidth = 0;
    }
    word += c;
    wordWidth += cw;
  }
  if (tm) tm->setText(before);
  return result;
}

// Takes the words by value and pads that copy, so the caller's list is unchanged.
std::u32string TextSize::JustifyLine(std::vector<std::u32string> words, float wordsWidth, float w) {
  if (words.empty()) return {};
  const float space = GetCharWidth(U' ');
  // A width that is not finite (or absurdly wide) must not ask for billions of blanks: no
  // line of the interface is justified with more than this many.
  constexpr int kMaxSpaces = 4096;
  int n = 0;
  // The checks rule out dividing by a zero space and converting a NaN or infinite number to an
  // integer. A gap narrower than one space gets no blanks.
  if (space > 0 && std::isfinite(w - wordsWidth) && w - wordsWidth >= space) {
    const float q = std::min((w - wordsWidth) / space, static_cast<float>(kMaxSpaces));
    n = eng::truncToInt(q);
    // A gap of 2.7 spaces gives 3 blanks, one of 2.5 gives 2, so a line can overrun w by less than
    // half a space.
    if (q - static_cast<float>(n) > 0.5f) ++n;  // exactly half a space rounds down
  }
  if (words.size() == 1) {
    words[0].append(static_cast<std::size_t>(n), U' ');
  } else {
    // Round robin over every word but the last, so the line still ends on its last word.
    std::size_t k = 0;
    // Four blanks over "aa", " bb" and " cc" go to words 0, 1, 0 and 1, which puts three spaces
    // into each gap, counting the one the next word brings along. With two words k stays at 0.
    for (int i = 0; i < n; ++i) {
      words[k] += U' ';
      if (++k >= words.size() - 1) k = 0;
    }
  }
  std::u32string out;
  for (const auto& word : words) out += word;
  return out;
}

// ---- MUI_setup_LineBreak ---------------------------------------------------------------------

void MUI_setup_LineBreak::awake() {
  // Building the TextSize already measures the space on the mesh and then restores the text.
  if (auto* tm = getComponent<eng::TextMesh>()) ts = std::make_unique<TextSize>(*tm);
  r = getComponent<eng::Renderer>();
  // The unwrapped text must never be seen: the renderer comes on with the first wrap.
  if (r) r->setEnabled(false);
}

// The request waits in breakLine, so several of them between two updates cost a single wrap.
void MUI_setup_LineBreak::update() {
  if (breakLine) BreakNow();
}

void MUI_setup_LineBreak::BreakNow() {
  if (!r) r = getComponent<eng::Renderer>();
  if (r) r->setEnabled(true);
  // Cleared before the check for a text mesh, so that an object without one does not try again in
  // each update.
  breakLine = false;
  if (!ts) {
    auto* tm = getComponent<eng::TextMesh>();
    if (!tm) return;
    ts = std::make_unique<TextSize>(*tm);
  }
  // wantedWidth is in the units of the ancestors: 10 under a scale of 0.5 is a limit of 5 world
  // units. A changed scale also makes the cached widths wrong, hence the reset.
  const float p = mui::ancestorsScale(transform()).x;
  bool reset = false;
  if (p != lastScale) {
    lastScale = p;
    reset = true;
  }
  ts->FitToWidth(p * wantedWidth, removeLineBreaks, removeSingleLineBreaks, leaveFirstNbreaks, justifyLines, reset);
  notifyScrollArea();
}

void MUI_setup_LineBreak::BreakLinesFromLine(int line, float width) {
  auto* tm = getComponent<eng::TextMesh>();
  if (!tm) return;
  const std::string text = tm->text();
  const int at = IndexOfNth(text, '\n', line);
  if (at < 0) return;
  const std::string head = text.substr(0, static_cast<std::size_t>(at) + 1);
  // wantedWidth is only borrowed for this call and gets its old value back below.
  const float kept = wantedWidth;
  wantedWidth = width;
  tm->setText(text.substr(static_cast<std::size_t>(at) + 1));
  if (!ts) ts = std::make_unique<TextSize>(*tm);
  const float p = mui::ancestorsScale(transform()).x;
  const bool reset = p != lastScale;
  lastScale = p;
  ts->FitToWidth(p * wantedWidth, removeLineBreaks, removeSingleLineBreaks, leaveFirstNbreaks, justifyLines, reset);
  // FitToWidth saw only the rest of the text, so the head goes back in front, also when nothing
  // had to be wrapped.
  tm->setText(head + tm->text());
  wantedWidth = kept;
  notifyScrollArea();
}

// Returns a byte offset, or -1. An nth below 1 counts as 1 and a negative start as 0: the second
// break in "a\nb\nc" is at 3.
int MUI_setup_LineBreak::IndexOfNth(std::string_view str, char c, int nth, int startPosition) {
  if (startPosition < 0) startPosition = 0;
  int remaining = std::max(nth, 1);
  for (std::size_t i = static_cast<std::size_t>(startPosition); i < str.size(); ++i) {
    if (str[i] == c && --remaining == 0) return static_cast<int>(i);
  }
  return -1;
}

void MUI_setup_LineBreak::notifyScrollArea() { notifyClippedScroll(object()); }

ENG_REFLECT(MUI_setup_LineBreak) {
  t.field("wantedWidth", &MUI_setup_LineBreak::wantedWidth);
  t.field("removeLineBreaks", &MUI_setup_LineBreak::removeLineBreaks);
  t.field("removeSingleLineBreaks", &MUI_setup_LineBreak::removeSingleLineBreaks);
  t.field("leaveFirstNbreaks", &MUI_setup_LineBreak::leaveFirstNbreaks);
  t.field("justifyLines", &MUI_setup_LineBreak::justifyLines);
  t.message("TextChanged", &MUI_setup_LineBreak::TextChanged);
  t.message("BreakNow", &MUI_setup_LineBreak::BreakNow);
  t.message("SetWidth", &MUI_setup_LineBreak::SetWidth);
}

// ---- MUI_setup_TextArea ----------------------------------------------------------------------

void MUI_setup_TextArea::awake() {
  r = getComponent<eng::Renderer>();
  // The unshrunk scale, from which each fit starts; taking the current one instead would shrink
  // the text further with every call.
  scaleOrg = transform().localScale();
}

// Two updates count 2 down to 0 and the third one fits the text, so changes made in the first two
// are still taken into account.
void MUI_setup_TextArea::start() { delay = 2; }

void MUI_setup_TextArea::update() {
  if (delay == 0) Calculate();
  // Counting on below 0 means nothing more until the next "TextChanged"; -1 is far enough.
  if (delay >= 0) --delay;
}

eng::Vec2 MUI_setup_TextArea::Scale() const { return mui::ancestorsScale(transform()); }

void MUI_setup_TextArea::Calculate() {
  if (!r) r = getComponent<eng::Renderer>();
  const auto* tm = getComponent<eng::TextMesh>();
  if (!r && !tm) return;
  // Has to come before the measurement, since the drawn box depends on the object's scale.
  transform().setLocalScale(scaleOrg);
  const eng::Vec2 p = Scale();
  const eng::Vec3 b = drawnBounds(r.get(), tm).size();
  // Shrinks but never enlarges, by one factor for both directions so the letters keep their shape.
  // With W 4, H 1, ancestors at 2 and a box of 10 x 4, the ratios are 0.8 and 0.5, and 0.5 is
  // used.
  float f = 1;
  if (W * p.x < b.x) f = W * p.x / b.x;
  if (H * p.y < b.y) f = std::min(f, H * p.y / b.y);
  transform().setLocalScale(scaleOrg * f);
  notifyClippedScroll(object());
}

ENG_REFLECT(MUI_setup_TextArea) {
  t.field("W", &MUI_setup_TextArea::W);
  t.field("H", &MUI_setup_TextArea::H);
  t.message("TextChanged", &MUI_setup_TextArea::TextChanged);
  t.message("Calculate", &MUI_setup_TextArea::Calculate);
}

// ---- MUI_cut_TextArea ------------------------------------------------------------------------

void MUI_cut_TextArea::awake() { textMesh = getComponent<eng::TextMesh>(); }

void MUI_cut_TextArea::start() { Calculate(); }

float MUI_cut_TextArea::Scale() const { return mui::ancestorsScale(transform()).x; }

// Leaves `s` in the mesh, like TextSize::measure.
float MUI_cut_TextArea::measure(std::string_view s) {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  tm->setText(std::string(s));
  return drawnBounds(tm->getComponent<eng::Renderer>(), tm).size().x;
}

// With restoreOldText false the trial text stays in the mesh, which spares a rewrite per character
// when the caller sets the text itself afterwards.
float MUI_cut_TextArea::GetCharWidth(char32_t c, bool restoreOldText) {
  if (auto it = dictCharWidth.find(c); it != dictCharWidth.end()) return it->second;
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  const std::string before = tm->text();
  float w = 0;
  if (c == U' ') {
    // A space is measured between two letters, as in TextSize::getSpace, and the width of the
    // letter is stored along the way.
    const float a = measure("a");
    w = measure("a a") - 2 * a;
    dictCharWidth[U'a'] = a;
  } else {
    w = measure(mui::toUtf8(c));
  }
  dictCharWidth[c] = w;
  if (restoreOldText) tm->setText(before);
  return w;
}

float MUI_cut_TextArea::GetTextWidth(std::string_view txt, bool restoreOldText) {
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return 0;
  // Saved once for the whole string, because the loop lets each character overwrite the mesh.
  const std::string before = tm->text();
  float sum = 0;
  for (char32_t c : mui::toUtf32(txt)) sum += GetCharWidth(c, false);
  if (restoreOldText) tm->setText(before);
  return sum;
}

void MUI_cut_TextArea::Calculate() {
  if (!textMesh) textMesh = getComponent<eng::TextMesh>();
  eng::TextMesh* tm = textMesh.get();
  if (!tm) return;
  // Must be read before any measuring, which overwrites the mesh's text.
  std::u32string t = mui::toUtf32(tm->text());
  const float a = GetTextWidth(cutSuffix, false);
  const float limit = W * Scale();
  float c = 0;
  for (char32_t ch : t) c += GetCharWidth(ch, false);
  if (limit < c) {
    // With a limit of 10, twelve characters 1 wide and a suffix 1.5 wide, characters go until 8
    // are left, as 8 + 1.5 fits and 9 + 1.5 does not. If the suffix alone is too wide, the text
    // ends up as just the suffix.
    while (!(limit >= c + a) && !t.empty()) {
      c -= GetCharWidth(t.back(), false);
      t.pop_back();
    }
    t += mui::toUtf32(cutSuffix);
  }
  // Needed even when nothing was cut, because measuring has left trial text in the mesh.
  tm->setText(mui::toUtf8(t));
}

ENG_REFLECT(MUI_cut_TextArea) {
  t.field("W", &MUI_cut_TextArea::W);
  t.field("cutSuffix", &MUI_cut_TextArea::cutSuffix);
  t.message("TextChanged", &MUI_cut_TextArea::TextChanged);
  t.message("Calculate", &MUI_cut_TextArea::Calculate);
}

// ---- MUI_CreateTextShadow --------------------------------------------------------------------

void MUI_CreateTextShadow::awake() { tmThis = getComponent<eng::TextMesh>(); }

// The shadow is made in the fourth update, one later than MUI_setup_TextArea's first fit when both
// start together, so the copy is taken from the fitted text.
void MUI_CreateTextShadow::start() { createShadowDelay = 3; }

// The old shadow goes at once and a new one follows after the delay; until then tmShadow is empty
// and update has nothing to follow.
void MUI_CreateTextShadow::TextChanged() {
  if (eng::SceneObject* s = shadowObject.get()) eng::destroy(s);
  shadowObject.reset();
  tmShadow.reset();
  createShadowDelay = 3;
}

void MUI_CreateTextShadow::update() {
  if (createShadowDelay >= 0) {
    if (createShadowDelay == 0) CreateShadow();
    // Going on to -1 ends the countdown, and the following updates compare the texts instead.
    --createShadowDelay;
    return;
  }
  // A text changed without "TextChanged" is followed at once. The shadow keeps its own scale of
  // 1 under the text: taking the text's scale as well would apply it twice.
  eng::TextMesh* self = tmThis.get();
  eng::TextMesh* shadow = tmShadow.get();
  if (self && shadow && self->text() != shadow->text()) {
    shadow->setText(self->text());
    lastText = self->text();
  }
}

void MUI_CreateTextShadow::CreateShadow() {
  eng::TextMesh* self = tmThis.get();
  if (!self) return;
  if (eng::SceneObject* old = shadowObject.get()) {
    // Out of the tree first, so the copy below does not take the old shadow along.
    old->transform().setParent(nullptr);
    eng::destroy(old);
  }
  // The copy becomes a child of the text it was made from, so it moves, turns and scales along
  // with it.
  eng::SceneObject* copy = eng::World::current().instantiate(object(), &transform(), true);
  copy->setName("Shadow");
  // The copy must not fit, wrap, rescale, translate or shadow itself again.
  static constexpr std::string_view kRemoved[] = {"MUI_CreateTextShadow", "MUI_setup_TextScale", "MUI_setup_TextArea",
                                                  "MUI_setup_LineBreak", "Translate"};
  for (const auto& c : copy->components())
    for (std::string_view name : kRemoved)
      if (c->type().isA(name)) eng::destroy(c.get());
  // Stored before the check for a text mesh, so that the next call or "TextChanged" can still
  // destroy the copy.
  shadowObject = copy;
  auto* tm = copy->getComponent<eng::TextMesh>();
  if (!tm) return;
  eng::Transform& t = copy->transform();
  // Relative to the text, so identity and 1 give the shadow the text's own rotation and size, and
  // shadowOffset is in the text's local units.
  t.setLocalRotation(eng::Quat::identity());
  t.setLocalScale({1, 1, 1});
  t.setLocalPosition(shadowOffset);
  tm->setColor(shadowColor);
  // The copied line-break component hid the copy's renderer on creation; the copy is shown.
  if (auto* rr = copy->getComponent<eng::Renderer>()) rr->setEnabled(true);
  tmShadow = tm;
  lastText = self->text();
}

ENG_REFLECT(MUI_CreateTextShadow) {
  t.field("shadowColor", &MUI_CreateTextShadow::shadowColor);
  t.field("shadowOffset", &MUI_CreateTextShadow::shadowOffset);
  t.message("TextChanged", &MUI_CreateTextShadow::TextChanged);
}

// ---- MUI_setup_TextScale ---------------------------------------------------------------------

void MUI_setup_TextScale::Calculate() {
  // Chooses x so that x * p.x equals y * p.y, which undoes the ancestors' stretching. With y 0.2
  // under a scale of 4 x 1, x becomes 0.05, and 0.05 * 4 = 0.2 * 1.
  const float y = transform().localScale().y;
  const eng::Vec2 p = mui::ancestorsScale(transform());
  if (p.x == 0) return;  // a collapsed parent has no shape to keep
  transform().setLocalScale({y * p.y / p.x, y, 1});
}

void MUI_setup_TextScale::CalculateAuto() {
  if (auto* tm = getComponent<eng::TextMesh>()) {
    tm->setCharacterSize(1);
    tm->setFontSize(30);
  }
  eng::Vec3 s = transform().localScale();
  // Set before Calculate, which keeps y and derives x from it.
  s.y = 0.2f;
  transform().setLocalScale(s);
  Calculate();
}

ENG_REFLECT(MUI_setup_TextScale) { t.message("Calculate", &MUI_setup_TextScale::Calculate); }

// ---- MUI_setup_FontColor ---------------------------------------------------------------------

void MUI_setup_FontColor::start() {
  // Runs once, so a colour given to the text mesh later is not carried over to the material here.
  auto* tm = getComponent<eng::TextMesh>();
  auto* r = getComponent<eng::Renderer>();
  if (!tm || !r) return;
  if (auto m = r->material()) m->setColor("_Color", tm->color());
}

// Registers no fields or messages; start takes what it needs from the object's own text mesh and
// renderer.
ENG_REFLECT(MUI_setup_FontColor) {}
