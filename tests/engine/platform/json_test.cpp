/*
 * Pins down how JSON text enters and leaves the engine. Parsing returns an optional that is empty
 * for bad input, so callers test the result instead of catching exceptions, and dumping must give
 * valid text even for bytes that are not UTF-8. The string-object pair is stricter, accepting a
 * flat object whose values are strings, and the last test feeds dumped text back to the parser to
 * show that the two agree.
 */
#include <gtest/gtest.h>

#include "engine/platform/json.hpp"

namespace eng {
namespace {

TEST(PlatformJson, ParsesValidDocuments) {
  auto v = json::parse(R"({"plane":"Camel","guns":2,"ace":true,"kills":[1,2]})");
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ((*v)["plane"], "Camel");
  EXPECT_EQ((*v)["kills"].size(), 2u);
  EXPECT_EQ(json::parse("  42 "), nlohmann::json(42));
}

TEST(PlatformJson, BrokenInputGivesNothingWithoutThrowing) {
  // The elements are std::string because the embedded NUL case needs an explicit length of 4; a
  // plain C string would stop after "[1".
  const std::string bad[] = {
      "",
      "{",
      "[1,]",
      R"({"a":1} trailing)",
      "nul",
      R"({"a" 1})",
      "'single'",
      "\"\xFF\xFE\"",            // invalid UTF-8 inside a string
      std::string("[1\0]", 4),   // embedded NUL
      std::string(100000, '['),  // unbalanced and very deep
  };
  for (const auto& text : bad) {
    // The inner check runs inside EXPECT_NO_THROW, so a wrong result and an escaping exception
    // both fail. The message is cut to 20 characters because one input is 100000 long.
    EXPECT_NO_THROW(EXPECT_FALSE(json::parse(text).has_value()) << text.substr(0, 20));
  }
}

TEST(PlatformJson, DeepButValidNestingParses) {
  const std::string deep = std::string(5000, '[') + std::string(5000, ']');
  EXPECT_TRUE(json::parse(deep).has_value());
}

TEST(PlatformJson, DumpIsCompactAndNeverThrows) {
  // The keys go in as b, a and come out as a, b, since nlohmann::json keeps object members sorted
  // by key.
  EXPECT_EQ(json::dump(nlohmann::json{{"b", 1}, {"a", {1, 2}}}), R"({"a":[1,2],"b":1})");
  std::string out;
  EXPECT_NO_THROW(out = json::dump(nlohmann::json("bad \xFF byte")));
  EXPECT_EQ(out, "\"bad \xEF\xBF\xBD byte\"");  // replaced by U+FFFD
}

TEST(PlatformJson, StringObjectsParseOnlyWhenEveryValueIsAString) {
  auto ok = json::parseStringObject(R"({"name":"M\u00fcller","rank":"3","empty":""})");
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(*ok, (std::map<std::string, std::string>{{"name", "M\xC3\xBCller"}, {"rank", "3"}, {"empty", ""}}));
  EXPECT_EQ(json::parseStringObject("{}"), (std::map<std::string, std::string>{}));

  for (const char* bad : {R"({"a":"x","b":1})", R"({"a":null})", R"({"a":{"b":"c"}})", R"({"a":["x"]})",
                          R"({"a":true})", R"(["a","b"])", R"("text")", "{", ""}) {
    EXPECT_FALSE(json::parseStringObject(bad).has_value()) << bad;
  }
}

TEST(PlatformJson, DumpStringObjectKeepsOrderAndEscapes) {
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"zulu", "1"}, {"alpha", "say \"hi\"\n"}, {"back\\slash", "\xC3\xBC"}, {"ctl", "\x01"}};
  const std::string text = json::dumpStringObject(fields);
  EXPECT_EQ(text, R"({"zulu":"1","alpha":"say \"hi\"\n","back\\slash":")"
                  "\xC3\xBC"
                  R"(","ctl":"\u0001"})");
  auto back = json::parseStringObject(text);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->at("alpha"), "say \"hi\"\n");
  EXPECT_EQ(back->at("ctl"), "\x01");

  EXPECT_EQ(json::dumpStringObject(std::map<std::string, std::string>{{"b", "2"}, {"a", "1"}}), R"({"a":"1","b":"2"})");
  EXPECT_EQ(json::dumpStringObject(std::vector<std::pair<std::string, std::string>>{}), "{}");
}

}  // namespace
}  // namespace eng
