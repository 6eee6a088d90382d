// The frame writer with readable codes: what a first frame, a changed cell,
// a short and a long gap, the last column, the corner, the origin and the
// cursor cost, and how attribute bytes look with 16, 8 and no colours.
#include "support/case_name.h"
#include "term/frame_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace quire {
namespace {

TerminalCodes ReadableCodes(int colours = 16) {
  TerminalCodes c;
  c.moveTo = [](int row, int column) { return "<" + std::to_string(row) + "," + std::to_string(column) + ">"; };
  c.foreground = [](int n) { return "<f" + std::to_string(n) + ">"; };
  c.background = [](int n) { return "<b" + std::to_string(n) + ">"; };
  c.cursorShape = [](int n) { return "<shape" + std::to_string(n) + ">"; };
  c.clear = "<clear>";
  c.reset = "<0>";
  c.bold = "<bold>";
  c.blink = "<blink>";
  c.reverse = "<rev>";
  c.hideCursor = "<hide>";
  c.showCursor = "<show>";
  c.strongCursor = "<strong>";
  c.colours = colours;
  return c;
}

Screen Blank() {
  Screen s;
  s.cursor.visible = false;
  return s;
}

// A frame already drawn once, so that the next one shows only the diff.
FrameWriter Drawn(const Screen& first, TerminalCodes codes = ReadableCodes()) {
  FrameWriter w(std::move(codes));
  w.Frame(first, 0, 0);
  return w;
}

TEST(FrameWriter, FirstFrameClearsAndDrawsEveryRowFromItsStart) {
  FrameWriter w(ReadableCodes());
  const std::string frame = w.Frame(Blank(), 0, 0);
  const std::string row(80, ' ');
  std::string expected = "<0><clear>";
  for (int r = 0; r < 25; ++r) expected += "<" + std::to_string(r) + ",0>" + (r == 0 ? "<0><f7><b0>" : "") + row;
  expected += "<hide>";
  EXPECT_EQ(frame, expected);
  EXPECT_EQ(w.Frame(Blank(), 0, 0), "") << "an unchanged screen costs nothing";
}

struct DiffCase {
  const char* name;
  int firstColumn, secondColumn;  // cells changed on row 3 (0: none)
  const char* expected;
};

class FrameWriterDiff : public testing::TestWithParam<DiffCase> {};

TEST_P(FrameWriterDiff, WritesOnlyWhatChanged) {
  const DiffCase& c = GetParam();
  FrameWriter w = Drawn(Blank());
  Screen next = Blank();
  next.at(c.firstColumn, 3).ch = 'A';
  if (c.secondColumn != 0) next.at(c.secondColumn, 3).ch = 'B';
  EXPECT_EQ(w.Frame(next, 0, 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameWriterDiff,
    testing::Values(DiffCase{"OneCell", 10, 0, "<2,9>A"},
                    // Three blanks between: written again instead of a move.
                    DiffCase{"ShortGapRewritten", 10, 14, "<2,9>A   B"},
                    DiffCase{"LongGapMoved", 10, 20, "<2,9>A<2,19>B"},
                    DiffCase{"NeighboursNeedNoMove", 10, 11, "<2,9>AB"},
                    // After the last column the cursor's place is not known.
                    DiffCase{"LastColumnThenNothing", 80, 0, "<2,79>A"}),
    test::CaseName{});

TEST(FrameWriter, AGapInAnotherLookIsJumpedOver) {
  Screen first = Blank();
  first.at(12, 3).attr = 0x1E;
  FrameWriter w = Drawn(first);
  Screen next = first;
  next.at(10, 3).ch = 'A';
  next.at(14, 3).ch = 'B';
  EXPECT_EQ(w.Frame(next, 0, 0), "<2,9>A<2,13>B");
}

TEST(FrameWriter, ColoursChangeOnlyWhereTheLookChanges) {
  FrameWriter w = Drawn(Blank());
  Screen next = Blank();
  next.at(1, 1) = Cell{'x', 0x1E};  // yellow on blue
  next.at(2, 1) = Cell{'y', 0x1E};
  next.at(3, 1) = Cell{'z', 0x9E};  // the same, blinking
  next.at(4, 1) = Cell{'w', 0x07};
  EXPECT_EQ(w.Frame(next, 0, 0), "<0,0><0><f11><b4>xy<0><blink><f11><b4>z<0><f7><b0>w");
}

struct LookCase {
  uint8_t attr;
  int colours;
  CellLook look;
};

TEST(FrameWriter, AttributeBytesLookAsTheTerminalCan) {
  const LookCase cases[] = {
      {0x1E, 16, {11, 4, false, false, false}},  // yellow on blue: bright foreground
      {0x1E, 8, {3, 4, true, false, false}},     // eight colours: bright is bold
      {0x4F, 8, {7, 1, true, false, false}},     // white on red
      {0xF0, 16, {0, 7, false, true, false}},    // blink, background 7
      {0x70, 0, {-1, -1, false, false, true}},   // monochrome: light background reversed
      {0x0F, 0, {-1, -1, true, false, false}},   // monochrome: bright is bold
      {0x17, 0, {-1, -1, false, false, false}},  // grey on blue stays plain
  };
  for (const LookCase& c : cases) {
    EXPECT_EQ(LookOf(c.attr, c.colours), c.look) << "attr " << int(c.attr) << " with " << c.colours << " colours";
  }
}

TEST(FrameWriter, GlyphsAreCodePage437AsUtf8) {
  FrameWriter w = Drawn(Blank());
  Screen next = Blank();
  next.at(1, 1).ch = 0x01;  // the smiling face
  next.at(2, 1).ch = 0xB0;  // light shade
  next.at(3, 1).ch = 0x84;  // a with diaeresis
  EXPECT_EQ(w.Frame(next, 0, 0), "<0,0>\u263A\u2591\u00E4");
}

TEST(FrameWriter, TheOriginPlacesTheScreenAndAMoveRedrawsIt) {
  FrameWriter w = Drawn(Blank());
  Screen next = Blank();
  next.at(1, 1).ch = 'A';
  const std::string moved = w.Frame(next, 20, 5);
  // Cleared in the terminal's own colours, around the screen too.
  EXPECT_EQ(moved.rfind("<0><clear><5,20><0><f7><b0>A", 0), 0u) << moved;
  next.at(2, 1).ch = 'B';
  EXPECT_EQ(w.Frame(next, 20, 5), "<5,21>B");
}

TEST(FrameWriter, InvalidateRedrawsEverything) {
  FrameWriter w = Drawn(Blank());
  w.Invalidate();
  EXPECT_EQ(w.Frame(Blank(), 0, 0).rfind("<0><clear><0,0><0><f7><b0>", 0), 0u) << "the look is forgotten too";
}

TEST(FrameWriter, TheCornerIsLeftAloneWhereItWouldScroll) {
  TerminalCodes codes = ReadableCodes();
  codes.lastCellSafe = false;
  FrameWriter w(codes);
  w.SetTerminalSize(80, 25);
  const std::string first = w.Frame(Blank(), 0, 0);
  const std::string lastRow = "<24,0>" + std::string(79, ' ') + "<hide>";
  EXPECT_EQ(first.substr(first.size() - lastRow.size()), lastRow);
  Screen next = Blank();
  next.at(80, 25).ch = 'Z';
  EXPECT_EQ(w.Frame(next, 0, 0), "");
  w.SetTerminalSize(81, 25);
  EXPECT_NE(w.Frame(next, 0, 0).find('Z'), std::string::npos) << "a wider terminal takes the cell";
}

TEST(FrameWriter, TheCursorShowsWhereAndHowTheScreenSays) {
  FrameWriter w = Drawn(Blank());
  Screen next = Blank();
  next.cursor = CursorState{8, 25, 6, 7, true};
  EXPECT_EQ(w.Frame(next, 0, 0), "<show><shape4><24,7>");
  EXPECT_EQ(w.Frame(next, 0, 0), "") << "a cursor where it is costs nothing";
  next.cursor.startLine = 0;  // a block
  EXPECT_EQ(w.Frame(next, 0, 0), "<show><strong><shape2>");
  next.cursor.visible = false;
  EXPECT_EQ(w.Frame(next, 0, 0), "<hide>");
}

}  // namespace
}  // namespace quire
