// The definition window: its placement on the screen, which lines it shows,
// command definitions that run instead of showing, and definitions read from
// the book, damaged ones included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "hypertext/definition_window.h"
#include "hypertext/hypertext_lookup.h"
#include "support/hypertext_fixture.h"
#include "support/scratch_dir.h"
#include "system/io_error.h"

namespace quire {
namespace {

using test::DictionaryFile;
using test::HypertextReader;
using test::RowText;
using test::TestDictionary;
using test::TestEntry;

// A definition's line block: 19 lines, those not given empty.
std::vector<LineRecord> Lines(const std::vector<std::string>& texts) {
  // Every record starts zeroed, so a test may pass a line count above the number of texts and the
  // extra lines have length 0. The caller must give at most kMaxDefinitionLines texts, each short
  // enough for a record's text array and its one-byte length, because the copy checks no bounds.
  std::vector<LineRecord> lines(kMaxDefinitionLines, LineRecord{});
  for (size_t i = 0; i < texts.size(); ++i) {
    lines[i].length = static_cast<uint8_t>(texts[i].size());
    std::copy(texts[i].begin(), texts[i].end(), lines[i].text);
  }
  return lines;
}

// Where the window stood on a shown screen: the corners of its double frame.
struct Placement {
  // One-based screen cells, both ends belonging to the window: columns 19 to 62 are 44 wide. All
  // zeros stand for no window found.
  int left, right, top, bottom;
  bool operator==(const Placement&) const = default;
};

// Scans rows from the top for the first upper left corner (character 201), then follows that row
// to the upper right corner (187) and that column down to the lower left one (200). The lower
// right corner is not looked at. Setting w.top also ends the outer loop.
Placement FindWindow(const Screen& s) {
  Placement w{0, 0, 0, 0};
  for (int row = 1; row <= s.rows && w.top == 0; ++row) {
    for (int column = 1; column <= Screen::kColumns; ++column) {
      if (s.at(column, row).ch == 201) {
        w.left = column;
        w.top = row;
        break;
      }
    }
  }
  // Without a corner, left and top are still 0, which is no valid cell to start the next two scans
  // from.
  if (w.top == 0) return w;
  for (int column = w.left; column <= Screen::kColumns; ++column) {
    if (s.at(column, w.top).ch == 187) w.right = column;
  }
  for (int row = w.top; row <= s.rows; ++row) {
    if (s.at(w.left, row).ch == 200) w.bottom = row;
  }
  return w;
}

// Lets a failed comparison print the columns and rows.
std::ostream& operator<<(std::ostream& out, const Placement& w) {
  return out << "columns " << w.left << ".." << w.right << ", rows " << w.top << ".." << w.bottom;
}

// The frame and one blank on either side add 4 columns to the width: 40 gives 44, so 18 columns
// stay free on the left and the window starts at column 19. Widths 77 and 78 would need 81 and 82
// and are held to 1..80. With n visible lines the window has n + 2 rows: five lines give 9..15,
// none gives 12..13. Trailing lines of one blank are not counted, while trailing lines of length 0
// are, so one text with a line count of 3 still gets three rows.
TEST(DefinitionWindow, IsCentredOnItsVisibleLines) {
  struct Case {
    const char* name;
    int width;
    std::vector<std::string> lines;
    int lineCount;
    Placement window;
  } cases[] = {
      {"width 40, five lines", 40, {"one", "two", "three", "four", "five"}, 5, {19, 62, 9, 15}},
      {"width 77", 77, {"wide"}, 1, {1, 80, 11, 13}},
      {"width 78", 78, {"widest"}, 1, {1, 80, 11, 13}},
      {"width 0", 0, {""}, 1, {39, 42, 11, 13}},
      {"nineteen lines", 30, std::vector<std::string>(19, "line"), 19, {24, 57, 2, 22}},
      {"two trailing one-blank lines", 10, {"a", "b", "c", " ", " "}, 5, {34, 47, 10, 14}},
      {"lines missing from the text", 10, {"a"}, 3, {34, 47, 10, 14}},
      {"nothing but one blank", 10, {" ", " "}, 2, {34, 47, 12, 13}},
      {"no lines at all", 10, {}, 0, {34, 47, 12, 13}},
  };
  for (const Case& c : cases) {
    HypertextReader r;
    const Screen before = r.p.tk.screen;
    // The key has to be in the script before the call, since the window waits for one before it
    // closes. The frame recorded meanwhile is the only view of the open window.
    r.term.Key(' ');
    const std::vector<LineRecord> lines = Lines(c.lines);
    ShowDefinitionWindow(r.p.tk, lines.data(), c.lineCount, c.width, 14, 1);
    ASSERT_EQ(r.term.frames.size(), 1u) << c.name;
    const Screen& shown = r.term.frames[0];
    EXPECT_EQ(FindWindow(shown), c.window) << c.name;
    // Foreground 14 on background 1, packed as 1 * 16 + 14.
    EXPECT_EQ(shown.at(c.window.left, c.window.top).attr, 0x1E) << c.name;
    // Only the window's cells changed, and closing it gave them back.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        const bool inside = column >= c.window.left && column <= c.window.right &&
                            row >= c.window.top && row <= c.window.bottom;
        if (!inside) {
          ASSERT_EQ(shown.at(column, row), before.at(column, row)) << c.name;
        }
      }
    }
    EXPECT_EQ(r.p.tk.screen, before) << c.name;
  }
}

// Of the five lines only the last is a trailing single blank, so four remain and the window takes
// rows 10 to 15 with text on 11 to 14. The single blank on the third line keeps its row because
// text follows it. Width 40 puts the frame at column 19, index 18 in the row string, and the text
// at column 21.
TEST(DefinitionWindow, WritesEachLineOneColumnInsideTheFrame) {
  HypertextReader r;
  r.term.Key(' ');
  const std::string forty(40, 'w');
  const std::vector<LineRecord> lines = Lines({forty, "", " ", "last", " "});
  ShowDefinitionWindow(r.p.tk, lines.data(), 5, 40, 15, 1);
  const Screen& shown = r.term.frames.at(0);
  const std::string interior(40, ' ');
  EXPECT_EQ(RowText(shown, 11).substr(18, 44), "\xBA " + forty + " \xBA");
  // The empty line and the one-blank line between text lines are empty rows.
  EXPECT_EQ(RowText(shown, 12).substr(18, 44), "\xBA " + interior + " \xBA");
  EXPECT_EQ(RowText(shown, 13).substr(18, 44), "\xBA " + interior + " \xBA");
  EXPECT_EQ(RowText(shown, 14).substr(18, 44), "\xBA last" + std::string(37, ' ') + "\xBA");
  EXPECT_EQ(RowText(shown, 15).substr(18, 44), "\xC8" + std::string(42, '\xCD') + "\xBC");
  EXPECT_EQ(shown.at(21, 11).attr, 0x1F);
}

// The shared current-directory scratch for the files the commands write,
// with COMSPEC unset so they run through the default shell.
struct CommandScratch : test::InScratchDir {
  CommandScratch() { ::unsetenv("COMSPEC"); }
  std::string Read(const std::string& name) const { return test::ReadFileText(File(name)); }
};

// A line whose second character is # is a command; a lone # is plain text. One such line among
// those counted is enough to keep the window from opening, and the commands run in line order. The
// form with a colon and comma leaves the console in the start colours without the blink bit, 0x87
// becoming 0x07, while the plain form leaves 0x1E as it was. In the colon form just the first
// comma separates, so "pear,plum" stays one argument.
TEST(DefinitionCommands, RunInsteadOfShowingAndGiveTheScreenBack) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string log;      // what the commands wrote to log.txt
    uint8_t consoleAttr;  // the console colours afterwards
  } cases[] = {
      {"the only command is the third line",
       {"plain text", "more text", "x# echo three >> log.txt"}, "three\n", 0x1E},
      {"two commands among plain lines",
       {"#", "a# echo one >> log.txt", "plain", "b# echo two >> log.txt", "end"}, "one\ntwo\n", 0x1E},
      {"program and argument", {"x#:echo,apple >> log.txt"}, "apple\n", 0x07},
      {"two commas keep the second", {"x#:echo,pear,plum >> log.txt"}, "pear,plum\n", 0x07},
      {"a command line of two characters", {"x#", "y# echo after >> log.txt"}, "after\n", 0x1E},
  };
  for (const Case& c : cases) {
    // A new directory for each case: the commands append to log.txt, so output of an earlier case
    // would otherwise show up in the comparison.
    CommandScratch scratch;
    HypertextReader r;
    r.p.tk.startAttr = 0x87;  // blinking light grey: its blink bit does not come back
    r.p.tk.consoleAttr = 0x1E;
    r.p.tk.screen.cursor = CursorState{7, 9, 6, 7, true};
    // Copied after the cursor is set, so the expected screen carries that cursor too.
    const Screen before = r.p.tk.screen;
    r.term.Key(' ');  // a key that nothing may take
    const std::vector<LineRecord> lines = Lines(c.lines);
    DispatchDefinition(r.p.Commands(), lines.data(), static_cast<int>(c.lines.size()), 30, 15, 1);
    EXPECT_EQ(scratch.Read("log.txt"), c.log) << c.name;
    EXPECT_EQ(r.p.tk.screen, before) << c.name;
    // No frame and the space still pending together show that no window opened and waited for a
    // key.
    EXPECT_TRUE(r.term.frames.empty()) << c.name;
    EXPECT_EQ(r.term.pending(), 1u) << c.name;
    EXPECT_FALSE(r.p.tk.slots[12].used) << c.name;
    EXPECT_EQ(r.p.tk.consoleAttr, c.consoleAttr) << c.name;
  }
}

TEST(DefinitionCommands, CommandsBeyondLineCountDoNotRun) {
  CommandScratch scratch;
  HypertextReader r;
  r.term.Key(' ');
  const std::vector<LineRecord> lines = Lines({"shown", "x# echo ran >> log.txt"});
  // The count of 1 hides the command on the second line, so the definition is treated as plain
  // text and shown. One visible line gives rows 11 to 13, with the text on row 12.
  DispatchDefinition(r.p.Commands(), lines.data(), 1, 10, 15, 1);
  EXPECT_EQ(scratch.Read("log.txt"), "");
  ASSERT_EQ(r.term.frames.size(), 1u);
  EXPECT_NE(RowText(r.term.frames[0], 12).find("shown"), std::string::npos);
}

// Definitions read from the book: its entry's offset, size, line count and
// width, the dictionary's code table and window colours.
TEST(ShowDefinition, ReadsAndUnpacksTheEntrysDefinition) {
  TestDictionary d;
  d.windowFg = 14;
  d.windowBg = 2;
  // The second entry claims three lines but holds two texts, and the claimed count sets the
  // height: the third row is blank. Its width of 20 gives 24 columns, 29 to 52.
  d.entries = {{"first", {"The first word.", "Its second line."}},
               {"second", {"Only \x01\x7F\xE9 bytes", "beyond the table"}, 3, 20}};
  DictionaryFile file(d);
  HypertextReader r;
  file.OpenAsBook(r.p.book);
  r.PageWords({"second"});
  r.term.Key(' ');
  LookupHypertext(r.p.Lookup(), r.state);
  ASSERT_EQ(r.term.frames.size(), 1u);
  const Screen& shown = r.term.frames[0];
  // Width 20, three lines: columns 29..52, rows 10..14.
  EXPECT_EQ(FindWindow(shown), (Placement{29, 52, 10, 14}));
  EXPECT_EQ(RowText(shown, 11).substr(30, 20), "Only \x01\x7F\xE9 bytes      ");
  EXPECT_EQ(RowText(shown, 12).substr(30, 20), "beyond the table    ");
  EXPECT_EQ(RowText(shown, 13).substr(30, 20), std::string(20, ' '));
  // The dictionary's own window colours, 14 on 2, packed as 2 * 16 + 14.
  EXPECT_EQ(shown.at(31, 11).attr, 0x2E);
  EXPECT_EQ(r.state.entryNumber, 2);
}

// Each stored value is cut to its limit and the window still opens: 40 lines become 19, on rows 2
// to 22, and a width of 200 becomes the full 80 columns.
TEST(ShowDefinition, DamagedEntriesAreCutToWhatTheBlocksAndTheScreenHold) {
  // Written from column 3, 78 characters end on column 80, over the right edge of the frame. The
  // blank rows are therefore compared for 77 characters, up to column 79, where the frame does not
  // interfere.
  const std::string full(78, 'X');
  struct Case {
    const char* name;
    TestEntry entry;
    Placement window;
    std::vector<std::pair<int, std::string>> rows;  // row, text from column left + 2
  } cases[] = {
      // Nineteen escaped lines pack into more than 2,000 bytes: the first
      // 2,000 hold seventeen whole lines; lines 18 and 19 are empty.
      {"packed size above 2,000", {"w", std::vector<std::string>(19, full)}, {1, 80, 2, 22},
       {{19, full}, {20, std::string(77, ' ')}, {21, std::string(77, ' ')}}},
      {"line count above 19", {"w", {"top line"}, 40, 10}, {34, 47, 2, 22}, {{3, "top line  "}}},
      {"width above 78", {"w", {"wide"}, 1, 200}, {1, 80, 11, 13}, {{12, "wide"}}},
  };
  for (const Case& c : cases) {
    TestDictionary d;
    d.entries = {c.entry};
    DictionaryFile file(d);
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    r.PageWords({"w"});
    r.term.Key(' ');
    LookupHypertext(r.p.Lookup(), r.state);
    ASSERT_EQ(r.term.frames.size(), 1u) << c.name;
    EXPECT_EQ(FindWindow(r.term.frames[0]), c.window) << c.name;
    for (const auto& [row, text] : c.rows) {
      // Column left + 2 is index left + 1 in the row string, just past the frame and its blank.
      EXPECT_EQ(RowText(r.term.frames[0], row).substr(static_cast<size_t>(c.window.left + 1), text.size()),
                text)
          << c.name << " row " << row;
    }
  }
}

// No key is scripted because the lookup must throw before any window opens. The two directions are
// told apart by the error code: 100 behind the end, 156 before the start.
TEST(ShowDefinition, OffsetsOutsideTheFileEndWithTheReadError) {
  struct Case {
    const char* name;
    int32_t definitionOffset;
    int code;
  } cases[] = {
      {"behind the end", 1000000, 100},
      {"before the start", -100000, 156},
  };
  for (const Case& c : cases) {
    TestDictionary d;
    d.entries = {{"w", {"text"}, std::nullopt, std::nullopt, std::nullopt, c.definitionOffset}};
    DictionaryFile file(d);
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    r.PageWords({"w"});
    try {
      LookupHypertext(r.p.Lookup(), r.state);
      // Reached just when the lookup returns normally, which would otherwise pass unnoticed.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, c.code) << c.name;
    }
  }
}

}  // namespace
}  // namespace quire
