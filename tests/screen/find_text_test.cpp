// Find, find next and go to line through the pager's keys: the page a
// search or a typed line number leads to, the hit in yellow on red, the
// letter case the search ignores, and the prompts on the status row.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/chapter_fixture.h"
#include "term/frame_writer.h"
#include "term/key_decoder.h"
#include "viewer/find_text.h"
#include "viewer/pager_state.h"

namespace quire {
namespace {

using test::ChapterFixture;
using test::Codes;
using test::TypeLine;

constexpr uint8_t kFound = 4 * 16 + 14;

// 100 lines reading "Line N"; lines 40 and 90 also hold the word "Needle".
void NeedleChapter(ChapterFixture& f) {
  std::vector<std::string> lines;
  for (int i = 1; i <= 100; ++i) lines.push_back("Line " + std::to_string(i));
  lines[39] = "Line 40 has a Needle in it";
  lines[89] = "Line 90 `has` a Needle too";
  f.SetLines(lines);
}

// The columns of a row in the found-text colours, as a string of '^' and
// ' ' (80 long).
std::string FoundCells(const ChapterFixture& f, int row) {
  std::string cells;
  for (int column = 1; column <= 80; ++column) cells.push_back(f.Attr(column, row) == kFound ? '^' : ' ');
  return cells;
}

std::string Marks(int from, int count) {
  std::string cells(80, ' ');
  cells.replace(static_cast<size_t>(from - 1), static_cast<size_t>(count), static_cast<size_t>(count), '^');
  return cells;
}

struct FindCase {
  const char* name;
  std::function<void(HeadlessTerminal&)> script;
  int topLine;   // line on row 1
  int hitRow;    // row of the highlight, 0 for none on the page
  int hitColumn;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindSequence : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindSequence, ShowsThePageAndTheHit) {
  const FindCase& c = GetParam();
  ChapterFixture f;
  NeedleChapter(f);
  c.script(f.term);
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.LineOnRow(1), c.topLine);
  for (int row = 1; row <= 24; ++row) {
    EXPECT_EQ(FoundCells(f, row), row == c.hitRow ? Marks(c.hitColumn, 6) : std::string(80, ' '))
        << "row " << row;
  }
  if (c.hitRow != 0) {
    EXPECT_EQ(f.Row(c.hitRow).substr(static_cast<size_t>(c.hitColumn - 1), 6), "Needle");
  }
}

const FindCase kFindSequenceCases[] = {
    FindCase{"FindShowsLine40", [](HeadlessTerminal& t) { Codes(t, {'F'}); TypeLine(t, "needle"); }, 40, 1, 15},
    FindCase{"NextShowsLastPage",
             [](HeadlessTerminal& t) { Codes(t, {'F'}); TypeLine(t, "needle"); Codes(t, {'N'}); }, 77, 14, 15},
    FindCase{"NextFindsNothing",
             [](HeadlessTerminal& t) { Codes(t, {'f'}); TypeLine(t, "needle"); Codes(t, {'n', 'n'}); }, 77, 0, 0},
    FindCase{"NextStartsAfterTheTopLine",
             [](HeadlessTerminal& t) { Codes(t, {'F'}); TypeLine(t, "needle"); Codes(t, {'N', 'N', 'N'}); },
             77, 14, 15},
    FindCase{"HighlightShownOnce",
             [](HeadlessTerminal& t) { Codes(t, {'F'}); TypeLine(t, "NEEDLE"); Codes(t, {208}); }, 41, 0, 0},
    // A key that cannot move the page draws nothing, so the hit stays.
    FindCase{"LastPageKeysDrawNothing",
             [](HeadlessTerminal& t) { Codes(t, {'F'}); TypeLine(t, "needle"); Codes(t, {'N', 209, 208}); },
             77, 14, 15},
    FindCase{"FindSearchesFromLineOne",
             [](HeadlessTerminal& t) { Codes(t, {'G'}); TypeLine(t, "60"); Codes(t, {'F'}); TypeLine(t, "needle"); },
             40, 1, 15},
    FindCase{"NextBeforeFindAsks", [](HeadlessTerminal& t) { Codes(t, {'N'}); TypeLine(t, "Needle"); }, 40, 1, 15},
    FindCase{"NextAfterScrolling",
             [](HeadlessTerminal& t) { Codes(t, {'F'}); TypeLine(t, "needle"); Codes(t, {209, 209, 'N'}); },
             77, 14, 15},
};
INSTANTIATE_TEST_SUITE_P(Keys, FindSequence, ::testing::ValuesIn(kFindSequenceCases), test::CaseName{});

TEST(FindPrompt, AsksOnTheStatusRowInTheStatusColours) {
  ChapterFixture f;
  NeedleChapter(f);
  Codes(f.term, {'F'});
  f.term.Type("nee");
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(25).substr(0, 10), "Find : nee");
  EXPECT_EQ(f.Row(25).substr(40), std::string(" Top= 1/100  \x18 \x19 PgDn PgUp -Scroll <H>yperT <Q>uit <F>ind <N>ext <G>oto F1-Help ").substr(40));
  EXPECT_EQ(f.Attr(1, 25), ChapterFixture::kStatusBg * 16 + ChapterFixture::kStatusFg);
  EXPECT_EQ(f.Attr(40, 25), ChapterFixture::kStatusBg * 16 + ChapterFixture::kStatusFg);
}

// A text longer than the prompt's 33 columns scrolls: the last characters
// typed and the cursor stay in the prompt, which keeps to its 40 columns;
// Backspace brings the earlier ones back.
TEST(FindPrompt, ALongTextScrollsWithinThePrompt) {
  struct Case {
    const char* name;
    std::string typed;
    int backspaces;
    std::string shown;  // columns 8..40
    int cursor;
  } cases[] = {
      {"short", "abc", 0, "abc" + std::string(30, ' '), 11},
      {"one short of full", std::string(32, 'a'), 0, std::string(32, 'a') + " ", 40},
      {"full", std::string(32, 'a') + "B", 0, std::string(31, 'a') + "B ", 40},
      {"long", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", 0, "efghijklmnopqrstuvwxyzABCDEFGHIJ ", 40},
      {"long, then back", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ", 15, "0123456789abcdefghijklmnopqrstu  ",
       39},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChapterFixture f;
    NeedleChapter(f);
    Codes(f.term, {'F'});
    f.term.Type(c.typed);
    for (int i = 0; i < c.backspaces; ++i) f.term.Key(8);
    ASSERT_FALSE(f.RunPagerOnScript());
    EXPECT_EQ(f.Row(25).substr(0, 7), "Find : ");
    EXPECT_EQ(f.Row(25).substr(7, 33), c.shown);
    EXPECT_EQ(f.term.screen().cursor.column, c.cursor);
    EXPECT_EQ(f.Row(25).substr(40),
              std::string(" Top= 1/100  \x18 \x19 PgDn PgUp -Scroll <H>yperT <Q>uit <F>ind <N>ext <G>oto F1-Help ")
                  .substr(40));
  }
}

// A character that code page 437 lacks is refused with the bell; the text
// typed around it is found. So is a character past the 255 the prompt
// keeps.
TEST(FindPrompt, ACharacterTheCodePageLacksIsRefusedWithTheBell) {
  ChapterFixture f;
  NeedleChapter(f);
  Codes(f.term, {'F'});
  f.term.Type("Nee");
  f.term.UnknownCharacter();
  TypeLine(f.term, "dle");
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.term.bellCount(), 1);
  EXPECT_EQ(f.LineOnRow(1), 40);

  ChapterFixture g;
  NeedleChapter(g);
  Codes(g.term, {'F'});
  g.term.Type(std::string(257, 'x'));
  ASSERT_FALSE(g.RunPagerOnScript());
  EXPECT_EQ(g.term.bellCount(), 2);
}

// Bytes typed at a UTF-8 terminal, through its key decoder, as strokes of
// the script.
void TypeAtTerminal(HeadlessTerminal& term, const std::string& bytes) {
  KeyDecoder decoder(CommonKeyBindings());
  decoder.Feed(bytes);
  while (const std::optional<TerminalInput> in = decoder.Next(true)) term.Stroke(in->key);
}

// The code page keeps pictures among its control codes (\x15 is the
// section sign, \x14 the pilcrow, \x0d the note that shares Enter's code,
// \x1b the arrow that shares Esc's): typed at the prompt they are
// characters of the text, found where the chapter holds them.
TEST(FindPrompt, PicturesOfTheControlCodesAreTypedAsCharacters) {
  struct Case {
    const char* name;
    std::string typed;  // UTF-8, as the terminal sends it
    int line;           // the line found, on row 1
    int column;
    std::string prompt;  // columns 8.. of row 25 before Enter
  } cases[] = {
      {"section sign", "\u00a7 4", 2, 5, "\x15 4"},
      {"pilcrow", "\u00b6", 2, 13, "\x14"},
      {"note", "\u266a tune", 3, 3, "\x0d tune"},
      {"left arrow", "\u2190 back", 4, 1, "\x1b back"},
  };
  std::vector<std::string> lines = {"first line", "See \x15 4 and \x14 2 for more", "A \x0d tune",
                                    "\x1b back to the start"};
  for (int i = 5; i <= 40; ++i) lines.push_back("Line " + std::to_string(i));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChapterFixture typing;
    typing.SetLines(lines);
    Codes(typing.term, {'F'});
    TypeAtTerminal(typing.term, c.typed);
    ASSERT_FALSE(typing.RunPagerOnScript());
    EXPECT_EQ(typing.Row(25).substr(7, c.prompt.size()), c.prompt);

    ChapterFixture f;
    f.SetLines(lines);
    Codes(f.term, {'F'});
    TypeAtTerminal(f.term, c.typed + "\r");
    ASSERT_FALSE(f.RunPagerOnScript());
    EXPECT_EQ(f.Row(1).substr(0, lines[static_cast<size_t>(c.line - 1)].size()), lines[static_cast<size_t>(c.line - 1)]);
    EXPECT_EQ(FoundCells(f, 1), Marks(c.column, static_cast<int>(c.prompt.size())));
  }
}

// On a monochrome display (NO_COLOR) the hit is in reverse video, apart
// from the bold of the chapter's highlighted text and hypertext words.
TEST(FindNext, OnAMonochromeDisplayTheHitIsReversed) {
  ChapterFixture f(false);
  NeedleChapter(f);
  Codes(f.term, {'F'});
  TypeLine(f.term, "needle");
  ASSERT_FALSE(f.RunPagerOnScript());
  ASSERT_EQ(f.LineOnRow(1), 40);
  const uint8_t hit = f.Attr(15, 1);
  EXPECT_EQ(f.Attr(20, 1), hit);
  const CellLook look = LookOf(hit, 0);
  EXPECT_TRUE(look.reverse);
  EXPECT_FALSE(look.bold);
  const CellLook text = LookOf(f.Attr(1, 1), 0);
  EXPECT_FALSE(text.reverse);
  const CellLook highlight = LookOf(MakeAttribute(ChapterFixture::kHighlightFg, ChapterFixture::kTextBg), 0);
  EXPECT_TRUE(highlight.bold);
  EXPECT_FALSE(highlight.reverse);
}

TEST(FindPrompt, EnterAloneFindsNothingAndNextAsksAgain) {
  ChapterFixture f;
  NeedleChapter(f);
  Codes(f.term, {'F'});
  TypeLine(f.term, "");
  Codes(f.term, {'N'});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(25).substr(0, 7), "Find : ");
  EXPECT_EQ(f.LineOnRow(1), 1);
}

// Esc closes the prompt and the typed text counts as an empty line: nothing
// is found, and the next N asks again.
TEST(FindPrompt, EscCancelsTheTypedText) {
  ChapterFixture f;
  NeedleChapter(f);
  Codes(f.term, {'F'});
  f.term.Type("needle");
  Codes(f.term, {27, 'N'});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(25).substr(0, 14), "Find :        ");
  EXPECT_EQ(f.LineOnRow(1), 1);
}

struct MatchCase {
  const char* name;
  std::string line;
  std::string text;
  int foundColumn;  // 0: not found
  std::string matched;
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class FindMatching : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FindMatching, FoldsOnlyPlainLettersAndCountsBackQuotesOff) {
  const MatchCase& c = GetParam();
  ChapterFixture f;
  f.SetLines({"first line", c.line, "last line"});
  PagerState state;
  state.topLine = 1;
  state.searchLine = 1;
  state.searchText = c.text;
  FindNext(f.p.chapter, state);
  EXPECT_EQ(state.foundColumn, c.foundColumn);
  if (c.foundColumn != 0) {
    EXPECT_EQ(state.topLine, 2);
    EXPECT_EQ(state.searchLine, 2);
    EXPECT_EQ(state.matchedText, c.matched);
  } else {
    EXPECT_EQ(state.topLine, 1);
    EXPECT_EQ(state.searchLine, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Text, FindMatching,
    ::testing::Values(MatchCase{"LowerFindsUpper", "The QUICK fox", "quick", 5, "QUICK"},
                      MatchCase{"UpperFindsLower", "the quick fox", "QuIcK", 5, "quick"},
                      // Accented letters of the character set keep their case.
                      MatchCase{"AccentedKeepsCase", "caf\x90 noir", "caf\x82", 0, ""},
                      MatchCase{"AccentedSameCase", "caf\x82 noir", "CAF\x82", 1, "caf\x82"},
                      MatchCase{"BracketIsNotBrace", "a [x] b", "{x}", 0, ""},
                      MatchCase{"BackQuoteInsideWord", "a wo`rd here", "word", 0, ""},
                      MatchCase{"TwoBackQuotesBeforeHit", "`a` target", "target", 3, "target"},
                      MatchCase{"BarsAreSearched", "see |link| now", "|link|", 5, "|link|"},
                      MatchCase{"EmptyTextNeverFound", "anything", "", 0, ""}),
    test::CaseName{});

// A literal line is shown with its first tilde taken out, a blank doubled
// and its back-quotes as characters: the hit is laid over the characters
// the row shows, so the row reads as the line does with the hit on it.
TEST(FindMatching, AHitInALiteralLineLiesOnItsShownText) {
  struct Case {
    const char* name;
    std::string line;
    std::string text;
    std::string shown;  // row 2 as drawn, hit included
    int column;         // first column of the hit
    int length;         // its columns
  } cases[] = {
      {"tilde in front", "~A literal kettle line", "kettle", "A literal kettle  line", 11, 6},
      {"back-quotes shown", "~`q` with kettle x", "kettle", "`q` with kettle  x", 10, 6},
      {"tilde before the hit", "Tea~ kettle x", "kettle", "Tea kettle  x", 5, 6},
      {"across the doubled blank", "~A literal kettle line", "kettle line", "A literal kettle  line", 11, 12},
      {"after the doubled blank", "~one two three", "three", "one two  three", 10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChapterFixture f;
    f.SetLines({"first line", c.line, "last line"});
    Codes(f.term, {'F'});
    TypeLine(f.term, c.text);
    ASSERT_FALSE(f.RunPagerOnScript());
    EXPECT_EQ(f.Row(2).substr(0, c.shown.size() + 1), c.shown + " ");
    EXPECT_EQ(FoundCells(f, 2), Marks(c.column, c.length));
  }
}

// A hit shows on whichever row of the page it lies, the last row among
// them: inside a hypertext word over the word's colours, and in a literal
// line, which lays nothing over the page itself.
TEST(FindMatching, AHitShowsOnThePagesLastRowToo) {
  struct Case {
    const char* name;
    std::string line;
    int hitLine;
    int column;
  } cases[] = {
      {"word, second row", "A |green tea| word", 2, 4},
      {"word, last row", "A |green tea| word", 3, 4},
      {"literal, second row", "~A green line", 2, 3},
      {"literal, last row", "~A green line", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChapterFixture f;
    std::vector<std::string> lines = {"first line", "second line", "third line"};
    lines[static_cast<size_t>(c.hitLine - 1)] = c.line;
    f.SetLines(lines);
    Codes(f.term, {'F'});
    TypeLine(f.term, "green");
    ASSERT_FALSE(f.RunPagerOnScript());
    EXPECT_EQ(FoundCells(f, c.hitLine), Marks(c.column, 5));
  }
}

TEST(FindMatching, SearchPastTheLastLineChangesNothing) {
  ChapterFixture f;
  f.SetLines({"needle", "needle"});
  PagerState state;
  state.topLine = 2;
  state.searchLine = 3;
  state.searchText = "needle";
  FindNext(f.p.chapter, state);
  EXPECT_EQ(state.topLine, 2);
  EXPECT_EQ(state.searchLine, 3);
  EXPECT_EQ(state.foundColumn, 0);
}

TEST(FindMatching, SearchAskedBeforeLineOneStartsOnIt) {
  ChapterFixture f;
  f.SetLines({"needle here", "x"});
  PagerState state;
  state.searchLine = -4;
  state.searchText = "needle";
  FindNext(f.p.chapter, state);
  EXPECT_EQ(state.topLine, 1);
  EXPECT_EQ(state.foundColumn, 1);
}

struct GoToCase {
  const char* name;
  std::string typed;
  int topLine;  // line on row 1 afterwards
};

void PrintTo(const GoToCase& c, std::ostream* os) { *os << c.name; }

class GoToLineTyped : public ::testing::TestWithParam<GoToCase> {};

TEST_P(GoToLineTyped, MovesThePageOrLeavesIt) {
  const GoToCase& c = GetParam();
  ChapterFixture f;
  f.NumberedLines(100);
  Codes(f.term, {209});  // start on lines 25..48
  Codes(f.term, {'G'});
  TypeLine(f.term, c.typed);
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.LineOnRow(1), c.topLine);
  EXPECT_EQ(f.LineOnRow(24), c.topLine + 23);
}

INSTANTIATE_TEST_SUITE_P(Typed, GoToLineTyped,
                         ::testing::Values(GoToCase{"Fifty", "50", 50}, GoToCase{"Zero", "0", 1},
                                           GoToCase{"Negative", "-5", 1}, GoToCase{"Letters", "abc", 25},
                                           GoToCase{"Empty", "", 25}, GoToCase{"OnLastPage", "90", 77},
                                           GoToCase{"LeadingBlanksAndPlus", "  +60", 60},
                                           GoToCase{"Hexadecimal", "$32", 50},
                                           GoToCase{"TrailingBlank", "50 ", 25},
                                           GoToCase{"LowSixteenBits", "65586", 50},
                                           GoToCase{"Largest", "32767", 77},
                                           GoToCase{"Smallest", "-32768", 1},
                                           GoToCase{"BeyondThirtyTwoBits", "4294967346", 25}),
                         test::CaseName{});

TEST(GoToLinePrompt, EscLeavesThePageWhereItWas) {
  ChapterFixture f;
  f.NumberedLines(100);
  Codes(f.term, {209, 'G'});
  f.term.Type("50");
  Codes(f.term, {27});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.LineOnRow(1), 25);
  EXPECT_NE(f.Row(25).substr(0, 6), "Line #");
}

TEST(GoToLinePrompt, AsksOnTheStatusRow) {
  ChapterFixture f;
  f.NumberedLines(100);
  Codes(f.term, {'g'});
  f.term.Type("12");
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(25).substr(0, 9), "Line # 12");
  EXPECT_EQ(f.Row(25).substr(12, 8), " \x18 \x19 PgD");
}

}  // namespace
}  // namespace quire
