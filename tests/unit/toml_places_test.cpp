// Places inside the manifest's TOML that the parser does not give: each
// character of a string value at its own line and column whatever the kind
// of string and its escapes, the start of a string never closed, and a
// header written with single brackets.
#include <gtest/gtest.h>

#include <string>

#include "support/case_name.h"
#include "tools/bind/toml_places.h"

namespace quire::bind {
namespace {

struct PlaceCase {
  const char* name;
  std::string document;
  SourcePoint quote;
  std::string value;  // as the parser reads it
  size_t byte;        // a byte of the value
  SourcePoint expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class StringPlacesTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(StringPlacesTest, EachByteAtItsPlace) {
  const PlaceCase& c = GetParam();
  const auto places = StringPlaces(c.document, c.quote, c.value);
  ASSERT_NE(places, nullptr);
  ASSERT_EQ(places->size(), c.value.size() + 1);
  EXPECT_EQ((*places)[c.byte].line, c.expected.line);
  EXPECT_EQ((*places)[c.byte].column, c.expected.column);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringPlacesTest,
    ::testing::Values(
        PlaceCase{"Basic", "a = \"xyz\"", {1, 5}, "xyz", 2, {1, 8}},
        PlaceCase{"EscapesTakeTheirBackslashesPlace", "a = \"\\n\\u00e9b\"", {1, 5}, "\n\xC3\xA9" "b", 3, {1, 14}},
        PlaceCase{"WideCharactersAreOneColumn", "t = \"\xC3\xA9\xC3\xA9x\"", {1, 5}, "\xC3\xA9\xC3\xA9x", 4, {1, 8}},
        PlaceCase{"Literal", "a = 'c:\\x'", {1, 5}, "c:\\x", 3, {1, 9}},
        PlaceCase{"MultiLineSkipsTheFirstLineBreak", "a = \"\"\"\nab\ncd\"\"\"", {1, 5}, "ab\ncd", 4, {3, 2}},
        PlaceCase{"LineEndingBackslash", "a = \"\"\"one \\\n    two\"\"\"", {1, 5}, "one two", 4, {2, 5}},
        PlaceCase{"MultiLineLiteral", "a = '''\nx\\y'''", {1, 5}, "x\\y", 2, {2, 3}},
        PlaceCase{"QuotesBeforeTheClosing", "a = \"\"\"x\"\"\"\"\"", {1, 5}, "x\"\"", 2, {1, 10}}),
    test::CaseName{});

TEST(StringPlaces, NothingWhenTheLiteralReadsOtherwise) {
  EXPECT_EQ(StringPlaces("a = \"xyz\"", {1, 5}, "xy"), nullptr);
  EXPECT_EQ(StringPlaces("a = \"xyz\"", {1, 4}, "xyz"), nullptr);
}

TEST(UnclosedStringStart, FindsTheOpeningQuote) {
  EXPECT_EQ(UnclosedStringStart("a = \"ok\" # \"quoted\n b = 'x\n").value().column, 6);
  EXPECT_EQ(UnclosedStringStart("a = \"ok\" # \"quoted\n b = 'x\n").value().line, 2);
  EXPECT_EQ(UnclosedStringStart("a = \"\"\"\nline\n").value().line, 1);
  EXPECT_FALSE(UnclosedStringStart("a = \"x\"\nb = '''\ny'''\n").has_value());
}

TEST(SingleBracketHeader, OnlyTheSingleBracketForm) {
  EXPECT_FALSE(SingleBracketHeader("[[chapter]]\n", "chapter").has_value());
  const auto at = SingleBracketHeader("x = 1\n  [ chapter ]  # one\n", "chapter");
  ASSERT_TRUE(at.has_value());
  EXPECT_EQ(at->line, 2);
  EXPECT_EQ(at->column, 3);
  EXPECT_FALSE(SingleBracketHeader("[chapter_defaults]\n", "chapter").has_value());
}

}  // namespace
}  // namespace quire::bind
