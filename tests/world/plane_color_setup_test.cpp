// The livery record's text form: written and read exactly as stored in every save.
#include <gtest/gtest.h>

#include "world/plane_color_setup.hpp"

namespace {

// Builds a record in which nullopt leaves a list unset. A list that was never set is written as a
// count of 0 with no entries.
PlaneColorSetup record(int a, int b, std::optional<std::vector<int>> decalIds,
                       std::optional<std::vector<eng::Color>> colors) {
  PlaneColorSetup s;
  s.texAid = a;
  s.texBid = b;
  if (decalIds) {
    // The optional must hold a vector before anything can be pushed through it.
    s.decals.emplace();
    for (int id : *decalIds) s.decals->push_back(Decal{id});
  }
  s.colors = std::move(colors);
  return s;
}

TEST(PlaneColorSetup, WritesTheTextForm) {
  // The fields are texAid, texBid, the decal count, the ids, the colour count and the colours as
  // RRGGBBAA, each closed by a comma, the last one too. In the second case 6 announces the ids
  // 3,0,0,0,0,0 and 2 the colours; 0.5 x 255 = 127.5 is cut to 127, written 7F.
  const std::pair<PlaneColorSetup, const char*> cases[] = {
      {PlaneColorSetup{}, "0,0,0,0,"},
      {record(2, 0, std::vector<int>{3, 0, 0, 0, 0, 0}, std::vector<eng::Color>{{1, 0, 0, 1}, {0.5f, 0.5f, 0.5f, 1}}),
       "2,0,6,3,0,0,0,0,0,2,FF0000FF,7F7F7FFF,"},
      {record(0, 0, std::nullopt, std::vector<eng::Color>{{1, 0, 0, 1}, {0, 1, 0, 1}}), "0,0,0,2,FF0000FF,00FF00FF,"},
      {record(-1, 12, std::vector<int>{-5}, std::nullopt), "-1,12,1,-5,0,"},
  };
  for (const auto& [r, text] : cases) EXPECT_EQ(r.GetSaveString(), text);
}

TEST(PlaneColorSetup, ChannelsAreCutTowardZeroAndClamped) {
  // 0.999 x 255 = 254.7 is cut to 254, or FE, not rounded up to FF. 1.2 is clamped to FF and -0.1
  // to 00.
  EXPECT_EQ(PlaneColorSetup::RGBA2Hex({0.999f, 1.2f, -0.1f, 0.5f}), "FEFF007F");
  EXPECT_EQ(PlaneColorSetup::GetHex(10), 'A');
  EXPECT_EQ(PlaneColorSetup::HexToInt('F'), 15);
  EXPECT_EQ(PlaneColorSetup::HexToInt('f'), 0) << "lower-case digits count as 0";
  EXPECT_EQ(PlaneColorSetup::HexToInt('g'), 0);
}

TEST(PlaneColorSetup, ReadsTheTextForm) {
  PlaneColorSetup empty;
  ASSERT_TRUE(empty.LoadFromString("0,0,0,0,"));
  EXPECT_FALSE(empty.decals);
  EXPECT_FALSE(empty.colors);

  PlaneColorSetup masks;
  ASSERT_TRUE(masks.LoadFromString("5,1,0,0,"));
  EXPECT_EQ(masks.texAid, 5);
  EXPECT_EQ(masks.texBid, 1);
  EXPECT_FALSE(masks.decals);

  PlaneColorSetup lower;
  ASSERT_TRUE(lower.LoadFromString("1,0,2,4,7,1,ff0000ff,"));
  ASSERT_TRUE(lower.decals);
  ASSERT_EQ(lower.decals->size(), 2u);
  EXPECT_EQ((*lower.decals)[0].id, 4);
  EXPECT_EQ((*lower.decals)[1].id, 7);
  ASSERT_TRUE(lower.colors);
  ASSERT_EQ(lower.colors->size(), 1u);
  // Each f counts as 0, so even the alpha is lost, yet the text is accepted and the load succeeds.
  EXPECT_EQ((*lower.colors)[0], (eng::Color{0, 0, 0, 0}));
}

TEST(PlaneColorSetup, ARoundTripIsStableAfterTheFirstRead) {
  const PlaneColorSetup original = record(3, 4, std::vector<int>{1, 2, 0, 0, 9, 0},
                                          std::vector<eng::Color>{{0.3f, 0.6f, 0.9f, 1}, {0.1f, 0, 1, 0.2f}});
  PlaneColorSetup back;
  ASSERT_TRUE(back.LoadFromString(original.GetSaveString()));
  // Only the first write loses precision. A stored 76 is read as 76/255, and writing that must
  // give 76 again and not slip to 75, or liveries would darken with every save.
  EXPECT_EQ(back.GetSaveString(), original.GetSaveString());
  ASSERT_TRUE(back.colors);
  EXPECT_FLOAT_EQ((*back.colors)[0].r, 76.0f / 255.0f) << "0.3 x 255 = 76.5 is stored as 76";
  PlaneColorSetup again;
  ASSERT_TRUE(again.LoadFromString(back.GetSaveString()));
  EXPECT_EQ(again.GetSaveString(), back.GetSaveString());
}

TEST(PlaneColorSetup, CountsOfZeroKeepWhatTheRecordHeld) {
  // Both lists are filled beforehand because a count of 0 does not clear them, while the two ids
  // are overwritten. To get exactly what a text says, load it into a fresh record.
  PlaneColorSetup s = record(1, 1, std::vector<int>{8}, std::vector<eng::Color>{{1, 1, 1, 1}});
  ASSERT_TRUE(s.LoadFromString("2,3,0,0,"));
  EXPECT_EQ(s.texAid, 2);
  ASSERT_TRUE(s.decals);
  EXPECT_EQ((*s.decals)[0].id, 8);
  ASSERT_TRUE(s.colors);
  EXPECT_EQ(s.colors->size(), 1u);
}

TEST(PlaneColorSetup, AnUnreadableTextLeavesTheRecordUntouched) {
  // "1,2,3,4,5," announces 3 decals but only two numbers follow. Others announce more colours than
  // they hold, cut a colour short or give a fractional id.
  const char* bad[] = {"", "x,0,0,0,", "1,2,", "1,2,3,4,5,", "0,0,0,2,FF0000FF,", "0,0,0,1,FF00,", "0,0,1,1.5,0,",
                       // counts far beyond the text: refused before any room is made for them
                       "0,0,2147483647,1,", "0,0,0,2147483647,ff0000ff,"};
  for (const char* text : bad) {
    PlaneColorSetup s = record(7, 8, std::vector<int>{1}, std::nullopt);
    std::string error;
    EXPECT_FALSE(s.LoadFromString(text, &error)) << '"' << text << '"';
    EXPECT_FALSE(error.empty()) << text;
    // Several of these texts begin with valid ids, so 7 and 8 survive only if nothing is stored
    // before the whole text has been read.
    EXPECT_EQ(s.GetSaveString(), "7,8,1,1,0,") << "no partial record from \"" << text << '"';
  }
}

TEST(PlaneColorSetup, AnEditableCopyHasExactlySixDecalSlots) {
  PlaneColorSetup eight = record(1, 2, std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}, std::vector<eng::Color>{{1, 0, 0, 1}});
  PlaneColorSetup copy;
  copy.CopyFrom(eight);
  ASSERT_TRUE(copy.decals);
  ASSERT_EQ(copy.decals->size(), 6u);
  // Of eight decals the first six are kept in order and the last two dropped.
  EXPECT_EQ((*copy.decals)[5].id, 6);
  EXPECT_EQ(copy.colors, eight.colors);
  (*copy.colors)[0] = {0, 0, 1, 1};
  EXPECT_EQ((*eight.colors)[0], (eng::Color{1, 0, 0, 1})) << "the preset is never changed";

  PlaneColorSetup four = record(0, 0, std::vector<int>{9, 9, 9, 9}, std::nullopt);
  // The copy still holds six decals from before. Slots 4 and 5 must become 0, not keep the old 5
  // and 6.
  copy.CopyFrom(four);
  ASSERT_EQ(copy.decals->size(), 6u);
  EXPECT_EQ((*copy.decals)[3].id, 9);
  EXPECT_EQ((*copy.decals)[4].id, 0);
  EXPECT_EQ((*copy.decals)[5].id, 0);
}

TEST(PlaneColorSetup, PartnerEditionDecalSwaps) {
  const auto& swaps = PlaneColorSetup::restrictedDecalsQuarnel();
  EXPECT_EQ(swaps.size(), 9u);
  EXPECT_EQ(swaps.at(8), 1);
  EXPECT_EQ(swaps.at(24), 23);
  // 8 is swapped for 1, and 1 is no key itself, so that result is not swapped again.
  EXPECT_FALSE(swaps.contains(1));
}

}  // namespace
