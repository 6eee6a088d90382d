// The toolkit's drawing, windows, slots, cursor and key read, driven through
// the headless terminal.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "screen/toolkit.h"
#include "system/exit_chain.h"
#include "system/signals.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

// Drives the toolkit against a scripted terminal and checks the cells, cursor and key codes that
// result. Each Fixture owns a fresh terminal and a toolkit bound to it by InitToolkit; drawing
// calls change tk.screen, which the tests inspect directly, while input is queued on the terminal
// first and then taken by ReadKey or ReadTypedLine. The terminal is declared before the toolkit,
// so it is built first and destroyed last. Screen coordinates count from 1, but strings from Row
// count from 0.
struct Fixture {
  HeadlessTerminal term;
  Toolkit tk;
  explicit Fixture(bool colour = true, bool mouse = true) : term(colour, mouse) { InitToolkit(tk, term); }
  std::string Row(int row) const {
    std::string s;
    for (int c = 1; c <= 80; ++c) s.push_back(static_cast<char>(tk.screen.at(c, row).ch));
    return s;
  }
};

// Scribbles a recognisable pattern over the whole screen.
void Scribble(Toolkit& tk) {
  // Characters and attributes both change from one cell to the next, so a restore that is a column
  // or row off cannot pass: cell 1,1 is 'I' with attribute 2, cell 2,1 is 'J' with 3.
  for (int row = 1; row <= 25; ++row)
    for (int c = 1; c <= 80; ++c)
      tk.screen.at(c, row) = Cell{static_cast<uint8_t>('A' + (row * 7 + c) % 26), static_cast<uint8_t>(row + c)};
}

TEST(Toolkit, WriteCentredStartColumns) {
  struct Case {
    int x1, x2;
    size_t length;
    int start;
  } cases[] = {
      {1, 80, 5, 38}, {1, 80, 6, 38}, {1, 80, 80, 1}, {20, 60, 7, 37}, {10, 14, 8, 10},
  };
  for (const Case& c : cases) {
    Fixture f;
    const std::string text(c.length, 'x');
    WriteCentred(f.tk, c.x1, c.x2, 19, 14, 4, text);
    const std::string row = f.Row(19);
    // Half the spare width, rounded down, goes in front: 20..60 is 41 columns, less 7 leaves 34,
    // so the text starts at 20 + 17 = 37. Text wider than its range starts at x1 and runs past x2
    // uncut, as 8 characters in 10..14 do.
    EXPECT_EQ(static_cast<int>(row.find('x')) + 1, c.start) << c.x1 << ".." << c.x2 << " n=" << c.length;
    EXPECT_EQ(row.find_last_of('x') - row.find('x') + 1, c.length);
    EXPECT_EQ(f.tk.screen.at(c.start, 19).attr, 0x4E);
  }
}

TEST(Toolkit, WritesKeepEightyCharactersAndLeaveTheCursor) {
  Fixture f;
  f.tk.screen.cursor.column = 5;
  std::string text(80, 'a');
  text += 'Z';
  WriteAt(f.tk, 1, 3, 7, 0, text);
  EXPECT_EQ(f.Row(3), std::string(80, 'a'));
  // The 81st character, 'Z', must not wrap to the next row.
  EXPECT_EQ(f.Row(4), std::string(80, ' '));
  // Written from column 75, the text is dropped at the edge, not wrapped.
  WriteAttrAt(f.tk, 75, 5, 0x1F, "0123456789");
  EXPECT_EQ(f.Row(5).substr(74), "012345");
  EXPECT_EQ(f.Row(6), std::string(80, ' '));
  EXPECT_EQ(f.tk.screen.at(80, 5).attr, 0x1F);
  EXPECT_EQ(f.tk.screen.cursor.column, 5);
}

// The result is kept to one byte: background 16 with foreground 3 makes 259, which leaves 0x03.
// Background 9 sets the top bit and gives 0x9F.
TEST(Toolkit, MakeAttributeIsBackgroundTimesSixteenPlusForeground) {
  struct Case {
    int fg, bg;
    uint8_t attr;
  } cases[] = {{7, 0, 0x07}, {14, 4, 0x4E}, {15, 1, 0x1F}, {15, 9, 0x9F}, {3, 16, 0x03}};
  for (const Case& c : cases) EXPECT_EQ(MakeAttribute(c.fg, c.bg), c.attr) << c.fg << "/" << c.bg;
}

TEST(Toolkit, FrameStylesAndVerticalLines) {
  struct Case {
    int style;
    std::string top, middle, bottom;
    uint8_t vertical;
  } cases[] = {
      {0, "    ", " .. ", "    ", 32},
      {1, "\xDA\xC4\xC4\xBF", "\xB3..\xB3", "\xC0\xC4\xC4\xD9", 179},
      {2, "\xC9\xCD\xCD\xBB", "\xBA..\xBA", "\xC8\xCD\xCD\xBC", 186},
      {3, "\xD6\xC4\xC4\xB7", "\xBA..\xBA", "\xD3\xC4\xC4\xBD", 186},
      {4, "\xD5\xCD\xCD\xB8", "\xB3..\xB3", "\xD4\xCD\xCD\xBE", 179},
      {42, "****", "*..*", "****", 42},
  };
  for (const Case& c : cases) {
    Fixture f;
    // The dots show which cells a box leaves alone: DrawBox must keep them inside the frame,
    // DrawFilledBox must blank them. Style 42 has no line set of its own and draws with character
    // 42.
    FillArea(f.tk, 1, 1, 10, 10, 7, 0, '.');
    DrawBox(f.tk, 2, 2, 5, 4, 14, 1, c.style);
    EXPECT_EQ(f.Row(2).substr(1, 4), c.top) << c.style;
    EXPECT_EQ(f.Row(3).substr(1, 4), c.middle) << c.style;
    EXPECT_EQ(f.Row(4).substr(1, 4), c.bottom) << c.style;
    EXPECT_EQ(f.tk.screen.at(2, 2).attr, 0x1E);
    EXPECT_EQ(f.tk.screen.at(3, 3).attr, 0x07);  // interior untouched
    DrawFilledBox(f.tk, 2, 2, 5, 4, 14, 1, c.style);
    EXPECT_EQ(f.Row(3).substr(2, 2), "  ");
    EXPECT_EQ(f.tk.screen.at(3, 3).attr, 0x1E);
    // The rows are given bottom first, 8 then 6, and must still cover 6 to 8 and nothing beyond.
    DrawVerticalLine(f.tk, 9, 8, 6, 15, 4, c.style);
    for (int row = 6; row <= 8; ++row) EXPECT_EQ(f.tk.screen.at(9, row).ch, c.vertical);
    EXPECT_EQ(f.tk.screen.at(9, 5).ch, '.');
    EXPECT_EQ(f.tk.screen.at(9, 9).ch, '.');
  }
  struct Line {
    int style;
    uint8_t ch;
  } lines[] = {{6, 179}, {7, 186}, {8, 179}, {9, 186}, {5, 5}};
  // For vertical lines, 6 to 9 give the same characters as 1 to 4, while 5 is drawn as character 5
  // itself.
  for (const Line& l : lines) {
    Fixture f;
    DrawVerticalLine(f.tk, 1, 1, 1, 7, 0, l.style);
    EXPECT_EQ(f.tk.screen.at(1, 1).ch, l.ch) << l.style;
  }
}

TEST(Toolkit, ClearAreaCountsColumnsPastEightyAsEighty) {
  Fixture f;
  Scribble(f.tk);
  ClearArea(f.tk, 70, 2, 120, 3, 0, 3);
  // Columns 70 to 80 are 11 cells; the right edge of 120 must not spill into the next row.
  EXPECT_EQ(f.Row(2).substr(69), std::string(11, ' '));
  EXPECT_EQ(f.tk.screen.at(80, 3).attr, 0x30);
  EXPECT_NE(f.Row(4).substr(69), std::string(11, ' '));
}

TEST(Toolkit, NestedWindowsClosedInReverseGiveBackTheScreen) {
  Fixture f;
  Scribble(f.tk);
  PlaceCursor(f.tk, 12, 7);
  HideCursor(f.tk);
  // The copy holds the cursor's place and hidden state as well as the cells, so closing the
  // windows has to bring back both.
  const Screen before = f.tk.screen;
  OpenWindow(f.tk, 10, 5, 50, 15, 14, 1, 2);
  EXPECT_EQ(f.tk.screen.at(10, 5).ch, 201);
  EXPECT_EQ(f.tk.screen.at(30, 10), (Cell{32, 0x1E}));
  PlaceCursor(f.tk, 20, 8);
  ShowCursor(f.tk);
  const Screen inFirst = f.tk.screen;
  // This window overlaps the first, so what it saves includes part of that window; only closing in
  // reverse order gives the right cells back.
  OpenWindow(f.tk, 30, 1, 80, 25, 15, 4, 0);
  EXPECT_EQ(f.tk.screen.at(30, 1), (Cell{32, 0x4F}));
  CloseWindow(f.tk);
  EXPECT_EQ(f.tk.screen, inFirst);
  CloseWindow(f.tk);
  EXPECT_EQ(f.tk.screen, before);
  CloseWindow(f.tk);  // nothing open: nothing changes
  EXPECT_EQ(f.tk.screen, before);
}

TEST(Toolkit, AnEleventhWindowIsRefused) {
  Fixture f;
  for (int i = 0; i < 10; ++i) OpenWindow(f.tk, 1 + i, 1, 20 + i, 10, 7, 0, 1);
  const Screen tenOpen = f.tk.screen;
  // With ten open, the call must neither draw nor add an entry, or a later CloseWindow would
  // restore the wrong area.
  OpenWindow(f.tk, 40, 12, 60, 20, 7, 0, 2);
  EXPECT_EQ(f.tk.screen, tenOpen);
  EXPECT_EQ(f.tk.windows.size(), 10u);
}

TEST(Toolkit, SlotSavedTwiceKeepsTheSecondAndRestoresTwice) {
  Fixture f;
  WriteAt(f.tk, 1, 1, 7, 0, "first");
  SaveScreenSlot(f.tk, 1);
  ClearArea(f.tk, 1, 1, 80, 25, 7, 0);
  WriteAt(f.tk, 1, 2, 7, 0, "second");
  PlaceCursor(f.tk, 33, 3);
  SaveScreenSlot(f.tk, 1);
  const Screen second = f.tk.screen;
  // Restoring leaves the slot filled, so the second pass must give the same screen; only
  // DisposeScreenSlot empties it.
  for (int i = 0; i < 2; ++i) {
    ClearArea(f.tk, 1, 1, 80, 25, 2, 2);
    PlaceCursor(f.tk, 1, 1);
    RestoreScreenSlot(f.tk, 1);
    EXPECT_EQ(f.tk.screen, second) << "restore " << i + 1;
  }
  DisposeScreenSlot(f.tk, 1);
  ClearArea(f.tk, 1, 1, 80, 25, 2, 2);
  const Screen cleared = f.tk.screen;
  RestoreScreenSlot(f.tk, 1);  // empty slot: nothing
  // Neither restoring slot 13, which was never saved, nor saving to slot 0 may touch the screen.
  RestoreScreenSlot(f.tk, 13);
  SaveScreenSlot(f.tk, 0);
  EXPECT_EQ(f.tk.screen, cleared);
}

TEST(Toolkit, CursorShapeAndScreenModeOfTheStart) {
  struct Case {
    bool colour;
    uint8_t start, end;
  } cases[] = {{true, 6, 7}, {false, 12, 13}};
  for (const Case& c : cases) {
    Fixture f(c.colour);
    HideCursor(f.tk);
    EXPECT_FALSE(f.tk.screen.cursor.visible);
    ShowCursor(f.tk);
    EXPECT_TRUE(f.tk.screen.cursor.visible);
    EXPECT_EQ(f.tk.screen.cursor.startLine, c.start);
    EXPECT_EQ(f.tk.screen.cursor.endLine, c.end);
    Scribble(f.tk);
    PlaceCursor(f.tk, 9, 9);
    RestoreScreenMode(f.tk);
    // Restoring the mode resets everything to a default Screen, the cursor included, not just the
    // cells.
    EXPECT_EQ(f.tk.screen, Screen{});
  }
}

// One scripted input and the key codes ReadKey gives for it, in order.
struct KeyCase {
  const char* what;
  std::function<void(HeadlessTerminal&)> script;
  std::vector<int> codes;
};

// An extended key up to 127 gives its scan code plus 128, so 15 becomes 143; from 128 to 140 it
// gives the scan code plus 6. Ordinary keys come through unchanged.
TEST(Toolkit, ReadKeyCodes) {
  const KeyCase cases[] = {
      {"ordinary keys", [](HeadlessTerminal& t) { t.Type("a\r"); t.Key(27); t.Key(200); }, {97, 13, 27, 200}},
      {"extended in range",
       [](HeadlessTerminal& t) { for (int s : {15, 25, 30, 38, 44, 50, 59, 68, 71, 73, 75, 77, 79, 127}) t.Extended(static_cast<uint8_t>(s)); },
       {143, 153, 158, 166, 172, 178, 187, 196, 199, 201, 203, 205, 207, 255}},
      {"scan codes 128..140 give 134..146",
       [](HeadlessTerminal& t) { t.Extended(128); t.Extended(133); t.Extended(134); t.Extended(140); },
       {134, 139, 140, 146}},
      {"out-of-range extended keys are dropped",
       [](HeadlessTerminal& t) {
         // Many of these lie right beside codes that are accepted: 14 and 26 around 15 and 25, 29
         // and 39 around 30 and 38, 43 and 51 around 44 and 50. The 'x' behind them shows that
         // reading goes on to the next key.
         for (int s : {28, 1, 14, 26, 29, 39, 43, 51, 58, 69, 70, 74, 76, 78, 141, 166}) t.Extended(static_cast<uint8_t>(s));
         t.Key('x');
       },
       {'x'}},
      {"left and right buttons",
       [](HeadlessTerminal& t) { t.Click(0); t.Click(1); }, {133, 132}},
      {"both buttons give nothing",
       [](HeadlessTerminal& t) { t.MouseButtons(3); t.Key('k'); t.MouseButtons(0); }, {'k'}},
      {"movements in the order down, up, right, left",
       [](HeadlessTerminal& t) {
         t.MouseMove(0, 2); t.MouseMove(0, -1); t.MouseMove(3, 0); t.MouseMove(-1, 0);
         // A diagonal movement gives one code, the vertical one: down and left gives 129, up and
         // right gives 128. The distance does not count either, as 3 columns to the right gave a
         // single 131.
         t.MouseMove(-1, 1); t.MouseMove(1, -1);
       },
       {129, 128, 131, 130, 129, 128}},
      {"a movement replaces a button of the same poll",
       [](HeadlessTerminal& t) { t.MouseButtons(1); t.MouseMove(0, 1); t.Key('q'); t.MouseButtons(0); t.Key('r'); },
       {133, 129, 133, 'q', 'r'}},
      {"the mouse comes before a waiting key",
       [](HeadlessTerminal& t) { t.MouseButtons(1); t.Key('z'); t.MouseMove(1, 0); t.MouseButtons(0); },
       {133, 133, 131, 'z'}},
  };
  for (const KeyCase& c : cases) {
    Fixture f;
    c.script(f.term);
    // Reading past the end of the script throws ScriptExhausted, so the loop below needs this mark
    // to stop at. No case may use '~' as a key of its own.
    f.term.Key('~');  // the end of the case
    std::vector<int> got;
    for (int code = ReadKey(f.tk); code != '~'; code = ReadKey(f.tk)) got.push_back(code);
    EXPECT_EQ(got, c.codes) << c.what;
  }
}

// A terminal whose scripted events all arrive in one read, as a key and a
// mouse report that a real terminal sends together do.
class OneReadTerminal : public HeadlessTerminal {
 public:
  // Reports more input as long as scripted events are left, which makes a key and the movement
  // queued behind it count as one read.
  bool MoreArrived() const override { return pending() > 0; }
};

TEST(Toolkit, TheMouseComesBeforeAKeyOfTheSameRead) {
  OneReadTerminal term;
  Toolkit tk;
  InitToolkit(tk, term);
  term.Key('z');
  term.MouseMove(1, 0);
  EXPECT_EQ(ReadKey(tk), key::kMouseRight);
  EXPECT_EQ(ReadKey(tk), 'z');
}

TEST(Toolkit, ButtonResultWaitsAndClearsThePressCount) {
  Fixture f;
  f.term.MouseButtons(1);
  const uint32_t t0 = f.term.Ticks();
  EXPECT_EQ(ReadKey(f.tk), key::kLeftButton);
  EXPECT_EQ(f.term.Ticks() - t0, 3u);  // 200 ms of 18.2 ticks a second
  // 0.2 s at 18.2 ticks is 3.64, counted as 3 whole ticks. The press is used up by the read, yet
  // the next read gives the button again because it is still down.
  EXPECT_EQ(f.tk.input.mouse().TakePresses(0), 0u);
  EXPECT_EQ(ReadKey(f.tk), key::kLeftButton);  // held down: read again
}

TEST(Toolkit, WithoutAMouseOnlyKeysCount) {
  Fixture f(true, false);
  f.term.Click(0);
  f.term.MouseMove(0, 3);
  f.term.Key('m');
  EXPECT_EQ(ReadKey(f.tk), 'm');
  // The click and the movement are already consumed without a code, so nothing is left to read.
  EXPECT_THROW(ReadKey(f.tk), ScriptExhausted);
}

TEST(Toolkit, ReadKeyPresentsTheScreenAndCtrlBreakHalts) {
  Fixture f;
  WriteAt(f.tk, 3, 4, 14, 1, "shown");
  f.term.Key('a');
  f.term.CtrlBreak();
  // Writing changes only tk.screen; the terminal shows the text once ReadKey has presented it,
  // which is why the terminal's own rows are checked after this read.
  EXPECT_EQ(ReadKey(f.tk), 'a');
  EXPECT_EQ(f.term.Row(4).substr(2, 5), "shown");
  EXPECT_EQ(f.term.AttrAt(3, 4), 0x1E);
  try {
    ReadKey(f.tk);
    ADD_FAILURE() << "Ctrl-C did not end the run";
  } catch (const ProgramHalt& halt) {
    EXPECT_EQ(halt.code, 255);
  }
  // The signal state outlives this fixture, so a break left pending could halt a later test in the
  // same process.
  ClearPendingSignals();
}

TEST(Toolkit, TypedLineEchoesEditsAndKeepsAtMost255) {
  Fixture f;
  f.tk.consoleAttr = 0x1E;
  PlaceCursor(f.tk, 10, 5);
  f.term.Type("abc");
  f.term.Key(8);
  f.term.Extended(72);
  f.term.Type("d\r");
  // Backspace removes the 'c', the extended key 72 adds nothing, and 'd' takes the free place.
  // Enter then moves the cursor to column 1 of the next row.
  EXPECT_EQ(ReadTypedLine(f.tk), "abd");
  EXPECT_EQ(f.Row(5).substr(9, 4), "abd ");
  EXPECT_EQ(f.tk.screen.at(11, 5).attr, 0x1E);
  EXPECT_EQ(f.tk.screen.cursor.column, 1);
  EXPECT_EQ(f.tk.screen.cursor.row, 6);

  Fixture g;
  PlaceCursor(g.tk, 1, 1);
  g.term.Type(std::string(300, 'w') + "\r");
  EXPECT_EQ(ReadTypedLine(g.tk), std::string(255, 'w'));
  // The echo keeps to its row: a longer line scrolls, its end and the
  // cursor in view. Each character past the 255 is refused with the bell.
  EXPECT_EQ(g.Row(1), std::string(79, 'w') + " ");
  EXPECT_EQ(g.Row(2), std::string(80, ' '));
  // Of 300 characters 255 are kept, so the bell sounds 45 times.
  EXPECT_EQ(g.term.bellCount(), 300 - 255);
}

// Esc gives up the typing: the line counts as empty, and the keys after it
// are left for whoever reads next.
TEST(Toolkit, EscAtATypedLineGivesAnEmptyLine) {
  Fixture f;
  PlaceCursor(f.tk, 10, 5);
  f.term.Type("abc");
  f.term.Key(27);
  f.term.Type("z\r");
  EXPECT_EQ(ReadTypedLine(f.tk), "");
  // Only the typed "abc" is thrown away; 'z' must still be waiting.
  EXPECT_EQ(ReadKey(f.tk), 'z');
}

TEST(Toolkit, TypedLineEchoKeepsInsideItsWindowAndEnterDoesNotScroll) {
  Fixture f;
  Scribble(f.tk);
  const Screen before = f.tk.screen;
  OpenWindow(f.tk, 1, 25, 12, 25, 0, 7, 0);
  PlaceCursor(f.tk, 8, 25);
  f.term.Type("123456789");
  f.term.Key(8);
  f.term.Key(8);
  f.term.Key(8);
  f.term.Type("x\r");
  EXPECT_EQ(ReadTypedLine(f.tk), "123456x");
  // Three backspaces cut "123456789" to "123456", and 'x' follows. The window leaves five columns
  // from the cursor on, one of them for the cursor itself, so the last four characters show.
  EXPECT_EQ(f.Row(25).substr(7, 5), "456x ");  // columns 8..12 only, the end in view
  CloseWindow(f.tk);
  // Nothing outside the window changed and the bottom row did not scroll.
  EXPECT_EQ(f.tk.screen.cells, before.cells);
}

TEST(Toolkit, ClearScreenUsesTheConsoleColours) {
  Fixture f;
  Scribble(f.tk);
  f.tk.consoleAttr = 0x17;
  PlaceCursor(f.tk, 30, 20);
  ClearScreen(f.tk);
  // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
  for (const Cell& c : f.tk.screen.cells) ASSERT_EQ(c, (Cell{32, 0x17}));
  EXPECT_EQ(f.tk.screen.cursor.column, 1);
  EXPECT_EQ(f.tk.screen.cursor.row, 1);
}

}  // namespace
}  // namespace quire
