// The console helpers: string routines, path parts, the file probe, the
// console colours, the timed wait and the message bar.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "screen/console.h"
#include "support/scratch_dir.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

struct Fixture {
  HeadlessTerminal term;
  Toolkit tk;
  explicit Fixture(bool mouse = true) : term(true, mouse) { InitToolkit(tk, term); }
};

TEST(Console, JustifyRoutines) {
  struct Case {
    const char* text;
    int width;
    std::string left, centre, right;
  } cases[] = {
      {"abc", 8, "abc.....", "..abc...", ".....abc"},
      {"abcdefgh", 5, "abcde", "bcdef", "abcde"},
      {"abcdefgh", 8, "abcdefgh", "abcdefgh", "abcdefgh"},
      {"abcdefg", 4, "abcd", "bcde", "abcd"},
      {"ab", 5, "ab...", ".ab..", "...ab"},
      {"", 3, "...", "...", "..."},
      {"abc", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JustifyLeft(c.text, c.width, '.'), c.left) << c.text << " " << c.width;
    EXPECT_EQ(JustifyCentre(c.text, c.width, '.'), c.centre) << c.text << " " << c.width;
    EXPECT_EQ(JustifyRight(c.text, c.width, '.'), c.right) << c.text << " " << c.width;
  }
}

TEST(Console, PathParts) {
  struct Case {
    const char* path;
    const char* directory;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/home/ann/books/guide", "/home/ann/books/", "guide", ""},
      {"READER.EXE", "", "READER", ".EXE"},
      {"C:\\BOOKS\\READER.EXE", "C:\\BOOKS\\", "READER", ".EXE"},
      {"A:READER", "A:", "READER", ""},
      {"notes.tar.gz", "", "notes", ".tar"},
      {"/opt/a.b/longbookname.text", "/opt/a.b/", "longbook", ".tex"},
      {"/srv/", "/srv/", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PathPart(c.path, 1), c.directory) << c.path;
    EXPECT_EQ(PathPart(c.path, 2), c.name) << c.path;
    EXPECT_EQ(PathPart(c.path, 3), c.extension) << c.path;
    EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
  }
  const std::string deep = "/" + std::string(100, 'd') + "/book";
  EXPECT_EQ(PathPart(deep, 1), deep.substr(0, 67));
  EXPECT_EQ(PathPart(deep, 2), "book");
}

TEST(Console, CapitalsCaseSearchAndNumbers) {
  struct Capital {
    const char* text;
    int position;
    char letter;
  } capitals[] = {
      {"the Pick list", 5, 'P'}, {"Quit", 1, 'Q'}, {"lower case only", 0, '\0'},
      {"\x8E\x90 accented", 0, '\0'}, {"", 0, '\0'}, {"12 Z", 4, 'Z'},
  };
  for (const Capital& c : capitals) {
    EXPECT_EQ(FirstCapital(c.text), c.position) << c.text;
    EXPECT_EQ(HotLetter(c.text), c.letter) << c.text;
  }
  EXPECT_EQ(UpperCase("Mixed case, \x81" "ber 42!"), "MIXED CASE, \x81" "BER 42!");
  EXPECT_EQ(LastPos('|', "a|b|c"), 4);
  EXPECT_EQ(LastPos('x', "abc"), 0);
  EXPECT_EQ(LastPos('a', "abc"), 1);
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToStr(INT32_MAX), "2147483647");
}

TEST(Console, FileExistsFindsFilesDirectoriesAndWildCards) {
  const test::ScratchDir scratch;
  const std::string dir = scratch.path();
  std::ofstream(dir + "/READER.BMK") << "x";
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {dir + "/READER.BMK", true}, {dir + "/sub", true},       {dir + "/missing", false},
      {dir + "/*.BMK", true},      {dir + "/READER.???", true}, {dir + "/*.TXT", false},
      {dir + "/s?b", true},        {"", false},                 {dir + "/sub/*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST(Console, ConsoleColours) {
  Fixture f;
  f.tk.screen.at(1, 1).attr = 0x9E;  // blinking yellow on blue under the cursor
  InitToolkit(f.tk, f.term);
  SetColours(f.tk, 7, 0);
  EXPECT_EQ(f.tk.consoleAttr, 0x07);
  SetColours(f.tk, 15, 4);
  EXPECT_EQ(f.tk.consoleAttr, 0x4F);
  RestoreStartColours(f.tk);
  EXPECT_EQ(f.tk.consoleAttr, 0x1E);
}

TEST(Console, TimedWaitEndsOnTimeKeyOrButton) {
  struct Case {
    const char* what;
    int32_t ms;
    void (*script)(HeadlessTerminal&);
    uint32_t ticks;  // ticks that pass during the wait
  } cases[] = {
      {"one second: the first reading past 1000 ms", 1000, [](HeadlessTerminal&) {}, 19},
      {"a key at once", 1000, [](HeadlessTerminal& t) { t.Key('a'); }, 0},
      {"a key after a pause", 10000, [](HeadlessTerminal& t) { t.Wait(2000); t.Key('a'); }, 36},
      {"no limit for 0", 0, [](HeadlessTerminal& t) { t.Wait(60000); t.Key(13); }, 1092},
      {"no limit when negative", -5, [](HeadlessTerminal& t) { t.Wait(60000); t.Extended(59); }, 1092},
      {"a button, held until released", 1000,
       [](HeadlessTerminal& t) { t.MouseButtons(2); t.Wait(3000); t.MouseButtons(0); }, 54},
  };
  for (const Case& c : cases) {
    Fixture f;
    c.script(f.term);
    const uint32_t t0 = ReadTicks(f.tk);
    TimedWait(f.tk, c.ms);
    EXPECT_EQ(ReadTicks(f.tk) - t0, c.ticks) << c.what;
    EXPECT_FALSE(f.tk.input.KeyWaiting()) << c.what;  // the key that ended it is gone
    EXPECT_EQ(f.tk.input.mouse().TakeReleases(1), 0u) << c.what;
  }
}

TEST(Console, TimedWaitWithoutTimeLimitNeverEndsOnItsOwn) {
  Fixture f;
  EXPECT_THROW(TimedWait(f.tk, 0), ScriptExhausted);
}

TEST(Console, MessageBarClosesOnAButtonNotOnAMovement) {
  Fixture f;
  WriteAt(f.tk, 1, 19, 2, 0, "under the bar");
  PlaceCursor(f.tk, 5, 6);
  ShowCursor(f.tk);
  const Screen before = f.tk.screen;
  f.term.MouseMove(0, 3);
  f.term.MouseMove(-5, 0);
  f.term.Click(0);
  f.term.Key('n');
  MessageBar(f.tk, "File not found");
  EXPECT_EQ(f.term.pending(), 2u);  // the release and the key are still to come
  // The bar as the user saw it.
  EXPECT_EQ(f.term.Row(18), "\xC9" + std::string(78, '\xCD') + "\xBB");
  EXPECT_EQ(f.term.Row(19), "\xBA" + std::string(32, ' ') + "File not found" + std::string(32, ' ') + "\xBA");
  EXPECT_EQ(f.term.AttrAt(40, 19), 0x4E);
  EXPECT_FALSE(f.term.screen().cursor.visible);
  // Afterwards the rows come back; the cursor keeps its place, hidden.
  Screen expected = before;
  expected.cursor.visible = false;
  EXPECT_EQ(f.tk.screen, expected);
}

TEST(Console, WaitKeyIgnoresMovementsAndMouseRoutinesWithoutAMouse) {
  Fixture f;
  f.term.MouseMove(0, 1);
  f.term.MouseMove(1, 0);
  f.term.Key('x');
  f.term.Key('y');
  WaitKey(f.tk);
  EXPECT_EQ(ReadKey(f.tk), 'y');

  Fixture g(false);
  for (int i = 0; i < 3; ++i) g.term.Click(0);
  g.term.MouseButtons(1);
  for (int i = 0; i < 7; ++i) g.tk.input.Poll(0);
  const MouseState m = MouseStatus(g.tk);
  EXPECT_FALSE(m.left);
  EXPECT_EQ(m.column, 1);
  EXPECT_EQ(m.row, 1);
  EXPECT_EQ(MouseReleaseCount(g.tk, 0), 0);

  Fixture h;
  for (int i = 0; i < 259; ++i) h.term.Click(0);
  for (int i = 0; i < 2 * 259; ++i) h.tk.input.Poll(0);
  EXPECT_EQ(MouseReleaseCount(h.tk, 0), 3);
  EXPECT_EQ(MouseReleaseCount(h.tk, 0), 0);
}

}  // namespace
}  // namespace quire
