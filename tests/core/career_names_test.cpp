// Ship names: the sectioned name-part text, its combinations, the draws and the faults a
// broken or missing resource brings.
#include <set>

#include "career_fixture.hpp"

using careertest::CareerTest;

namespace {

// The example of the name-part format: a first piece, a section "x" with the combinations 0 and
// 0+1 and the parts Red and Blue, and a last section "y" with Star and Moon; CR LF line ends.
constexpr const char* kExample = "unused first piece\r\n@x 0 0+1\r\nRed\r\nBlue\r\n\r\n@y\r\nStar\r\nMoon\r\n\r\n";

}  // namespace

TEST_F(CareerTest, ShipNameTextIsCutIntoListsAndCombinations) {
  NameGenerator::SetNamesFromText(kExample);
  ASSERT_EQ(NameGenerator::names.size(), 2u);
  EXPECT_EQ(NameGenerator::names[0].names, (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(NameGenerator::names[1].names, (std::vector<std::string>{"Star", "Moon"}));
  ASSERT_EQ(NameGenerator::data.size(), 2u);
  EXPECT_EQ(NameGenerator::data[0].index, std::vector<int>{0});
  EXPECT_EQ(NameGenerator::data[1].index, (std::vector<int>{0, 1}));

  NameGenerator::initialized = true;
  const std::set<std::string> possible{"Red", "Blue", "Red Star", "Red Moon", "Blue Star", "Blue Moon"};
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string name = NameGenerator::Get();
    EXPECT_TRUE(possible.count(name)) << name;
    seen.insert(name);
  }
  EXPECT_EQ(seen, possible) << "every combination and part can come";
}

TEST_F(CareerTest, ShipNameCombinationsParse) {
  const std::pair<const char*, std::vector<int>> good[] = {{"0", {0}}, {"0+3", {0, 3}}, {"12+1+2", {12, 1, 2}}};
  for (const auto& [text, index] : good) {
    NameStructure s;
    EXPECT_TRUE(s.Init(text)) << text;
    EXPECT_EQ(s.index, index);
  }
  for (const char* bad : {"", "+", "0+", "a", "1+x", "-1", "2 "}) {
    NameStructure s;
    EXPECT_FALSE(s.Init(bad)) << bad;
    EXPECT_TRUE(s.index.empty());
  }
}

TEST_F(CareerTest, BrokenShipNameTextsDrawNothingInvalid) {
  // A combination naming a list that does not exist, a bad combination, runs of blanks.
  NameGenerator::SetNamesFromText("@a  0+5 0+z  0\nOne\n\n@b\n\n");
  NameGenerator::initialized = true;
  EXPECT_EQ(NameGenerator::data.size(), 2u);
  EXPECT_TRUE(NameGenerator::names[1].names.empty());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(NameGenerator::Get(), "One");
  EXPECT_GE(e.log().countContaining("names list 5, which has no parts"), 1u);
  EXPECT_EQ(e.log().count("Localization/ShipNames: bad combination \"0+z\""), 1u);

  NameGenerator::SetNamesFromText("no sections at all");
  EXPECT_TRUE(NameGenerator::names.empty());
  EXPECT_EQ(NameGenerator::Get(), "");
}

TEST(CareerShipNames, MissingResourceIsReportedOnceAndNotRetried) {
  eng::TestEngine bare;
  careertest::resetCareerStatics();
  EXPECT_EQ(NameGenerator::Get(), "");
  EXPECT_EQ(NameGenerator::Get(), "");
  EXPECT_TRUE(NameGenerator::initialized);
  EXPECT_EQ(bare.log().count("Error cant load file :Localization/ShipNames"), 1u);
  careertest::resetCareerStatics();
}

TEST_F(CareerTest, BuiltInShipNamesAreValid) {
  const std::string name = NameGenerator::Get();
  EXPECT_FALSE(name.empty());
  ASSERT_FALSE(NameGenerator::data.empty());
  for (const NameStructure& s : NameGenerator::data)
    for (int list : s.index) {
      ASSERT_LT(list, static_cast<int>(NameGenerator::names.size()));
      EXPECT_FALSE(NameGenerator::names[static_cast<std::size_t>(list)].names.empty()) << list;
    }
  for (const NamesList& l : NameGenerator::names)
    for (const std::string& part : l.names) {
      EXPECT_FALSE(part.empty());
      EXPECT_EQ(part.find('\r'), std::string::npos);
      EXPECT_NE(part.back(), ' ');
    }
  EXPECT_EQ(e.log().countLevel(eng::LogLevel::Error), 0u);
}
