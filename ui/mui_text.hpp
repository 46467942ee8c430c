// Text fitting: the components that fit an interface text mesh to its place after each change.
//
// Text meshes neither wrap, shrink nor cut by themselves. The toolkit adds:
// - `MUI_setup_LineBreak`: word wrap at a width (optional justification, optional removal of
//   the author's line breaks, breaking between Chinese or Korean characters), through the
//   measurer `TextSize`;
// - `MUI_setup_TextArea`: shrinks the text uniformly until it fits a box, two frames after a
//   change (so the wrap has happened first);
// - `MUI_cut_TextArea`: cuts a one-line text at a width and appends "...";
// - `MUI_CreateTextShadow`: an offset dark copy behind the text, made on the fourth frame;
// - `MUI_setup_TextScale`: keeps glyphs undistorted under unevenly scaled parents;
// - `MUI_setup_FontColor`: copies the text colour into the material.
//
// Widths are measured on the text mesh itself, one character at a time, in world units, and
// cached per character. Wanted widths and boxes are given in the units of the text object's
// parent. Whoever changes a text sends its object "TextChanged"; "BreakNow" re-wraps at once
// and "Calculate" refits at once after a panel was resized by code.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/color.hpp"
#include "engine/math/vec.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/text_mesh.hpp"
#include "engine/scene/reflect.hpp"

// Measures and wraps the text of one text mesh. Owned by one MUI_setup_LineBreak.
class TextSize {
 public:
  // Keeps the mesh (and its renderer), starts an empty cache and measures the space.
  explicit TextSize(eng::TextMesh& mesh);

  // Character -> world width at the mesh's current scale.
  std::unordered_map<char32_t, float> dict;
  eng::Ref<eng::TextMesh> textMesh;
  eng::Ref<eng::Renderer> renderer;

  // Summed character widths of the mesh's current text (world units).
  [[nodiscard]] float width();
  // Height of the mesh's rendered bounds (world units).
  [[nodiscard]] float height() const;
  // Summed widths of the characters of `s`; the mesh's text is put back afterwards.
  [[nodiscard]] float GetTextWidth(std::u32string_view s);
  [[nodiscard]] float GetTextWidth(std::string_view utf8) { return GetTextWidth(toCodePoints(utf8)); }
  // The width of one character (measured once, then cached); the mesh's text is put back.
  [[nodiscard]] float GetCharWidth(char32_t c);
  // Caches the width of "a" and of the space: width("a a") - 2 * width("a").
  void getSpace();

  // The author's line breaks become spaces, except the first n.
  [[nodiscard]] static std::string RemoveLineBreaks(std::string_view a, int leaveFirstNbreaks);
  // The same for single line breaks only: runs of breaks (empty lines) and a break at either
  // end stay.
  [[nodiscard]] static std::string RemoveSingleLineBreaks(std::string_view a, int leaveFirstNbreaks);

  // Wraps the mesh's text in place at wantedWidth (world units). A text whose summed width is
  // at most the wanted width is left untouched, its own line breaks included.
  void FitToWidth(float wantedWidth, bool removeLineBreaks, bool removeSingleLineBreaks, int leaveFirstNbreaks,
                  bool justifyLines, bool resetDictionary);
  // One paragraph (no "\n") wrapped to width w; the mesh's text is put back afterwards.
  [[nodiscard]] std::u32string wrapLine(std::u32string_view s, float w, bool justifyLine);
  // One line of words stretched to w with extra spaces after the words.
  [[nodiscard]] std::u32string JustifyLine(std::vector<std::u32string> words, float wordsWidth, float w);
  // Chinese, Korean and other characters above U+00FF.
  [[nodiscard]] static bool IsCHchar(char32_t c) { return c > 0xFF; }

 private:
  static std::u32string toCodePoints(std::string_view utf8);
  // Width of `s` as the mesh draws it (world units); the mesh's text is changed.
  float measure(std::u32string_view s);
};

class MUI_setup_LineBreak : public eng::Component {
  ENG_COMPONENT(MUI_setup_LineBreak, eng::Component)
 public:
  float wantedWidth = 5;                // wrap width, in the units of the text's parent
  bool removeLineBreaks = false;        // the author's line breaks become spaces first
  bool removeSingleLineBreaks = false;  // only single breaks (wins over removeLineBreaks)
  int leaveFirstNbreaks = 0;            // breaks kept by either removal, from the start
  bool justifyLines = false;            // stretch all lines but a paragraph's last
  // Suppresses both removals for every text (Chinese and Korean).
  static inline bool dontRemoveLineBreaks = false;
  float lastScale = 1;           // parents' x scale at the last wrap
  std::unique_ptr<TextSize> ts;  // the measurer, made on creation
  bool breakLine = true;         // wrap on the next frame
  eng::Ref<eng::Renderer> r;

  // Sets the wrap width (parent units) without wrapping.
  void SetWidth(float w) { wantedWidth = w; }
  // Wraps now and shows the text.
  void BreakNow();
  void TextChanged() { BreakNow(); }
  // Wraps only the part after the line-th line break at `width` (parent units), keeping what
  // comes before unchanged; nothing when the text has fewer breaks.
  void BreakLinesFromLine(int line, float width);
  // The index of the nth occurrence of c at or after startPosition (nth <= 1: the first), or
  // -1 when there are fewer.
  [[nodiscard]] static int IndexOfNth(std::string_view str, char c, int nth, int startPosition = 0);

  void awake() override;
  void update() override;

 private:
  void notifyScrollArea();
};

class MUI_setup_TextArea : public eng::Component {
  ENG_COMPONENT(MUI_setup_TextArea, eng::Component)
 public:
  float W = 0.9f;        // box width, parent units
  float H = 1.0f;        // box height, parent units
  eng::Vec3 scaleOrg{};  // the text's own scale before fitting
  int delay = 2;         // frames until the fit; below 0 nothing happens
  eng::Ref<eng::Renderer> r;

  // Shrinks the text (uniformly, never grows it) until its bounds fit W x H.
  void Calculate();
  // Restarts the two-frame delay.
  void TextChanged() { delay = 2; }
  // Products of the ancestors' x and y scales.
  [[nodiscard]] eng::Vec2 Scale() const;

  void awake() override;
  void start() override;
  void update() override;
};

class MUI_cut_TextArea : public eng::Component {
  ENG_COMPONENT(MUI_cut_TextArea, eng::Component)
 public:
  float W = 0.9f;                 // allowed width, parent units
  std::string cutSuffix = "...";  // appended to a cut text
  eng::Ref<eng::TextMesh> textMesh;
  std::unordered_map<char32_t, float> dictCharWidth;  // world widths, per component

  // Cuts the mesh's text to the longest prefix that fits with the suffix.
  void Calculate();
  void TextChanged() { Calculate(); }
  // Summed character widths of `txt` (world units); with restoreOldText the mesh's text is put
  // back afterwards.
  [[nodiscard]] float GetTextWidth(std::string_view txt, bool restoreOldText);
  [[nodiscard]] float GetCharWidth(char32_t c, bool restoreOldText);
  [[nodiscard]] float Scale() const;

  void awake() override;
  void start() override;

 private:
  float measure(std::string_view s);
};

class MUI_CreateTextShadow : public eng::Component {
  ENG_COMPONENT(MUI_CreateTextShadow, eng::Component)
 public:
  eng::Color shadowColor{0, 0, 0, 1};
  eng::Vec3 shadowOffset{0.03f, -0.03f, 0.1f};  // z 0.1 puts the shadow behind the text
  int createShadowDelay = -1;
  eng::Ref<eng::SceneObject> shadowObject;
  eng::Ref<eng::TextMesh> tmThis;
  eng::Ref<eng::TextMesh> tmShadow;
  std::string lastText;

  // Makes the shadow copy now (replacing an existing one).
  void CreateShadow();
  // Removes the shadow and makes a new one on the fourth frame.
  void TextChanged();

  void awake() override;
  void start() override;
  void update() override;
};

class MUI_setup_TextScale : public eng::Component {
  ENG_COMPONENT(MUI_setup_TextScale, eng::Component)
 public:
  // Sets the text's scale to (y * py / px, y, 1), so its world x and y scales are equal.
  void Calculate();
  // Character size 1, font size 30 and y scale 0.2 first, then Calculate.
  void CalculateAuto();

  void start() override { Calculate(); }
};

class MUI_setup_FontColor : public eng::Component {
  ENG_COMPONENT(MUI_setup_FontColor, eng::Component)
 public:
  void start() override;
};
