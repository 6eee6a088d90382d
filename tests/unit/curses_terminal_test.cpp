// The curses back-end on a pseudo-terminal: the bytes of keys and mouse
// reports become key strokes and mouse driver state, the screen is drawn
// with its glyphs and colours and a notice when the terminal is too small,
// and the terminal settings come back at the end.
#include <gtest/gtest.h>

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/curses_terminal.h"
#include "support/pseudo_terminal.h"

namespace quire {
namespace {

struct Session {
  PseudoTerminal pty{100, 30};  // the 80x25 screen sits at column 11, row 3
  CursesTerminal term{pty.stream(), pty.stream(), "xterm-256color"};
  // Types the bytes and pumps until the input has been taken in.
  void Feed(const std::string& bytes) {
    pty.Type(bytes);
    for (int i = 0; i < 8; ++i) term.Pump(15);
  }
};

bool operator==(const KeyStroke& a, const KeyStroke& b) { return a.ch == b.ch && a.scan == b.scan; }

TEST(CursesTerminal, KeysBecomeKeyStrokes) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<KeyStroke> strokes;
  } cases[] = {
      {"letter", "a", {{'a', 0}}},
      {"Enter and Backspace", "\r\x7f", {{13, 0}, {8, 0}}},
      {"cursor keys", "\x1bOA\x1bOB\x1bOD\x1bOC", {{0, 72}, {0, 80}, {0, 75}, {0, 77}}},
      {"paging and editing keys", "\x1b[5~\x1b[6~\x1bOH\x1bOF\x1b[2~\x1b[3~",
       {{0, 73}, {0, 81}, {0, 71}, {0, 79}, {0, 82}, {0, 83}}},
      {"function keys", "\x1bOP\x1b[21~\x1b[23~\x1b[24~", {{0, 59}, {0, 68}, {0, 133}, {0, 134}}},
      {"Shift-Tab", "\x1b[Z", {{0, 15}}},
      {"Alt with letters and digits", "\x1bp\x1b" "d\x1bQ\x1b" "1", {{0, 25}, {0, 32}, {0, 16}, {0, 120}}},
      {"Alt-Enter", "\x1b\r", {{0, 28}}},
      {"Esc alone", "\x1b", {{27, 0}}},
      {"UTF-8 into code page 437", "\xc3\xa9\xe2\x95\x94\xc3\x9f", {{130, 0}, {201, 0}, {225, 0}}},
      {"letters typed with accents", "\xc3\xa4\xc3\xbc\xc3\xa0", {{132, 0}, {129, 0}, {133, 0}}},
      {"characters without a form are dropped", "\xe2\x82\xacz", {{'z', 0}}},
  };
  for (const Case& c : cases) {
    Session s;
    s.Feed(c.bytes);
    std::vector<KeyStroke> got(s.term.keys.begin(), s.term.keys.end());
    EXPECT_EQ(got.size(), c.strokes.size()) << c.what;
    for (size_t i = 0; i < got.size() && i < c.strokes.size(); ++i)
      EXPECT_TRUE(got[i] == c.strokes[i]) << c.what << " #" << i << ": " << int(got[i].ch) << "/" << int(got[i].scan);
  }
}

// Alt must arrive as Esc and the letter: the terminal is asked for that
// (xterm's "meta sends escape" mode) where its description is xterm-like,
// and never switched into 8-bit meta mode, which would turn Alt-D into a
// typed letter; the mode is asked off again at the end.
TEST(CursesTerminal, AltIsAskedForAsAnEscPrefixNeverAsAnEighthBit) {
  struct Case {
    const char* type;
    bool asked;
  } cases[] = {{"xterm-256color", true}, {"xterm", true}, {"linux", true}, {"vt220", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PseudoTerminal pty(100, 30);
    std::string output;
    {
      CursesTerminal term(pty.stream(), pty.stream(), c.type);
      output = pty.TakeOutput();
      EXPECT_EQ(output.find("\x1b[?1034h"), std::string::npos);
      EXPECT_EQ(output.find("\x1b[?1036h") != std::string::npos, c.asked);
      term.Shutdown();
    }
    const std::string after = pty.TakeOutput();
    EXPECT_EQ(after.find("\x1b[?1034"), std::string::npos);
    EXPECT_EQ(after.find("\x1b[?1036l") != std::string::npos, c.asked);
  }
}

TEST(CursesTerminal, MouseReportsMoveThePointerAndTheButtons) {
  Session s;
  ASSERT_TRUE(s.term.mouse.present);
  s.term.SetPointer(40, 13);
  struct Step {
    const char* what;
    std::string report;  // one report in the terminal's own coordinates
    unsigned buttons;
    int column, row;
  } steps[] = {
      {"first report: the pointer is found", "\x1b[<35;51;16M", 0, 40, 13},
      {"one cell right", "\x1b[<35;52;16M", 0, 41, 13},
      {"one cell down and left", "\x1b[<35;51;17M", 0, 40, 14},
      {"left press", "\x1b[<0;51;17M", 1, 40, 14},
      {"left release", "\x1b[<0;51;17m", 0, 40, 14},
      {"right press", "\x1b[<2;51;17M", 2, 40, 14},
      {"right release", "\x1b[<2;51;17m", 0, 40, 14},
      {"wheel up", "\x1b[<64;51;17M", 0, 40, 13},
      {"wheel down", "\x1b[<65;51;17M", 0, 40, 14},
      {"left press, older report form", "\x1b[M S1", 1, 40, 14},
      {"release, older report form", "\x1b[M#S1", 0, 40, 14},
  };
  for (const Step& step : steps) {
    s.Feed(step.report);
    EXPECT_EQ(s.term.mouse.buttons, step.buttons) << step.what;
    EXPECT_EQ(s.term.mouse.column, step.column) << step.what;
    EXPECT_EQ(s.term.mouse.row, step.row) << step.what;
  }
  EXPECT_EQ(s.term.mouse.pressCount[0], 2u);
  EXPECT_EQ(s.term.mouse.releaseCount[0], 2u);
  EXPECT_EQ(s.term.mouse.pressCount[1], 1u);
  EXPECT_EQ(s.term.mouse.releaseCount[1], 1u);
}

TEST(CursesTerminal, AJumpOverSeveralCellsIsOneStepPerCell) {
  Session s;
  s.term.SetPointer(40, 13);
  s.Feed("\x1b[<35;51;16M");
  // Three cells down in one report, then a press where it ended.
  s.pty.Type("\x1b[<35;51;19M\x1b[<0;51;19M");
  std::vector<std::pair<int, unsigned>> seen;
  for (int i = 0; i < 40 && seen.size() < 4; ++i) {
    s.term.Pump(20);
    const std::pair<int, unsigned> now{s.term.mouse.row, s.term.mouse.buttons};
    if (seen.empty() ? now != std::pair<int, unsigned>{13, 0u} : now != seen.back()) seen.push_back(now);
  }
  const std::vector<std::pair<int, unsigned>> expected{{14, 0u}, {15, 0u}, {16, 0u}, {16, 1u}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(s.term.mouse.column, 40);
}

TEST(CursesTerminal, AClickIsSeenByOnePollBeforeItsRelease) {
  Session s;
  s.pty.Type("\x1b[<0;51;16M\x1b[<0;51;16m");
  s.term.Pump(200);
  // Both reports may have arrived; only the press is applied by this pump.
  for (int i = 0; i < 5 && s.term.mouse.pressCount[0] == 0; ++i) s.term.Pump(50);
  EXPECT_EQ(s.term.mouse.buttons, 1u);
  for (int i = 0; i < 5 && s.term.mouse.buttons != 0; ++i) s.term.Pump(50);
  EXPECT_EQ(s.term.mouse.buttons, 0u);
  EXPECT_EQ(s.term.mouse.releaseCount[0], 1u);
}

TEST(CursesTerminal, DrawsGlyphsColoursAndOnlyWhatChanged) {
  Session s;
  EXPECT_TRUE(s.term.ColourDisplay());
  s.pty.TakeOutput();
  Screen screen;
  screen.cursor.visible = false;
  const char frame[] = "\xC9\xCD\xBB";
  for (int i = 0; i < 3; ++i) screen.at(1 + i, 1) = Cell{static_cast<uint8_t>(frame[i]), 0x1E};
  screen.at(5, 1) = Cell{1, 0x4F};
  s.term.Present(screen);
  const std::string first = s.pty.TakeOutput();
  EXPECT_NE(first.find("\xe2\x95\x94\xe2\x95\x90\xe2\x95\x97"), std::string::npos);  // the frame as Unicode
  EXPECT_NE(first.find("\xe2\x98\xba"), std::string::npos);                          // byte 1 as its face
  EXPECT_NE(first.find("93"), std::string::npos);  // bright yellow
  EXPECT_NE(first.find("44"), std::string::npos);  // on blue
  screen.at(40, 12) = Cell{'Q', 0x07};
  s.term.Present(screen);
  const std::string second = s.pty.TakeOutput();
  EXPECT_NE(second.find('Q'), std::string::npos);
  EXPECT_LT(second.size(), 64u);  // the cursor move, the colours and one cell
  s.term.Present(screen);
  EXPECT_EQ(s.pty.TakeOutput().size(), 0u);
}

TEST(CursesTerminal, TooSmallTerminalShowsANoticeUntilItGrows) {
  Session s;
  Screen screen;
  screen.at(1, 1) = Cell{'M', 0x07};
  s.term.Present(screen);
  s.pty.TakeOutput();
  s.pty.Resize(70, 20);
  ::raise(SIGWINCH);
  for (int i = 0; i < 5; ++i) s.term.Pump(20);
  const std::string small = s.pty.TakeOutput();
  EXPECT_NE(small.find("at least 80 x 25; this one is 70 x 20"), std::string::npos);
  s.pty.Resize(90, 26);
  ::raise(SIGWINCH);
  for (int i = 0; i < 5; ++i) s.term.Pump(20);
  const std::string large = s.pty.TakeOutput();
  EXPECT_NE(large.find('M'), std::string::npos);  // redrawn
}

TEST(CursesTerminal, MonochromeUnderNoColorAndSettingsGivenBack) {
  PseudoTerminal pty(100, 30);
  termios before{};
  ASSERT_EQ(tcgetattr(fileno(pty.stream()), &before), 0);
  setenv("NO_COLOR", "1", 1);
  {
    CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
    unsetenv("NO_COLOR");
    EXPECT_FALSE(term.ColourDisplay());
    termios during{};
    tcgetattr(fileno(pty.stream()), &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    term.Suspend();
    termios suspended{};
    tcgetattr(fileno(pty.stream()), &suspended);
    EXPECT_EQ(suspended.c_lflag, before.c_lflag);
    term.Resume();
    term.Shutdown();
    term.Shutdown();
  }
  termios after{};
  tcgetattr(fileno(pty.stream()), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

}  // namespace
}  // namespace quire
