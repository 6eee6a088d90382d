// Line drawing: each in-line mark as the screen shows it (literal lines,
// hypertext words between bars, back-quote highlights, the found-text
// overlay), the cells a line leaves alone, and the words a page records.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/toolkit.h"
#include "support/case_name.h"
#include "support/chapter_fixture.h"
#include "viewer/draw_line.h"
#include "viewer/pager_state.h"

namespace quire {
namespace {

using test::ChapterFixture;

// Attributes hold the background in the high four bits and the foreground in the low four, so 14
// on 4 is 0x4E.
constexpr uint8_t kText = ChapterFixture::kTextBg * 16 + ChapterFixture::kTextFg;
constexpr uint8_t kHigh = ChapterFixture::kTextBg * 16 + ChapterFixture::kHighlightFg;
constexpr uint8_t kHyper = ChapterFixture::kHyperBg * 16 + ChapterFixture::kHyperFg;
constexpr uint8_t kFound = 4 * 16 + 14;
// What the rows show before the lines are drawn, so that cells a line does
// not write can be told apart.
constexpr uint8_t kBefore = 0x70;
// No case may use a full stop in its own text, or a drawn cell would look like an untouched one.
constexpr char kBeforeChar = '.';

// A one-based cell and its expected colours. Cells that a case does not list have their characters
// compared but not their colours.
struct CellAttr {
  int column, row;
  uint8_t attr;
};

struct LineCase {
  const char* name;
  std::vector<std::string> lines;      // drawn on rows 1.. in order
  std::vector<std::string> rows;       // expected rows, '.' for cells left alone
  std::vector<CellAttr> attrs;
  std::vector<std::string> words;      // pageWords[1..wordCount]
  int foundColumn = 0;
  std::string matchedText{};  // none unless a case gives one
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

// A row: the text, then blanks to `blanksTo`, then the untouched cells.
std::string RowOf(const std::string& text, int blanksTo = 80) {
  // The first resize pads with blanks, or cuts a text longer than blanksTo; the second fills up to
  // 80 with the untouched character. RowOf("", 0) is thus a row that nothing wrote to.
  std::string row = text;
  row.resize(static_cast<size_t>(blanksTo), ' ');
  row.resize(80, kBeforeChar);
  return row;
}

class DrawLineMarks : public ::testing::TestWithParam<LineCase> {};

TEST_P(DrawLineMarks, DrawsTheRowAndRecordsTheWords) {
  const LineCase& c = GetParam();
  ChapterFixture f;
  f.SetLines(c.lines);
  // Must come before the drawing, so that a full stop in colours 0 on 7 marks each cell the line
  // skipped.
  FillArea(f.p.tk, 1, 1, 80, 24, 0, 7, kBeforeChar);
  PagerState state;
  state.topLine = 1;
  state.searchLine = 1;
  state.foundColumn = static_cast<int16_t>(c.foundColumn);
  state.matchedText = c.matchedText;
  state.wordCount = 0;
  // All lines share one state, so the words gather over the page: "one" from row 1 and "two" from
  // row 3 become words 1 and 2.
  for (int line = 1; line <= static_cast<int>(c.lines.size()); ++line) DrawLine(f.p.tk, f.p.chapter, line, state);

  // A case may expect more rows than it draws. In WordAtTheRightEdge the word's closing blank
  // would fall on column 81, and the untouched second row shows that it does not wrap.
  for (size_t i = 0; i < c.rows.size(); ++i) {
    EXPECT_EQ(f.Row(static_cast<int>(i) + 1), c.rows[i]) << "row " << i + 1;
  }
  for (const CellAttr& a : c.attrs) {
    EXPECT_EQ(int{f.Attr(a.column, a.row)}, int{a.attr}) << "column " << a.column << " row " << a.row;
  }
  // Stops here on a wrong count, before the loop compares words that were not recorded. Index 0 of
  // pageWords is not used.
  ASSERT_EQ(state.wordCount, c.words.size());
  for (size_t i = 0; i < c.words.size(); ++i) EXPECT_EQ(state.pageWords[i + 1], c.words[i]);
  if (!c.words.empty()) {
    EXPECT_EQ(state.currentWord, c.words.back());
  }
}

// The two sides of the length limit. With 29 characters the word and its bars are coloured as
// hypertext; with 30 nothing is recorded, the first bar shows as a blank and the second stays
// visible.
const std::string k29(29, 'a');
const std::string k30(30, 'b');

// Bars keep their cell as a blank, but back-quotes take none, so a line with a pair of them is
// filled just to column 78. The first tilde makes a line literal: it vanishes, the last blank is
// doubled, or one is put in front if there is none, and the rest of the row stays untouched. "~x
// me" becomes "x  me", so "me" remains at column 4, where the found-text colours expect it.
INSTANTIATE_TEST_SUITE_P(
    Marks, DrawLineMarks,
    ::testing::Values(
        LineCase{"Plain", {"plain"}, {RowOf("plain")}, {{1, 1, kText}, {80, 1, kText}}, {}},
        LineCase{"BackQuotePair",
                 {"a `bold` word"},
                 {RowOf("a bold word", 78)},
                 {{1, 1, kText}, {3, 1, kHigh}, {6, 1, kHigh}, {7, 1, kText}, {78, 1, kText}, {79, 1, kBefore}},
                 {}},
        LineCase{"SingleBackQuote",
                 {"one `rest", "next"},
                 {RowOf("one rest", 79), RowOf("next")},
                 {{4, 1, kText}, {5, 1, kHigh}, {79, 1, kHigh}, {80, 1, kBefore}, {1, 2, kText}},
                 {}},
        LineCase{"HypertextWord",
                 {"abc |hyper| tail"},
                 {RowOf("abc  hyper  tail")},
                 {{4, 1, kText}, {5, 1, kHyper}, {11, 1, kHyper}, {12, 1, kText}},
                 {"hyper"}},
        LineCase{"BackQuotesBeforeWord",
                 {"`x` |word| end"},
                 {RowOf("x  word  end", 78)},
                 {{1, 1, kHigh}, {2, 1, kText}, {3, 1, kHyper}, {8, 1, kHyper}, {9, 1, kText}},
                 {"word"}},
        LineCase{"Word29", {"|" + k29 + "|"}, {RowOf(" " + k29 + " ")},
                 {{1, 1, kHyper}, {31, 1, kHyper}, {32, 1, kText}}, {k29}},
        LineCase{"Word30", {"|" + k30 + "|"}, {RowOf(" " + k30 + "|")},
                 {{1, 1, kText}, {2, 1, kText}, {32, 1, kText}}, {}},
        LineCase{"SingleBar", {"a | b"}, {RowOf("a   b")}, {{3, 1, kText}}, {}},
        LineCase{"ThreeBars", {"|x| y |z"}, {RowOf(" x  y |z")}, {{1, 1, kHyper}, {7, 1, kText}}, {"x"}},
        LineCase{"WordsOfThePage",
                 {"|one|", "plain", "x |two|"},
                 {RowOf(" one "), RowOf("plain"), RowOf("x  two ")},
                 {},
                 {"one", "two"}},
        LineCase{"TildeNoBlank", {"~abc"}, {RowOf(" abc", 4)}, {{1, 1, kText}, {4, 1, kText}, {5, 1, kBefore}}, {}},
        LineCase{"TildeDoublesLastBlank", {"~a b"}, {RowOf("a  b", 4)}, {}, {}},
        LineCase{"TildeInsideLine", {"ab~c d"}, {RowOf("abc  d", 6)}, {}, {}},
        LineCase{"TildeShowsMarks", {"~a |b| `c`"}, {RowOf("a |b|  `c`", 10)},
                 {{3, 1, kText}, {8, 1, kText}, {11, 1, kBefore}}, {}},
        LineCase{"SecondTildeStays", {"~x~y"}, {RowOf(" x~y", 4)}, {}, {}},
        LineCase{"WordAtTheRightEdge", {std::string(76, 'x') + "|abc|"}, {std::string(76, 'x') + " abc", RowOf("", 0)},
                 {{77, 1, kHyper}, {80, 1, kHyper}}, {"abc"}},
        LineCase{"EightyOneCharacters", {std::string(80, 'x') + "y"}, {std::string(80, 'x')}, {}, {}},
        LineCase{"FoundText",
                 {"find me here", "other"},
                 {RowOf("find me here"), RowOf("other")},
                 {{5, 1, kText}, {6, 1, kFound}, {7, 1, kFound}, {8, 1, kText}},
                 {},
                 6,
                 "me"},
        LineCase{"FoundTextStaysOverLiteralLine",
                 {"~x me", "other"},
                 {RowOf("x  me", 5), RowOf("other")},
                 {{4, 1, kFound}, {5, 1, kFound}, {6, 1, kBefore}},
                 {},
                 4,
                 "me"}),
    test::CaseName{});

}  // namespace
}  // namespace quire
