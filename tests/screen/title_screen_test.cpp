// The title screen drawn from a book header: box placement with and without
// shadow, full width, frame characters, alignment, empty lines, the bottom
// line, and the headers whose values the format leaves undefined.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/program.h"
#include "nav/title_screen.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

// The fill and the shadow use different characters, so a single cell's code shows which of the two
// was drawn there.
constexpr uint8_t kFill = 176;
constexpr uint8_t kBlock = 219;

// Each part of the screen gets its own colour pair here, so an attribute alone tells box, title,
// shadow, fill and bottom line apart. Title lines, alignment, style and position stay at
// BookHeader's defaults until a test sets them.
BookHeader Header() {
  BookHeader h;
  h.BoxFg = 14;
  h.BoxBg = 1;
  h.ShadowFg = 8;
  h.TitleFg = 15;
  h.TitleBg = 3;
  h.FillFg = 7;
  h.FillBg = 0;
  h.FillChar = kFill;
  h.BottomLineFg = 0;
  h.BottomLineBg = 7;
  return h;
}

// Screen columns count from 1 and string indexes from 0, so column c is found at index c - 1.
std::string RowOf(const Screen& s, int row) {
  std::string text;
  for (int column = 1; column <= 80; ++column) text += static_cast<char>(s.at(column, row).ch);
  return text;
}

struct Cellcheck {
  int column, row;
  uint8_t ch;
};

// A line that is drawn takes its own length plus a blank on each side, with a frame column beyond
// each blank: a box without full width is the widest line plus 4 columns.
struct TitleCase {
  const char* name;
  std::array<std::string, 3> lines;
  uint8_t align, style, position;
  std::vector<Cellcheck> cells;
  int titleRow;                 // a row holding a title line, 0 for none
  int titleFrom, titleTo;       // the columns written in title colours on it
};

class TitleScreenTest : public ::testing::Test {
 protected:
  Program p;
  HeadlessTerminal term;
  void SetUp() override { InitToolkit(p.tk, term); }
  // The returned reference is to the fixture's own screen, so a second Draw changes what an
  // earlier reference shows.
  const Screen& Draw(const BookHeader& h) {
    p.book.header = h;
    DrawTitleScreen(p.tk, p.book.header);
    return p.tk.screen;
  }
};

// Each row lists hand-computed cells just inside and just outside the edges, so a box one column
// off fails. With a shadow the box gives up a column on the right: the shadow lies one column
// right of and one row below the box, leaving the box's top row and first column without it. In
// the full-width shadowed rows the title colours end at column 75 when centred but at 77 when left
// aligned, so the two need separate ranges.
TEST_F(TitleScreenTest, BoxGeometry) {
  // 58 characters make a box 58 + 4 = 62 wide, which centred starts at (80 - 62) / 2 = 9 and ends
  // at 70.
  const std::string w58(58, 'W');
  // Five characters make a box of 9 columns: 71 to 79 without a shadow, 70 to 78 with one, whose
  // shadow then takes column 79. Column 80 stays fill in both.
  const std::string right = "Right";
  const std::vector<TitleCase> cases = {
      {"centred, widest 58, no shadow", {w58, "", ""}, 0, 1, 0,
       {{9, 1, 218}, {70, 1, 191}, {9, 3, 192}, {70, 3, 217}, {8, 1, kFill}, {71, 2, kFill},
        {10, 2, ' '}, {11, 2, 'W'}, {68, 2, 'W'}, {69, 2, ' '}},
       2, 10, 69},
      {"left, no shadow", {"Left", "", ""}, 1, 1, 1,
       {{2, 1, 218}, {9, 1, 191}, {1, 2, kFill}, {3, 2, ' '}, {4, 2, 'L'}},
       2, 3, 8},
      {"right, no shadow, ends at column 79", {right, "", ""}, 2, 1, 2,
       {{71, 1, 218}, {79, 1, 191}, {80, 1, kFill}, {80, 2, kFill}, {77, 2, 't'}, {78, 2, ' '}},
       2, 72, 78},
      {"right with shadow, ends at column 78", {right, "", ""}, 0, 6, 2,
       {{70, 1, 218}, {78, 1, 191}, {79, 1, kFill}, {79, 2, kBlock}, {79, 3, kBlock},
        {79, 4, kBlock}, {71, 4, kBlock}, {70, 4, kFill}, {80, 2, kFill}},
       2, 71, 77},
      {"full width, double frame, right aligned", {right, "", ""}, 2, 2, 3,
       {{1, 1, 201}, {80, 1, 187}, {1, 3, 200}, {80, 3, 188}, {78, 2, 't'}, {79, 2, ' '},
        {2, 2, ' '}},
       2, 2, 79},
      {"full width with shadow, style 7", {"Title", "", ""}, 0, 7, 3,
       {{1, 1, 201}, {78, 1, 187}, {79, 1, kFill}, {79, 2, kBlock}, {79, 3, kBlock},
        {79, 4, kBlock}, {2, 4, kBlock}, {1, 4, kFill}, {80, 4, kFill}, {80, 2, kFill}},
       2, 2, 75},
      {"full width with shadow, left aligned", {"Title", "", ""}, 1, 7, 3,
       {{3, 2, 'T'}, {2, 2, ' '}, {77, 2, ' '}},
       2, 2, 77},
      {"style 12 frames with character 7 and a shadow", {"Mark", "", ""}, 0, 12, 0,
       {{36, 1, 7}, {43, 1, 7}, {36, 2, 7}, {36, 3, 7}, {44, 2, kBlock}, {37, 4, kBlock}},
       2, 37, 42},
      {"three empty lines: no box", {"", "", ""}, 0, 1, 0,
       {{1, 1, kFill}, {40, 1, kFill}, {80, 3, kFill}},
       0, 0, 0},
      {"only line 3: a box of three lines", {"", "", "Third"}, 0, 1, 0,
       {{35, 1, 218}, {35, 5, 192}, {36, 2, ' '}, {38, 3, ' '}, {37, 4, 'T'}, {35, 6, kFill}},
       2, 36, 42},
      // Values the format leaves undefined are drawn as their defaults.
      {"alignment 7 drawn centred", {"Odd", "", ""}, 7, 1, 0,
       {{36, 1, 218}, {37, 2, ' '}, {38, 2, 'O'}},
       2, 37, 41},
      {"position 9 drawn centred", {"Odd", "", ""}, 0, 1, 9,
       {{36, 1, 218}, {42, 1, 191}},
       2, 37, 41},
  };
  for (const TitleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new program and terminal for every row keep cells drawn by one case from satisfying the
    // checks of the next.
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    BookHeader h = Header();
    h.TitleLines = c.lines;
    h.TitleAlign = c.align;
    h.BoxStyle = c.style;
    h.BoxPosition = c.position;
    fresh.book.header = h;
    DrawTitleScreen(fresh.tk, fresh.book.header);
    const Screen& s = fresh.tk.screen;
    for (const Cellcheck& cell : c.cells) {
      EXPECT_EQ(s.at(cell.column, cell.row).ch, cell.ch) << cell.column << "," << cell.row;
    }
    // Row 0 marks a case without a box, which has no title colours to look for.
    if (c.titleRow > 0) {
      for (int column = c.titleFrom; column <= c.titleTo; ++column) {
        EXPECT_EQ(s.at(column, c.titleRow).attr, MakeAttribute(15, 3)) << column;
      }
      // The cells next to the range must have other colours, so the range is exact and not just a
      // part of a wider one. It has to lie within columns 2 to 79, since both neighbours are read.
      EXPECT_NE(s.at(c.titleFrom - 1, c.titleRow).attr, MakeAttribute(15, 3));
      EXPECT_NE(s.at(c.titleTo + 1, c.titleRow).attr, MakeAttribute(15, 3));
    }
  }
}

TEST_F(TitleScreenTest, ColoursOfFillBoxAndShadow) {
  BookHeader h = Header();
  h.TitleLines = {"Colours", "", ""};
  h.BoxStyle = 6;
  const Screen& s = Draw(h);
  // Widest 7, shadowed: box column (80 - 10) / 2 = 35, box 35..45, shadow 46.
  EXPECT_EQ(s.at(1, 10).attr, MakeAttribute(7, 0));
  EXPECT_EQ(s.at(35, 1).attr, MakeAttribute(14, 1));
  EXPECT_EQ(s.at(46, 2).attr, MakeAttribute(8, 0));
  // One title line gives a box on rows 1 to 3, so row 4 from column 36 is the shadow's lower edge.
  EXPECT_EQ(s.at(36, 4).attr, MakeAttribute(8, 0));
  // Column 36 is the blank before the text, which begins at 37: the padding carries the title
  // colours too.
  EXPECT_EQ(s.at(36, 2).attr, MakeAttribute(15, 3));
}

TEST_F(TitleScreenTest, BottomLineStartsAtColumn17) {
  // With the empty title there is no box, and the bottom line must be the same as with one.
  for (const std::string& title : {std::string(), std::string("Any title at all")}) {
    BookHeader h = Header();
    h.TitleLines = {title, "", ""};
    const Screen& s = Draw(h);
    const std::string row = RowOf(s, 25);
    // Index 16 is column 17, and 47 characters reach column 63; the two checks after this one look
    // at columns 16 and 64, where the fill must resume.
    EXPECT_EQ(row.substr(16, 47),
              " \x18\x19 to scroll.  Enter to Choose.  Esc to Quit. ");
    // Where char is signed, 176 is stored as -80 and would not equal kFill without the cast.
    EXPECT_EQ(static_cast<uint8_t>(row[15]), kFill);
    EXPECT_EQ(static_cast<uint8_t>(row[63]), kFill);
    EXPECT_EQ(s.at(17, 25).attr, MakeAttribute(0, 7));
  }
}

TEST_F(TitleScreenTest, TheConsoleKeepsTheFillBackground) {
  BookHeader h = Header();
  h.FillBg = 5;
  // The foreground 11 differs from the header's colours, so the test sees that the background
  // alone is replaced.
  p.tk.consoleAttr = MakeAttribute(11, 0);
  Draw(h);
  EXPECT_EQ(p.tk.consoleAttr, MakeAttribute(11, 5));
}

TEST_F(TitleScreenTest, OverlongTitleLinesStayOnTheScreen) {
  // A length beyond the field's 70 characters is cut to 70.
  BookHeader h = Header();
  h.TitleLines = {std::string(90, 'X'), "", ""};
  for (const uint8_t position : std::array<uint8_t, 3>{0, 1, 2}) {
    for (const uint8_t style : std::array<uint8_t, 2>{1, 6}) {
      h.BoxPosition = position;
      h.BoxStyle = style;
      const Screen& s = Draw(h);
      int titleCells = 0;
      // The comparison adds 1 for a match and 0 otherwise. Row 2 holds the title's single line.
      for (int column = 1; column <= 80; ++column) titleCells += s.at(column, 2).ch == 'X';
      EXPECT_EQ(titleCells, 70) << int{position} << "/" << int{style};
      // Cut to 70, the line makes a box of 74 columns, which fits beside a shadow at all three
      // positions and leaves column 80 as fill.
      EXPECT_EQ(s.at(80, 2).ch, kFill) << int{position} << "/" << int{style};
    }
  }
}

}  // namespace
}  // namespace quire
