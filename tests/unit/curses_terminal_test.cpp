// The curses back-end on a pseudo-terminal: the bytes of keys and mouse
// reports become the events that fill the toolkit's keyboard buffer and
// mouse driver (polled through an input queue), the screen is drawn
// with its glyphs and colours and a notice when the terminal is too small,
// and the terminal settings come back at the end.
#include "term/curses_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "screen/input_queue.h"
#include "screen/toolkit.h"
#include "support/pseudo_terminal.h"
#include "system/settings.h"
#include "system/signals.h"
#include "system/signals.h"
#include "term/curses_terminal.h"
#include "term/size_notice.h"
#include "term/size_notice.h"

namespace quire {
namespace {

// The locale the back-end reads its character set from, for one test.
class LocaleOfTest {
 public:
  explicit LocaleOfTest(const char* name) {
    if (const char* found = std::getenv("LC_ALL")) before_ = found;
    setenv("LC_ALL", name, 1);
  }
  ~LocaleOfTest() {
    if (before_.empty()) unsetenv("LC_ALL");
    else setenv("LC_ALL", before_.c_str(), 1);
  }
  LocaleOfTest(const LocaleOfTest&) = delete;
  LocaleOfTest& operator=(const LocaleOfTest&) = delete;

 private:
  std::string before_;
};

struct Session {
  explicit Session(const char* name = "C.UTF-8") : locale(name) {}
  LocaleOfTest locale;
  PseudoTerminal pty{100, 30};  // the 80x25 screen sits at column 11, row 3
  CursesTerminal term{pty.stream(), pty.stream(), "xterm-256color"};
  InputQueue input{term, 25};
  // Types the bytes and polls until the input has been taken in.
  void Feed(const std::string& bytes) {
    pty.Type(bytes);
    for (int i = 0; i < 8; ++i) input.Poll(15);
  }
};

// Every key stroke waiting in the keyboard buffer, taken out of it.
std::vector<KeyStroke> TakeKeys(InputQueue& input) {
  std::vector<KeyStroke> keys;
  while (const std::optional<KeyStroke> key = input.TakeKey()) keys.push_back(*key);
  return keys;
}

void WriteMark(Screen& screen, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i)
    screen.at(10 + static_cast<int>(i), 5) = Cell{static_cast<uint8_t>(text[i]), 0x07};
}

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
      {"paging and editing keys",
       "\x1b[5~\x1b[6~\x1bOH\x1bOF\x1b[2~\x1b[3~",
       {{0, 73}, {0, 81}, {0, 71}, {0, 79}, {0, 82}, {0, 83}}},
      {"function keys", "\x1bOP\x1b[21~\x1b[23~\x1b[24~", {{0, 59}, {0, 68}, {0, 133}, {0, 134}}},
      {"Shift-Tab", "\x1b[Z", {{0, 15}}},
      {"Alt with letters and digits",
       "\x1bp\x1b"
       "d\x1bQ\x1b"
       "1",
       {{0, 25}, {0, 32}, {0, 16}, {0, 120}}},
      {"Alt-Enter", "\x1b\r", {{0, 28}}},
      {"Esc alone", "\x1b", {{27, 0}}},
      {"UTF-8 into code page 437", "\xc3\xa9\xe2\x95\x94\xc3\x9f", {{130, 0}, {201, 0}, {225, 0}}},
      {"letters typed with accents", "\xc3\xa4\xc3\xbc\xc3\xa0", {{132, 0}, {129, 0}, {133, 0}}},
      {"a character without a form is the unknown one", "\xe2\x82\xacz", {{0, 0}, {'z', 0}}},
      {"the application keypad's digits", "\x1bOx\x1bOr\x1bOM", {{'8', 0}, {'2', 0}, {13, 0}}},
  };
  for (const Case& c : cases) {
    Session s;
    s.Feed(c.bytes);
    const std::vector<KeyStroke> got = TakeKeys(s.input);
    EXPECT_EQ(got.size(), c.strokes.size()) << c.what;
    for (size_t i = 0; i < got.size() && i < c.strokes.size(); ++i)
      EXPECT_TRUE(got[i] == c.strokes[i])
          << c.what << " #" << i << ": " << int(got[i].ch) << "/" << int(got[i].scan);
  }
}

// The common sequences of the reader's keys mean their keys whatever the
// terminal's description names, including where it gives the sequence to
// another key (Find and Select of the VT220).
TEST(CursesTerminal, CommonKeySequencesWhateverTheTerminalType) {
  constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                    kPgDn = 81, kF1 = 59;
  const std::vector<std::pair<std::string, uint8_t>> sequences = {
      {"\x1b[1~", kHome}, {"\x1b[7~", kHome}, {"\x1b[H", kHome},  {"\x1bOH", kHome},  {"\x1b[4~", kEnd},
      {"\x1b[8~", kEnd},  {"\x1b[F", kEnd},   {"\x1bOF", kEnd},   {"\x1b[5~", kPgUp}, {"\x1b[6~", kPgDn},
      {"\x1b[A", kUp},    {"\x1b[B", kDown},  {"\x1b[C", kRight}, {"\x1b[D", kLeft},  {"\x1bOA", kUp},
      {"\x1bOB", kDown},  {"\x1bOC", kRight}, {"\x1bOD", kLeft},  {"\x1bOP", kF1},    {"\x1b[11~", kF1},
      {"\x1b[[A", kF1},
  };
  for (const char* type : {"xterm", "xterm-256color", "vt220", "linux", "screen-256color", "vt100"}) {
    SCOPED_TRACE(type);
    PseudoTerminal pty(100, 30);
    CursesTerminal term(pty.stream(), pty.stream(), type);
    InputQueue input(term, 25);
    for (const auto& [bytes, scan] : sequences) {
      pty.Type(bytes);
      for (int i = 0; i < 4 && !input.KeyWaiting(); ++i) input.Poll(15);
      const std::vector<KeyStroke> keys = TakeKeys(input);
      ASSERT_EQ(keys.size(), 1u) << "sequence ESC" << bytes.substr(1);
      EXPECT_EQ(keys.front().ch, 0) << "sequence ESC" << bytes.substr(1);
      EXPECT_EQ(keys.front().scan, scan) << "sequence ESC" << bytes.substr(1);
    }
  }
}

// Alt must arrive as Esc and the letter: the terminal is asked for that
// (xterm's "meta sends escape" mode) where its description is xterm-like,
// and never switched into 8-bit meta mode, which would turn Alt-D into a
// typed letter; the mode is asked off again at the end.
// Alt as an Esc prefix: the terminal's own setting is saved first and put
// back at the end (never forced off), and no 8-bit meta mode is asked.
TEST(CursesTerminal, AltIsAskedForAsAnEscPrefixAndGivenBackAsFound) {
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
      EXPECT_EQ(output.find("\x1b[?1036s\x1b[?1036h") != std::string::npos, c.asked);
      term.Suspend();
      term.Resume();
      output = pty.TakeOutput();
      EXPECT_EQ(output.find("\x1b[?1036r") < output.find("\x1b[?1036s\x1b[?1036h"), c.asked);
      term.Shutdown();
    }
    const std::string after = pty.TakeOutput();
    EXPECT_EQ(after.find("\x1b[?1034"), std::string::npos);
    EXPECT_EQ(after.find("\x1b[?1036r") != std::string::npos, c.asked);
    EXPECT_EQ(output.find("\x1b[?1036l"), std::string::npos);
    EXPECT_EQ(after.find("\x1b[?1036l"), std::string::npos);
  }
}

// Every capability goes out as the terminal takes it: the padding of the
// descriptions that have it (vt100's "$<5>") applied, never written as text.
// Without an alternate screen the end clears the screen and leaves the
// cursor at the start of the last row.
TEST(CursesTerminal, PaddingIsAppliedAndTheEndLeavesTheLastRow) {
  struct Case {
    const char* type;
    bool alternate;  // the description has an alternate screen
    bool shapes;     // and cursor shapes
  } cases[] = {{"vt100", false, false},
               {"vt102", false, false},
               {"linux", false, false},
               {"vt220", false, false},
               {"xterm", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    PseudoTerminal pty(80, 25);
    std::string output;
    {
      CursesTerminal term(pty.stream(), pty.stream(), c.type);
      Screen screen;
      WriteMark(screen, "Padded");
      screen.at(10, 6) = Cell{'x', 0x1F};
      screen.at(11, 6) = Cell{'y', 0x70};
      term.Present(screen);
      term.Suspend();
      term.Resume();
      term.Shutdown();
      output = pty.TakeOutput();
    }
    EXPECT_NE(output.find("Padded"), std::string::npos);
    EXPECT_EQ(output.find("$<"), std::string::npos);
    // The end: after the last frame the screen cleared, then the cursor on
    // row 25, column 1.
    const size_t end = output.rfind("\x1b[25;1H");
    ASSERT_NE(end, std::string::npos);
    const std::string tail = output.substr(output.rfind("Padded"), end - output.rfind("Padded"));
    EXPECT_TRUE(tail.find("\x1b[H\x1b[J") != std::string::npos ||
                tail.find("\x1b[H\x1b[2J") != std::string::npos)
        << tail;
    EXPECT_EQ(output.find("\x1b[?1049l", end) != std::string::npos, c.alternate);
    // The cursor's shape goes back through the description's Se, where it
    // has shapes (xterm's: the terminal's own default).
    EXPECT_EQ(tail.find("\x1b[2 q") != std::string::npos, c.shapes);
  }
}

TEST(CursesTerminal, MouseReportsMoveThePointerAndTheButtons) {
  Session s;
  ASSERT_TRUE(s.term.MouseAttached());
  MouseDriver& mouse = s.input.mouse();
  mouse.SetPosition(40, 13);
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
    EXPECT_EQ(mouse.buttons(), step.buttons) << step.what;
    EXPECT_EQ(mouse.column(), step.column) << step.what;
    EXPECT_EQ(mouse.row(), step.row) << step.what;
  }
  EXPECT_EQ(mouse.TakePresses(0), 2u);
  EXPECT_EQ(mouse.TakeReleases(0), 2u);
  EXPECT_EQ(mouse.TakePresses(1), 1u);
  EXPECT_EQ(mouse.TakeReleases(1), 1u);
}

// QUIRE_MOUSE: all (the default, and any other value) asks for every
// pointer movement; buttons for presses and the wheel only, the pointer
// staying where the reader put it; off leaves the mouse to the terminal.
TEST(CursesTerminal, TheMouseSettingChoosesWhatIsAskedOfTheTerminal) {
  struct Case {
    const char* setting;  // nullptr: unset
    bool present;
    bool motion;
  } cases[] = {{nullptr, true, true},
               {"all", true, true},
               {"sideways", true, true},
               {"buttons", true, false},
               {"off", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    if (c.setting != nullptr) setenv("QUIRE_MOUSE", c.setting, 1);
    PseudoTerminal pty(100, 30);
    CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color", ReadSettings());
    unsetenv("QUIRE_MOUSE");
    const std::string output = pty.TakeOutput();
    EXPECT_EQ(term.MouseAttached(), c.present);
    EXPECT_EQ(output.find("\x1b[?1000h") != std::string::npos, c.present);
    EXPECT_EQ(output.find("\x1b[?1003h") != std::string::npos, c.motion);
    EXPECT_EQ(output.find("\x1b[?1002h") != std::string::npos, c.motion);
    if (!c.present) continue;
    InputQueue input(term, 25);
    const MouseDriver& mouse = input.mouse();
    input.mouse().SetPosition(40, 13);
    struct Step {
      std::string report;
      unsigned buttons;
      int column, row;
    };
    const std::vector<Step> steps =
        c.motion ? std::vector<Step>{{"\x1b[<35;51;16M", 0, 40, 13}, {"\x1b[<35;52;17M", 0, 41, 14}}
                 : std::vector<Step>{{"\x1b[<0;61;20M", 1, 40, 13},
                                     {"\x1b[<0;61;20m", 0, 40, 13},
                                     {"\x1b[<65;70;2M", 0, 40, 14}};
    for (const Step& step : steps) {
      pty.Type(step.report);
      for (int i = 0; i < 3; ++i) input.Poll(15);
      EXPECT_EQ(mouse.buttons(), step.buttons) << step.report.substr(1);
      EXPECT_EQ(mouse.column(), step.column) << step.report.substr(1);
      EXPECT_EQ(mouse.row(), step.row) << step.report.substr(1);
    }
    term.Shutdown();
    EXPECT_NE(pty.TakeOutput().find("\x1b[?1000l"), std::string::npos);
  }
}

// Inside GNU screen (a type named after it, without tmux's variables) the
// mouse stays off unless QUIRE_MOUSE asks for it: there a lone Esc waits
// for the next key while any tracking is on.
TEST(CursesTerminal, InsideGnuScreenTheMouseStaysOffUnlessAsked) {
  struct Case {
    const char* type;
    const char* setting;  // nullptr: unset
    const char* tmux;     // TMUX, nullptr: unset
    bool present;
  } cases[] = {
      {"screen", nullptr, nullptr, false},
      {"screen-256color", nullptr, nullptr, false},
      {"screen-256color", "buttons", nullptr, true},
      {"screen", "all", nullptr, true},
      {"screen-256color", nullptr, "/tmp/tmux-0/default,1,0", true},
      {"xterm-256color", nullptr, nullptr, true},
  };
  const char* tmuxFound = std::getenv("TMUX");
  const std::string tmuxBefore = tmuxFound != nullptr ? tmuxFound : "";
  const char* paneFound = std::getenv("TMUX_PANE");
  const std::string paneBefore = paneFound != nullptr ? paneFound : "";
  unsetenv("TMUX_PANE");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + (c.setting != nullptr ? c.setting : "-") + " " +
                 (c.tmux != nullptr ? "tmux" : "-"));
    if (c.setting != nullptr) setenv("QUIRE_MOUSE", c.setting, 1);
    if (c.tmux != nullptr) setenv("TMUX", c.tmux, 1);
    else unsetenv("TMUX");
    PseudoTerminal pty(100, 30);
    CursesTerminal term(pty.stream(), pty.stream(), c.type, ReadSettings());
    unsetenv("QUIRE_MOUSE");
    EXPECT_EQ(term.MouseAttached(), c.present);
    EXPECT_EQ(pty.TakeOutput().find("\x1b[?1000h") != std::string::npos, c.present);
    term.Shutdown();
  }
  if (tmuxFound != nullptr) setenv("TMUX", tmuxBefore.c_str(), 1);
  else unsetenv("TMUX");
  if (paneFound != nullptr) setenv("TMUX_PANE", paneBefore.c_str(), 1);
}

TEST(CursesTerminal, AJumpOverSeveralCellsIsOneStepPerCell) {
  Session s;
  MouseDriver& mouse = s.input.mouse();
  mouse.SetPosition(40, 13);
  s.Feed("\x1b[<35;51;16M");
  // Three cells down in one report, then a press where it ended.
  s.pty.Type("\x1b[<35;51;19M\x1b[<0;51;19M");
  std::vector<std::pair<int, unsigned>> seen;
  for (int i = 0; i < 40 && seen.size() < 4; ++i) {
    s.input.Poll(20);
    const std::pair<int, unsigned> now{mouse.row(), mouse.buttons()};
    if (seen.empty() ? now != std::pair<int, unsigned>{13, 0u} : now != seen.back()) seen.push_back(now);
  }
  const std::vector<std::pair<int, unsigned>> expected{{14, 0u}, {15, 0u}, {16, 0u}, {16, 1u}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(mouse.column(), 40);
}

// The screen moves in a resized window: the pointer is found anew by the
// next report, not walked from where it was in the old layout.
TEST(CursesTerminal, AfterAResizeTheNextReportFindsThePointerAnew) {
  Session s;
  MouseDriver& mouse = s.input.mouse();
  mouse.SetPosition(40, 13);
  s.Feed("\x1b[<35;51;16M\x1b[<35;52;16M");
  EXPECT_EQ(mouse.column(), 41);
  s.pty.Resize(110, 30);  // the screen now starts at column 16
  ::raise(SIGWINCH);
  s.Feed("\x1b[<35;60;18M");
  EXPECT_EQ(mouse.column(), 41);
  EXPECT_EQ(mouse.row(), 13);
  s.Feed("\x1b[<35;61;18M");
  EXPECT_EQ(mouse.column(), 42);
}

// What one read brings is taken by one poll: a movement read after a key
// still comes first, as the key read looks at the mouse before the keys.
TEST(CursesTerminal, AMovementReadWithAKeyIsReadBeforeIt) {
  Session s;
  Toolkit tk;
  InitToolkit(tk, s.term);
  s.pty.Type("\x1b[<35;51;16M");
  for (int i = 0; i < 4; ++i) tk.input.Poll(15);
  s.pty.Type("z\x1b[<35;52;16M");
  EXPECT_EQ(ReadKey(tk), key::kMouseRight);
  EXPECT_EQ(ReadKey(tk), 'z');
}

TEST(CursesTerminal, AClickIsSeenByOnePollBeforeItsRelease) {
  Session s;
  s.pty.Type("\x1b[<0;51;16M\x1b[<0;51;16m");
  MouseDriver& mouse = s.input.mouse();
  s.input.Poll(200);
  // Both reports may have arrived; only the press is applied by this poll.
  for (int i = 0; i < 5 && mouse.TakePresses(0) == 0; ++i) s.input.Poll(50);
  EXPECT_EQ(mouse.buttons(), 1u);
  for (int i = 0; i < 5 && mouse.buttons() != 0; ++i) s.input.Poll(50);
  EXPECT_EQ(mouse.buttons(), 0u);
  EXPECT_EQ(mouse.TakeReleases(0), 1u);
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
  EXPECT_NE(first.find("93"), std::string::npos);                                    // bright yellow
  EXPECT_NE(first.find("44"), std::string::npos);                                    // on blue
  screen.at(40, 12) = Cell{'Q', 0x07};
  s.term.Present(screen);
  const std::string second = s.pty.TakeOutput();
  EXPECT_NE(second.find('Q'), std::string::npos);
  EXPECT_LT(second.size(), 64u);  // the cursor move, the colours and one cell
  s.term.Present(screen);
  EXPECT_EQ(s.pty.TakeOutput().size(), 0u);
}

// In a locale of ASCII the screen goes out in ASCII forms, one byte a cell,
// and a typed byte above 127 is a character the code page lacks.
TEST(CursesTerminal, AnAsciiLocaleDrawsAndReadsAscii) {
  Session s("C");
  s.pty.TakeOutput();
  Screen screen;
  const char cells[] = "\xC9\xCD\xBB\xBA\xB0\x18\x82z";
  for (int i = 0; cells[i] != 0; ++i) screen.at(1 + i, 1) = Cell{static_cast<uint8_t>(cells[i]), 0x1E};
  s.term.Present(screen);
  EXPECT_NE(s.pty.TakeOutput().find("+-+|#^ez"), std::string::npos);
  s.Feed("a\xe9");
  const std::vector<KeyStroke> keys = TakeKeys(s.input);
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_TRUE(keys[0] == (KeyStroke{'a', 0}));
  EXPECT_TRUE(IsUnknownCharacter(keys[1]));
}

// A window closed while the reader waits (its hang-up signal gone to some
// other process) ends the run as that signal would, instead of the wait
// finding the end of input again and again.
TEST(CursesTerminal, AClosedWindowEndsTheRunAsAHangUp) {
  ClearPendingSignals();
  Session s;
  s.term.Present(Screen{});
  s.pty.HangUp();
  s.input.Poll(-1);
  EXPECT_EQ(PendingTermination(), SIGHUP);
  ClearPendingSignals();
}

TEST(CursesTerminal, TooSmallTerminalShowsANoticeUntilItGrows) {
  Session s;
  Screen screen;
  screen.at(1, 1) = Cell{'M', 0x07};
  s.term.Present(screen);
  s.pty.TakeOutput();
  s.pty.Resize(70, 20);
  ::raise(SIGWINCH);
  for (int i = 0; i < 5; ++i) s.input.Poll(20);
  const std::string small = s.pty.TakeOutput();
  EXPECT_NE(small.find("at least 80 x 25; this one is 70 x 20"), std::string::npos);
  s.pty.Resize(90, 26);
  ::raise(SIGWINCH);
  for (int i = 0; i < 5; ++i) s.input.Poll(20);
  const std::string large = s.pty.TakeOutput();
  EXPECT_NE(large.find('M'), std::string::npos);  // redrawn
}

// Collects what the back-end writes while it starts, on another thread, and
// answers the resize request the way a terminal that honours it does: the
// window grows and the program hears of it.
struct ResizeAnswer {
  PseudoTerminal& pty;
  WindowSize grown;
  std::string seen;
  std::thread thread;
  ResizeAnswer(PseudoTerminal& p, WindowSize g) : pty(p), grown(g) {
    thread = std::thread([this] {
      for (int i = 0; i < 100; ++i) {
        seen += pty.TakeOutput();
        if (seen.find(ResizeRequest({80, 24})) != std::string::npos) {
          pty.Resize(grown.columns, grown.rows);
          ::kill(::getpid(), SIGWINCH);
          return;
        }
      }
    });
  }
  // Waits for the thread; what the back-end wrote so far.
  std::string Finish() {
    if (thread.joinable()) thread.join();
    return seen;
  }
  ~ResizeAnswer() { Finish(); }
};

Screen MarkedScreen() {
  Screen screen;
  screen.cursor.visible = false;
  WriteMark(screen, "HIDDEN PAGE");
  return screen;
}

TEST(CursesTerminal, ASmallWindowIsAskedToGrowAndGivenBackItsSize) {
  PseudoTerminal pty(80, 24);
  std::string output;
  {
    ResizeAnswer answer(pty, {80, 25});
    CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
    output = answer.Finish();
    // Grown in time: the screen shows at once, no notice.
    term.Present(MarkedScreen());
    output += pty.TakeOutput();
    EXPECT_NE(output.find("HIDDEN PAGE"), std::string::npos);
    EXPECT_EQ(output.find("needs a terminal"), std::string::npos);
    term.Shutdown();
  }
  const std::string after = pty.TakeOutput();
  EXPECT_NE(after.find("\x1b[8;24;80t"), std::string::npos);  // the size found at start
}

// Whether the output holds a resize request, "ESC [ 8 ; rows ; columns t"
// (a cursor move to row 8 also begins "ESC [ 8 ;", but ends in H). Searched
// by hand: GCC 12 under the sanitizers warns falsely inside std::regex.
bool HoldsResizeRequest(const std::string& output) {
  const auto digitsFrom = [&output](size_t at) {
    size_t end = at;
    while (end < output.size() && output[end] >= '0' && output[end] <= '9') ++end;
    return end > at ? end : std::string::npos;
  };
  for (size_t at = output.find("\x1b[8;"); at != std::string::npos; at = output.find("\x1b[8;", at + 1)) {
    const size_t rowsEnd = digitsFrom(at + 4);
    if (rowsEnd == std::string::npos || rowsEnd >= output.size() || output[rowsEnd] != ';') continue;
    const size_t columnsEnd = digitsFrom(rowsEnd + 1);
    if (columnsEnd != std::string::npos && columnsEnd < output.size() && output[columnsEnd] == 't')
      return true;
  }
  return false;
}

TEST(CursesTerminal, ResizeRequestsAreToldFromCursorMoves) {
  EXPECT_TRUE(HoldsResizeRequest("\x1b[8;24;80t"));
  EXPECT_TRUE(HoldsResizeRequest("\x1b[8;5H\x1b[8;30;100t"));
  EXPECT_FALSE(HoldsResizeRequest("\x1b[8;5H"));
  EXPECT_FALSE(HoldsResizeRequest("\x1b[8;24;80H"));
  EXPECT_FALSE(HoldsResizeRequest("\x1b[8;;80t"));
  EXPECT_FALSE(HoldsResizeRequest("\x1b[8;24;t"));
}

TEST(CursesTerminal, AWindowLargeEnoughIsNeitherAskedNorGivenBack) {
  PseudoTerminal pty(100, 30);
  std::string output;
  {
    CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
    term.Present(MarkedScreen());
    term.Shutdown();
  }
  output = pty.TakeOutput();
  EXPECT_FALSE(HoldsResizeRequest(output)) << output;
}

// Nobody answers: the notice shows, every key and mouse report meanwhile is
// dropped, not kept for the page it hides; once the window is large enough
// the page comes back and keys work again. The size found at start comes
// back at the end.
TEST(CursesTerminal, ANoticeHoldsTheKeysUntilTheWindowGrowsLater) {
  PseudoTerminal pty(80, 24);
  std::string output;
  {
    CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
    InputQueue input(term, 25);
    term.Present(MarkedScreen());
    output = pty.TakeOutput();
    EXPECT_NE(output.find(ResizeRequest({80, 24})), std::string::npos);
    EXPECT_NE(output.find("Quire needs a terminal of at least 80 x 25; this one is 80 x 24."),
              std::string::npos);
    EXPECT_NE(output.find("Make the window larger to go on."), std::string::npos);
    EXPECT_EQ(output.find("HIDDEN PAGE"), std::string::npos);
    pty.Type("\x1b");
    for (int i = 0; i < 5; ++i) input.Poll(20);
    pty.Type("x\x1b[B\x1b[<0;41;13M\x1b[<0;41;13m");
    for (int i = 0; i < 8; ++i) input.Poll(20);
    EXPECT_FALSE(input.KeyWaiting());
    EXPECT_EQ(input.mouse().buttons(), 0u);
    EXPECT_EQ(input.mouse().TakePresses(0), 0u);
    pty.Resize(80, 25);
    ::raise(SIGWINCH);
    for (int i = 0; i < 5; ++i) input.Poll(20);
    term.Present(MarkedScreen());
    EXPECT_NE(pty.TakeOutput().find("HIDDEN PAGE"), std::string::npos);
    pty.Type("y");
    for (int i = 0; i < 5; ++i) input.Poll(20);
    const std::vector<KeyStroke> keys = TakeKeys(input);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys.front().ch, 'y');
    term.Shutdown();
  }
  EXPECT_NE(pty.TakeOutput().find("\x1b[8;24;80t"), std::string::npos);
}

// Ctrl-C under the notice ends the run as anywhere: the exit report then
// waits for a key, which the notice asks for and lets through.
TEST(CursesTerminal, AfterCtrlCUnderTheNoticeAKeyGetsThrough) {
  PseudoTerminal pty(60, 20);
  CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
  InputQueue input(term, 25);
  term.Present(MarkedScreen());
  pty.Type("a");
  for (int i = 0; i < 5; ++i) input.Poll(20);
  EXPECT_FALSE(input.KeyWaiting());
  RequestBreak();
  term.Present(MarkedScreen());
  EXPECT_NE(pty.TakeOutput().find("Press a key to end."), std::string::npos);
  pty.Type("b");
  for (int i = 0; i < 5; ++i) input.Poll(20);
  ClearPendingSignals();
  const std::vector<KeyStroke> keys = TakeKeys(input);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys.front().ch, 'b');
}

// No terminal, no terminal type, or a type that cannot place the cursor:
// refused before anything is written. A type without a description falls
// back to xterm's.
TEST(CursesTerminal, UnusableTerminalsAreRefusedUndescribedOnesTakeXterms) {
  using Reason = TerminalRefused::Reason;
  {
    PseudoTerminal pty(100, 30);
    std::FILE* none = std::fopen("/dev/null", "r+");
    ASSERT_NE(none, nullptr);
    struct Case {
      const char* what;
      std::FILE* out;
      std::FILE* in;
      const char* type;
      Reason reason;
    } cases[] = {
        {"input not a terminal", pty.stream(), none, "xterm", Reason::NotATerminal},
        {"output not a terminal", none, pty.stream(), "xterm", Reason::NotATerminal},
        {"no type", pty.stream(), pty.stream(), "", Reason::NoType},
        {"dumb", pty.stream(), pty.stream(), "dumb", Reason::CannotPlaceCursor},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      try {
        CursesTerminal term(c.out, c.in, c.type);
        ADD_FAILURE() << "not refused";
      } catch (const TerminalRefused& refused) {
        EXPECT_EQ(refused.reason, c.reason);
        if (c.reason == Reason::CannotPlaceCursor) {
          EXPECT_EQ(refused.type, c.type);
        }
      }
    }
    EXPECT_EQ(pty.TakeOutput(), "");
    std::fclose(none);
  }
  PseudoTerminal pty(100, 30);
  CursesTerminal term(pty.stream(), pty.stream(), "quire-test-undescribed");
  EXPECT_TRUE(term.ColourDisplay());
  EXPECT_TRUE(term.MouseAttached());
  Screen screen;
  screen.cursor.visible = false;
  WriteMark(screen, "DRAWN");
  term.Present(screen);
  EXPECT_NE(pty.TakeOutput().find("DRAWN"), std::string::npos);
}

TEST(CursesTerminal, MonochromeUnderNoColorAndSettingsGivenBack) {
  PseudoTerminal pty(100, 30);
  termios before{};
  ASSERT_EQ(tcgetattr(fileno(pty.stream()), &before), 0);
  setenv("NO_COLOR", "1", 1);
  {
    CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color", ReadSettings());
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
