// The career as text: what the --print-career command shows, and the arguments it refuses.
#include "career_fixture.hpp"
#include "core/player_report.hpp"

using careertest::CareerTest;

TEST(CareerPrint, NewGermanAdvancedCareer) {
  // The career is kept in static fields, so whatever an earlier test left there would show up in
  // the printed numbers. It is cleared again straight after printing, before the first ASSERT can
  // leave the test.
  careertest::resetCareerStatics();
  const CareerPrint out = PrintCareer("ger", "advanced");
  careertest::resetCareerStatics();
  ASSERT_TRUE(out.ok) << out.text;
  const std::string& t = out.text;
  // Every piece is searched for on its own, so the order of the lines is not checked. The closing
  // \n matters: without it "Planes: 2" would also match "Planes: 20".
  for (const char* line :
       {"Career: ger (GER), advanced mode\n", "Resources: gold 10, silver 200, fuel 500, reputation 0\n",
        "Structures: hangar 1, workshop 1, barracks 2, fuelTank 1, baloon 0, aa 0\n", "Climate: europe (1)\n",
        "Campaign: 0, next missions 0 0 0 0 0 0\n",
        "Exchange: 1 gold -> 15 silver, 5 silver -> 10 fuel, 1 gold -> 60 fuel, 5 reputation -> 50 silver\n",
        "Planes: 2\n", "Pilots: 4\n"})
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n--- in ---\n" << t;
  EXPECT_NE(t.find("  [0] Cf__Fokker_EI \""), std::string::npos) << t;
  EXPECT_NE(t.find(": fly, HP 380/380"), std::string::npos) << t;
  EXPECT_NE(t.find("  [1] Cb__Gotha_GV \""), std::string::npos) << t;
  EXPECT_NE(t.find("seats 1 2 3"), std::string::npos) << t;
  EXPECT_NE(t.find("inPlane (plane 1 seat 2)"), std::string::npos) << t;
  // The number 3 selects the same nation as ger, and the case of the mode is ignored. The whole
  // text has to match, the header with the nation's name included.
  EXPECT_EQ(PrintCareer("3", "ADVANCED").text, t) << "the same seed prints the same career";
  careertest::resetCareerStatics();
}

TEST(CareerPrint, BasicModeShowsRoundedPrices) {
  careertest::resetCareerStatics();
  const CareerPrint out = PrintCareer("us", "basic");
  careertest::resetCareerStatics();
  ASSERT_TRUE(out.ok);
  EXPECT_NE(out.text.find("Resources: gold 10, silver 0, fuel 0, reputation 0\n"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("price 120 gold"), std::string::npos) << out.text;
  EXPECT_NE(out.text.find("price 180 gold"), std::string::npos) << out.text;
}

TEST(CareerPrint, RefusesUnknownArguments) {
  // Each pair holds exactly one bad argument, so a refusal can be pinned on it: 5 and -1 lie
  // outside the accepted nation numbers, and an empty nation gets no default.
  const std::pair<const char*, const char*> bad[] = {
      {"fr", "basic"}, {"5", "basic"}, {"-1", "basic"}, {"ger", "expert"}, {"", "basic"}};
  for (auto [nation, mode] : bad) {
    const CareerPrint out = PrintCareer(nation, mode);
    EXPECT_FALSE(out.ok) << nation << " " << mode;
    EXPECT_NE(out.text.find("unknown"), std::string::npos) << out.text;
  }
}
