// Writes the three controller glyph fonts (TrueType) into <out>/INPUT/GlyphFonts/.
//
// Every glyph is a button disc with its label cut out of it in a small block alphabet, so a
// prompt shows a filled button with the label in the background colour. Which label each
// letter carries follows the glyph tables of the game (ui/controller_glyphs.cpp). The output is
// the same on every run: no time stamps, no randomness.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the high byte first, as TrueType wants. The masks keep the low 16 bits, so a negative
// value goes out as two's complement: -80 becomes FF B0.
void u16(Bytes& b, int v) {
  b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
  b.push_back(static_cast<std::uint8_t>(v & 0xFF));
}
void u32(Bytes& b, std::uint32_t v) {
  u16(b, static_cast<int>(v >> 16));
  u16(b, static_cast<int>(v & 0xFFFF));
}

// 3 x 5 block letters, rows from the top, '#' inked.
const std::map<char, const char*> kBlocks = {
    {'A', ".#.#.#####.##.#"}, {'B', "##.#.###.#.###."}, {'D', "##.#.##.##.###."}, {'G', "####..#.##.####"},
    {'H', "#.##.#####.##.#"}, {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"}, {'M', "#.########.##.#"},
    {'O', "####.##.##.####"}, {'P', "####.#####..#.."}, {'R', "##.#.###.#.##.#"}, {'S', "####..###..####"},
    {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"}, {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."},
    {'Z', "###..#.#.#..###"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"}, {'3', "###..####..####"},
    {'<', "..#.#.#...#...#"}, {'>', "#...#...#.#.#.."}, {'-', "......###......"}, {'+', "....#.###.#...."},
    {'Q', "####.##.####..#"}};

// A point in font units with y upwards. When `on` is false the point is the control point of a
// quadratic arc, not part of the outline itself.
struct Point {
  int x, y;
  bool on;
};
using Contour = std::vector<Point>;

// A clockwise circle of 8 quadratic arcs (a filled outline in TrueType).
Contour disc(int cx, int cy, int r) {
  Contour c;
  const double pi = 3.14159265358979323846;
  // A control point lies where the tangents of two neighbouring on-curve points meet, 22.5 degrees
  // from each, hence r / cos(pi / 8). For r = 430 that is about 465: the arc from the top (500,
  // 780) to (804, 654) bends round (678, 780).
  const double off = r / std::cos(pi / 8);
  for (int i = 0; i < 8; ++i) {
    const double a = pi / 2 - i * pi / 4;  // clockwise from the top
    c.push_back({cx + static_cast<int>(std::lround(r * std::cos(a))),
                 cy + static_cast<int>(std::lround(r * std::sin(a))), true});
    const double m = a - pi / 8;
    c.push_back({cx + static_cast<int>(std::lround(off * std::cos(m))),
                 cy + static_cast<int>(std::lround(off * std::sin(m))), false});
  }
  // The 16 points alternate on and off the curve. The last control point leads back to the first
  // point, since a contour closes by itself.
  return c;
}

// A counter-clockwise square: a hole in the disc.
Contour hole(int x, int y, int s) { return {{x, y, true}, {x + s, y, true}, {x + s, y + s, true}, {x, y + s, true}}; }

// The holes work through winding: the clockwise disc counts one way, each counter-clockwise square
// the other, and where they cancel nothing is filled. Turning either contour round would fill the
// label in.
std::vector<Contour> buttonGlyph(const std::string& label) {
  std::vector<Contour> out{disc(500, 350, 430)};
  const int px = label.size() > 2 ? 60 : 80;
  // A letter takes three columns and a blank one, and the last blank is dropped. Two letters at px
  // = 80 are 2 * 320 - 80 = 560 wide, so they start at x = 220 and stay centred on 500.
  const int width = static_cast<int>(label.size()) * 4 * px - px;
  int x0 = 500 - width / 2;
  const int y0 = 350 + 5 * px / 2;  // top of the label
  for (char ch : label) {
    auto it = kBlocks.find(ch);
    if (it != kBlocks.end())
      for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
          if (it->second[row * 3 + col] == '#') out.push_back(hole(x0 + col * px, y0 - (row + 1) * px, px));
    // A character missing from kBlocks still advances, leaving a gap in the label instead of
    // stopping the build.
    x0 += 4 * px;
  }
  return out;
}

// Builds one simple-glyph record: contour count, bounds, contour ends, flags, x deltas, then y
// deltas. The order is fixed by the format. Padding to four bytes keeps the next glyph aligned in
// the joined table.
Bytes glyphData(const std::vector<Contour>& contours) {
  Bytes b;
  if (contours.empty()) return b;
  int xmin = 1 << 20, ymin = 1 << 20, xmax = -(1 << 20), ymax = -(1 << 20);
  for (const Contour& c : contours)
    for (const Point& p : c) {
      xmin = std::min(xmin, p.x), xmax = std::max(xmax, p.x);
      ymin = std::min(ymin, p.y), ymax = std::max(ymax, p.y);
    }
  u16(b, static_cast<int>(contours.size()));
  u16(b, xmin), u16(b, ymin), u16(b, xmax), u16(b, ymax);
  // Each entry is the index of a contour's last point, so counting starts at -1: the 16-point disc
  // ends at 15, the first hole at 19.
  int end = -1;
  for (const Contour& c : contours) u16(b, end += static_cast<int>(c.size()));
  u16(b, 0);  // no instructions
  for (const Contour& c : contours)
    for (const Point& p : c) b.push_back(p.on ? 1 : 0);  // long x and y deltas
  // Deltas run on from one contour to the next, so `last` is reset only between the x and the y
  // pass.
  int last = 0;
  for (const Contour& c : contours)
    for (const Point& p : c) u16(b, p.x - last), last = p.x;
  last = 0;
  for (const Contour& c : contours)
    for (const Point& p : c) u16(b, p.y - last), last = p.y;
  while (b.size() % 4) b.push_back(0);
  return b;
}

// Adds the table up as big-endian 32-bit words, wrapping on overflow. Bytes past the end count as
// zero, which agrees with the padding buildFont puts after each table.
std::uint32_t checksum(const Bytes& t) {
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < t.size(); i += 4) {
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 4; ++k) v = (v << 8) | (i + k < t.size() ? t[i + k] : 0);
    sum += v;
  }
  return sum;
}

// A TrueType font with glyph 0 empty and one button glyph per (character, label).
Bytes buildFont(const std::string& family, const std::vector<std::pair<char, std::string>>& glyphs) {
  const int n = static_cast<int>(glyphs.size()) + 1;
  std::map<std::string, Bytes> t;
  Bytes glyf, loca;
  u32(loca, 0);
  for (const auto& [ch, label] : glyphs) {
    const Bytes g = glyphData(buttonGlyph(label));
    glyf.insert(glyf.end(), g.begin(), g.end());
    // The end of this glyph is also the start of the next, so n glyphs need n + 1 offsets.
    u32(loca, static_cast<std::uint32_t>(glyf.size()));
  }
  // glyph 0 is empty: its loca entries are both 0, so shift: entry 0 = 0, entry 1 = 0.
  Bytes loca2;
  u32(loca2, 0);
  loca2.insert(loca2.end(), loca.begin(), loca.end());
  t["glyf"] = glyf;
  t["loca"] = loca2;
  Bytes& head = t["head"];
  u32(head, 0x00010000), u32(head, 0x00010000), u32(head, 0), u32(head, 0x5F0F3CF5);
  u16(head, 0x000B), u16(head, 1000);
  for (int i = 0; i < 4; ++i) u32(head, 0);  // created and modified: fixed for a stable file
  u16(head, 0), u16(head, static_cast<std::uint16_t>(-80)), u16(head, 1000), u16(head, 800);
  // The fourth value, 1, declares 32-bit loca offsets and must agree with the u32 calls that fill
  // loca.
  u16(head, 0), u16(head, 8), u16(head, 2), u16(head, 1), u16(head, 0);
  Bytes& hhea = t["hhea"];
  u32(hhea, 0x00010000), u16(hhea, 800), u16(hhea, static_cast<std::uint16_t>(-200)), u16(hhea, 0);
  u16(hhea, 1000), u16(hhea, 0), u16(hhea, 0), u16(hhea, 1000), u16(hhea, 1), u16(hhea, 0), u16(hhea, 0);
  for (int i = 0; i < 5; ++i) u16(hhea, 0);
  // One full metric per glyph, so hmtx must hold exactly n pairs.
  u16(hhea, n);
  Bytes& maxp = t["maxp"];
  u32(maxp, 0x00010000), u16(maxp, n);
  // Upper limits of 200 points and 60 contours. Three fully inked letters need 16 + 45 * 4 = 196
  // points and 46 contours; longer labels may need higher limits.
  u16(maxp, 200), u16(maxp, 60), u16(maxp, 0), u16(maxp, 0), u16(maxp, 2);
  for (int i = 0; i < 8; ++i) u16(maxp, 0);
  Bytes& hmtx = t["hmtx"];
  for (int i = 0; i < n; ++i) u16(hmtx, 1000), u16(hmtx, 0);
  // cmap format 4, one segment per character plus the end marker.
  Bytes& cmap = t["cmap"];
  const int segs = static_cast<int>(glyphs.size()) + 1;
  u16(cmap, 0), u16(cmap, 1), u16(cmap, 3), u16(cmap, 1), u32(cmap, 12);
  // The length is 16 fixed bytes plus four 2-byte arrays with one entry per segment.
  u16(cmap, 4), u16(cmap, 16 + 8 * segs), u16(cmap, 0), u16(cmap, segs * 2);
  int pow2 = 1, log2 = 0;
  while (pow2 * 2 <= segs) pow2 *= 2, ++log2;
  // Binary search hints from the largest power of two within segs: 22 segments give 16, so 32, 4
  // and 12 are written.
  u16(cmap, pow2 * 2), u16(cmap, log2), u16(cmap, segs * 2 - pow2 * 2);
  std::vector<std::pair<int, int>> sorted;  // character, glyph index
  for (std::size_t i = 0; i < glyphs.size(); ++i) sorted.emplace_back(glyphs[i].first, static_cast<int>(i) + 1);
  // Format 4 requires segments in ascending character order; the glyph index travels with its
  // character.
  std::sort(sorted.begin(), sorted.end());
  for (const auto& s : sorted) u16(cmap, s.first);
  u16(cmap, 0xFFFF), u16(cmap, 0);
  for (const auto& s : sorted) u16(cmap, s.first);
  u16(cmap, 0xFFFF);
  // A reader adds this delta to the character modulo 65536. For 'w' (119) as glyph 1 it is 0xFF8A,
  // and 119 + 0xFF8A wraps to 1.
  for (const auto& s : sorted) u16(cmap, (s.second - s.first) & 0xFFFF);
  // The end marker's delta of 1 wraps 0xFFFF to glyph 0.
  u16(cmap, 1);
  for (int i = 0; i < segs; ++i) u16(cmap, 0);
  Bytes& post = t["post"];
  u32(post, 0x00030000);
  for (int i = 0; i < 7; ++i) u32(post, 0);
  // name: the family and full name, in the Windows Unicode encoding.
  Bytes& name = t["name"];
  Bytes strings;
  for (char c : family) u16(strings, static_cast<unsigned char>(c));
  u16(name, 0), u16(name, 2), u16(name, 6 + 2 * 12);
  // Both records point at the same string at offset 0. Its length is in bytes, two per character.
  for (int id : {1, 4}) {
    u16(name, 3), u16(name, 1), u16(name, 0x409), u16(name, id);
    u16(name, static_cast<int>(strings.size())), u16(name, 0);
  }
  name.insert(name.end(), strings.begin(), strings.end());
  Bytes& os2 = t["OS/2"];
  u16(os2, 1), u16(os2, 1000), u16(os2, 400), u16(os2, 5), u16(os2, 0);
  for (int i = 0; i < 10; ++i) u16(os2, 0);
  u16(os2, 0);                                    // family class
  for (int i = 0; i < 10; ++i) os2.push_back(0);  // panose
  for (int i = 0; i < 4; ++i) u32(os2, 0);
  for (char c : std::string("NONE")) os2.push_back(static_cast<std::uint8_t>(c));
  u16(os2, 0x40), u16(os2, sorted.front().first), u16(os2, sorted.back().first);
  u16(os2, 800), u16(os2, static_cast<std::uint16_t>(-200)), u16(os2, 0), u16(os2, 800), u16(os2, 200);
  u32(os2, 1), u32(os2, 0);

  Bytes font;
  const int count = static_cast<int>(t.size());
  int pow = 1, lg = 0;
  while (pow * 2 <= count) pow *= 2, ++lg;
  u32(font, 0x00010000), u16(font, count), u16(font, pow * 16), u16(font, lg), u16(font, count * 16 - pow * 16);
  std::uint32_t offset = 12 + 16 * static_cast<std::uint32_t>(count);
  Bytes body;
  // The map hands out tags in byte order, "OS/2" before the lower-case ones, as the table
  // directory requires. The recorded length leaves out the padding, while the offset includes that
  // of earlier tables.
  for (auto& [tag, data] : t) {
    for (char c : tag) font.push_back(static_cast<std::uint8_t>(c));
    u32(font, checksum(data)), u32(font, offset + static_cast<std::uint32_t>(body.size()));
    u32(font, static_cast<std::uint32_t>(data.size()));
    body.insert(body.end(), data.begin(), data.end());
    while (body.size() % 4) body.push_back(0);
  }
  font.insert(font.end(), body.begin(), body.end());
  return font;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: aerodrome-glyphs <generated content folder>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "INPUT" / "GlyphFonts";
  std::filesystem::create_directories(dir);
  // Each pair is the character that selects a glyph and the label drawn on it. The family string
  // also becomes the file name.
  const std::vector<std::pair<std::string, std::vector<std::pair<char, std::string>>>> fonts = {
      {"Xbox One", {{'w', "A"},  {'r', "B"},  {'y', "X"},  {'i', "Y"},  {'n', "BK"}, {'m', "G"}, {'l', "ST"},
                    {'g', "L3"}, {'x', "R3"}, {'f', "LB"}, {'z', "RB"}, {'s', "U"},  {'o', "D"}, {'p', "<"},
                    {'a', ">"},  {'h', "L"},  {'c', "R"},  {'j', "LT"}, {'v', "RT"}, {'A', "M"}, {'d', "TP"}}},
      {"NintendoSwitch",
       {{'q', "L"},
        {'e', "R"},
        {'A', "A"},
        {'B', "B"},
        {'X', "X"},
        {'Y', "Y"},
        {'T', "L"},
        {'U', "R"},
        {'V', "ZL"},
        {'G', "ZR"},
        {'M', "-"},
        {'P', "+"},
        {'C', "L3"},
        {'H', "R3"},
        {'I', "U"},
        {'L', ">"},
        {'K', "D"},
        {'J', "<"},
        {'N', "SL"}}},
      {"Play Station 4",
       {{'m', "L"},
        {'b', "R"},
        {'r', "L2"},
        {'w', "R2"},
        {'y', "X"},
        {'i', "O"},
        {'f', "SQ"},
        {'g', "TR"},
        {'l', "L1"},
        {'z', "R1"},
        {'c', "SH"},
        {'j', "OP"},
        {'h', "L3"},
        {'x', "R3"},
        {'s', "U"},
        {'a', ">"},
        {'o', "D"},
        {'p', "<"},
        {'k', "PS"}}},
  };
  for (const auto& [family, glyphs] : fonts) {
    const Bytes font = buildFont(family, glyphs);
    std::ofstream out(dir / (family + ".ttf"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
    if (!out) {
      std::fprintf(stderr, "aerodrome-glyphs: cannot write %s\n", (dir / (family + ".ttf")).c_str());
      return 1;
    }
  }
  return 0;
}
