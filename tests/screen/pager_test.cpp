// The pager on the headless terminal: which lines a page shows after the
// scrolling keys, the status line and its line-number text, the second
// status text, the help window and the keys that leave.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "book/records.h"
#include "support/case_name.h"
#include "support/chapter_fixture.h"
#include "system/os_file.h"
#include "viewer/pager.h"

namespace quire {
namespace {

using test::ChapterFixture;

// The texts are exactly 80 characters, a full screen row, because the tests compare them with the
// whole of row 25. They stand above the case tables, whose initialisers read them at start-up.
const std::string kPlainStatus =
    " Top=        \x18 \x19 PgDn PgUp -Scroll <H>yperT <Q>uit <F>ind <N>ext <G>oto F1-Help ";
const std::string kPrintingStatus =
    " Top=        \x18 \x19 PgDn PgUp  <H>yperTxt  <F>ind  <N>ext  <M>ore  <Q>uit  F1-Help ";
const std::string kMoreStatus =
    " Top=          <G>oto# <P>rintScreen <Alt-P>rint All <Alt-D>isk <M>ore  F1-Help ";

// A status text with the line-number text over it from column 7.
std::string StatusWith(std::string status, const std::string& numbers) {
  // Overwrites as many characters as it inserts, so the length stays 80: "7/30" fills columns 7 to
  // 10 and the blanks after it remain. The plain text has seven blanks to spare before its first
  // arrow.
  return status.replace(6, numbers.size(), numbers);
}

using Script = std::function<void(HeadlessTerminal&)>;

using test::Codes;

struct PageCase {
  const char* name;
  int lineCount;
  Script script;
  int firstShown;  // line on row 1, 0 for none
  // Inclusive, and ignored when firstShown is 0.
  int lastShown;
  std::string status;
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing case
// instead of its raw bytes.
void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PagerPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(PagerPages, ShowsTheLinesAndTheStatus) {
  const PageCase& c = GetParam();
  ChapterFixture f;
  f.NumberedLines(c.lineCount);
  // The keys are queued before the pager starts, so the whole script is waiting when it first
  // reads input.
  c.script(f.term);
  // False means the script ran out with the visit still open; the leave keys give true. The screen
  // is then as the last key left it.
  ASSERT_FALSE(f.RunPagerOnScript());

  // Both ends count, so 7 to 30 is 24 rows. Without the special case, an empty chapter would come
  // out as 0 - 0 + 1 = 1 row.
  const int shown = c.firstShown == 0 ? 0 : c.lastShown - c.firstShown + 1;
  for (int row = 1; row <= 24; ++row) {
    if (row <= shown) {
      EXPECT_EQ(f.LineOnRow(row), c.firstShown + row - 1) << "row " << row;
      EXPECT_EQ(f.Attr(1, row), ChapterFixture::kTextBg * 16 + ChapterFixture::kTextFg);
    } else {
      // Rows below the last line must be blank across their full width, which also catches text
      // left behind by an earlier page.
      EXPECT_EQ(f.Row(row), std::string(80, ' ')) << "row " << row;
    }
  }
  EXPECT_EQ(f.Row(25), c.status);
  // The last column is checked to show that the status colours reach the right edge.
  EXPECT_EQ(f.Attr(80, 25), ChapterFixture::kStatusBg * 16 + ChapterFixture::kStatusFg);
}

// A page holds 24 lines, so the highest top line is the line count less 23: 7 for 30 lines, 77 for
// 100. Keys that would pass either end stop there. With 10 lines the top stays at 1, and with none
// the status still reads 1/0. The first case spells out its status in full, so one expectation
// does not depend on StatusWith.
const PageCase kPagerPagesCases[] = {
    PageCase{"Opens120", 120, [](HeadlessTerminal&) {}, 1, 24,
             " Top= 1/120  \x18 \x19 PgDn PgUp -Scroll <H>yperT <Q>uit <F>ind <N>ext <G>oto F1-Help "},
    PageCase{"PgDnIn30", 30, [](HeadlessTerminal& t) { Codes(t, {209}); }, 7, 30,
             StatusWith(kPlainStatus, "7/30")},
    PageCase{"PgDnAndDownOnLastPage", 30, [](HeadlessTerminal& t) { Codes(t, {209, 209, 208}); }, 7, 30,
             StatusWith(kPlainStatus, "7/30")},
    PageCase{"UpOnFirstPage", 120, [](HeadlessTerminal& t) { Codes(t, {200, 128}); }, 1, 24,
             StatusWith(kPlainStatus, "1/120")},
    PageCase{"DownAndMouseDown", 120, [](HeadlessTerminal& t) { Codes(t, {208, 129}); }, 3, 26,
             StatusWith(kPlainStatus, "3/120")},
    PageCase{"PgUpFrom10", 120,
             [](HeadlessTerminal& t) {
               for (int i = 0; i < 9; ++i) t.Code(208);
               t.Code(201);
             },
             1, 24, StatusWith(kPlainStatus, "1/120")},
    PageCase{"PgUpFrom30", 120,
             [](HeadlessTerminal& t) {
               // Here the top is 30, and 30 - 24 = 6 needs no clamping.
               for (int i = 0; i < 29; ++i) t.Code(208);
               t.Code(201);
             },
             6, 29, StatusWith(kPlainStatus, "6/120")},
    PageCase{"EndIn100", 100, [](HeadlessTerminal& t) { Codes(t, {207}); }, 77, 100,
             StatusWith(kPlainStatus, "77/100")},
    PageCase{"EndThenHome", 100, [](HeadlessTerminal& t) { Codes(t, {207, 199}); }, 1, 24,
             StatusWith(kPlainStatus, "1/100")},
    PageCase{"TenLines", 10, [](HeadlessTerminal& t) { Codes(t, {209, 208, 207, 200}); }, 1, 10,
             StatusWith(kPlainStatus, "1/10")},
    PageCase{"NoLines", 0, [](HeadlessTerminal& t) { Codes(t, {209, 207}); }, 0, 0,
             StatusWith(kPlainStatus, "1/0")},
    PageCase{"SidewaysMouseAndLeftButton", 120,
             [](HeadlessTerminal& t) { Codes(t, {130, 131, 133}); }, 1, 24,
             StatusWith(kPlainStatus, "1/120")},
};
// GoogleTest needs instance names that are unique and made of letters, digits or underscores, so
// the case names are single words.
INSTANTIATE_TEST_SUITE_P(Keys, PagerPages, ::testing::ValuesIn(kPagerPagesCases), test::CaseName{});

struct StatusCase {
  const char* name;
  bool printing;
  int mPresses;
  std::string status;
};

void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }

class PagerStatusText : public ::testing::TestWithParam<StatusCase> {};

TEST_P(PagerStatusText, MSwitchesOnlyWhenPrintingIsEnabled) {
  const StatusCase& c = GetParam();
  ChapterFixture f;
  f.NumberedLines(120);
  f.p.chapter.record.PrintEnabled = c.printing ? 1 : 0;
  // Alternates the capital and the small letter, so two or more presses cover both.
  for (int i = 0; i < c.mPresses; ++i) f.term.Key(i % 2 == 0 ? 'M' : 'm');
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(25), c.status);
}

// With printing enabled, an odd number of presses ends on the second text and an even number on
// the first. Without it, a press changes nothing.
INSTANTIATE_TEST_SUITE_P(
    M, PagerStatusText,
    ::testing::Values(StatusCase{"PlainOpens", false, 0, StatusWith(kPlainStatus, "1/120")},
                      StatusCase{"PlainKeepsTextOne", false, 1, StatusWith(kPlainStatus, "1/120")},
                      StatusCase{"PrintingOpens", true, 0, StatusWith(kPrintingStatus, "1/120")},
                      StatusCase{"PrintingMore", true, 1,
                                 " Top= 1/120    <G>oto# <P>rintScreen <Alt-P>rint All <Alt-D>isk <M>ore  F1-Help "},
                      StatusCase{"PrintingBack", true, 2, StatusWith(kPrintingStatus, "1/120")},
                      StatusCase{"PrintingMoreAgain", true, 3, StatusWith(kMoreStatus, "1/120")}),
    test::CaseName{});

TEST(PagerLeaving, LeaveKeysEndTheVisit) {
  // Each code gets a fresh fixture, so no run inherits the state of the one before. The scroll
  // ahead of it shows that leaving also works away from the first line.
  for (const uint8_t code : {uint8_t{27}, uint8_t{'Q'}, uint8_t{'q'}, uint8_t{132}}) {
    ChapterFixture f;
    f.NumberedLines(50);
    Codes(f.term, {208, code});
    // The cast makes the message show a number; a uint8_t would be streamed as a character.
    EXPECT_TRUE(f.RunPagerOnScript()) << "code " << int{code};
  }
}

TEST(PagerHelp, HelpWindowInTheHelpColoursUntilAKey) {
  ChapterFixture f;
  f.NumberedLines(120);
  // No key follows, so the window is still open when the script ends.
  f.term.Code(187);
  ASSERT_FALSE(f.RunPagerOnScript());
  const uint8_t help = ChapterFixture::kHelpBg * 16 + ChapterFixture::kHelpFg;
  const char* rows[] = {
      "Quit              -   Q",
      "Scroll            -   \x18\x19 PgUp PgDn Home End",
      "HyperText         -   H      [if visible]",
      "Goto Line#        -   G",
      "Find              -   F",
      "Find Next         -   N",
      "Print Screen      -   P      [if enabled]",
      "Print All         -   Alt-P  [if enabled]",
      "Print to Disk     -   Alt-D  [if enabled]",
      "More Information  -   M",
  };
  for (int i = 0; i < 10; ++i) {
    const std::string text = rows[i];
    // Only the length of the expected text is compared, from column 19; the padding up to the
    // frame is left out.
    EXPECT_EQ(f.Row(8 + i).substr(18, text.size()), text) << "row " << 8 + i;
  }
  // The frame runs from column 17 to 63: two corners and 45 double-line characters. With ten text
  // rows on 8 to 17, its edges fall on rows 7 and 18.
  EXPECT_EQ(f.Row(7).substr(16, 47), "\xC9" + std::string(45, '\xCD') + "\xBB");
  EXPECT_EQ(f.Row(18).substr(16, 47), "\xC8" + std::string(45, '\xCD') + "\xBC");
  EXPECT_EQ(f.Attr(17, 7), help);
  EXPECT_EQ(f.Attr(19, 8), help);
  EXPECT_EQ(f.Attr(62, 17), help);
  EXPECT_EQ(f.Row(6).substr(0, 7), "Line 6 ");
  EXPECT_EQ(f.Row(19).substr(0, 8), "Line 19 ");
}

TEST(PagerHelp, MouseMovesKeepItAndAKeyClosesIt) {
  ChapterFixture f;
  f.NumberedLines(120);
  Codes(f.term, {187, 129, 128});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(8).substr(18, 4), "Quit");

  ChapterFixture g;
  g.NumberedLines(120);
  Codes(g.term, {187, 129, 'x'});
  ASSERT_FALSE(g.RunPagerOnScript());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(g.LineOnRow(row), row);
}

TEST(PagerPrintKeys, DoNothingWithoutPrinting) {
  ChapterFixture f;
  f.NumberedLines(120);
  Codes(f.term, {'P', 'p', 153, 160});
  ASSERT_FALSE(f.RunPagerOnScript());
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(f.LineOnRow(row), row);
  EXPECT_EQ(f.Row(25), StatusWith(kPlainStatus, "1/120"));
}

TEST(PagerPrintKeys, AltDAsksForAFileWhenPrintingIsEnabled) {
  ChapterFixture f;
  f.NumberedLines(120);
  f.p.chapter.record.PrintEnabled = 1;
  Codes(f.term, {160});
  ASSERT_FALSE(f.RunPagerOnScript());
  // The script ends while the prompt is waiting, so the prompt is still on the screen.
  EXPECT_EQ(f.Row(20).substr(0, 11), "Filename : ");
}

struct HyperCase {
  const char* name;
  bool dictionary;
  bool wordOnPage;
  bool looksUp;  // the lookup runs and says the word is not defined
};

void PrintTo(const HyperCase& c, std::ostream* os) { *os << c.name; }

class PagerHypertextKey : public ::testing::TestWithParam<HyperCase> {};

// The book file holds, at offset 16, a dictionary header of no entries, so a
// lookup that runs reads it and finds no word.
TEST_P(PagerHypertextKey, LooksUpOnlyWithADictionaryAndAWordOnThePage) {
  const HyperCase& c = GetParam();
  // Declared first and so destroyed last: it outlives both fixtures and the book files they open
  // by relative name.
  test::InScratchDir dir;
  uint8_t header[kDictionaryHeaderSize] = {};
  WriteDictionaryHeader(DictionaryHeader{}, header);
  // The 16 filler bytes put the header at a non-zero offset, since 0 stands for no dictionary
  // below. The explicit size keeps any zero bytes in the header from ending the string early.
  test::WriteFileBytes("book.bin", std::string(16, '\0') + std::string(reinterpret_cast<char*>(header), sizeof header));
  ChapterFixture f;
  f.p.book.file.Open("book.bin", OsFile::Mode::Read);
  f.p.book.DictionaryOffset = c.dictionary ? 16 : 0;
  f.SetLines({c.wordOnPage ? "see |word| here" : "no word here", "second"});

  Codes(f.term, {'H'});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(19).find("That word is not defined.") != std::string::npos, c.looksUp);

  // A key closes the message; the page comes back from slot 9.
  ChapterFixture g;
  g.p.book.file.Open("book.bin", OsFile::Mode::Read);
  g.p.book.DictionaryOffset = c.dictionary ? 16 : 0;
  g.SetLines({c.wordOnPage ? "see |word| here" : "no word here", "second"});
  // Taken once the lines are set, so the later comparison shows only what the visit itself failed
  // to give back.
  const size_t inUse = g.p.arena.InUse();
  Codes(g.term, {'H', 'x'});
  ASSERT_FALSE(g.RunPagerOnScript());
  // The bars marking the word appear as blanks, hence two spaces on each side of it.
  EXPECT_EQ(g.Row(1).substr(0, 15), c.wordOnPage ? "see  word  here" : "no word here   ");
  EXPECT_EQ(g.Row(19), std::string(80, ' '));
  // The saved screen slot, the entry table and the arena space must all be released once the
  // message closes; where no lookup ran, they must simply be untouched.
  EXPECT_FALSE(g.p.tk.slots[9].used);
  EXPECT_FALSE(g.p.dictionary.entryTable);
  EXPECT_EQ(g.p.arena.InUse(), inUse);
}

INSTANTIATE_TEST_SUITE_P(H, PagerHypertextKey,
                         ::testing::Values(HyperCase{"NoDictionary", false, true, false},
                                           HyperCase{"NoWordOnThePage", true, false, false},
                                           HyperCase{"WordAndDictionary", true, true, true}),
                         test::CaseName{});

}  // namespace
}  // namespace quire
