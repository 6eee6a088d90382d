// The console routines: the console colours, the timed wait, the message bar
// and the key wait.
#include "screen/console.h"

#include <gtest/gtest.h>

#include <string>

#include "term/headless_terminal.h"

namespace quire {
namespace {

struct Fixture {
  HeadlessTerminal term;
  Toolkit tk;
  explicit Fixture(bool mouse = true) : term(true, mouse) { InitToolkit(tk, term); }
};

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
    const uint32_t t0 = f.term.Ticks();
    TimedWait(f.tk, c.ms);
    EXPECT_EQ(f.term.Ticks() - t0, c.ticks) << c.what;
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

TEST(Console, WaitKeyIgnoresMovementsAndTimedWaitAButtonWithoutAMouse) {
  Fixture f;
  f.term.MouseMove(0, 1);
  f.term.MouseMove(1, 0);
  f.term.Key('x');
  f.term.Key('y');
  WaitKey(f.tk);
  EXPECT_EQ(ReadKey(f.tk), 'y');

  // Without a mouse a held button is not seen: the wait runs its time.
  Fixture g(false);
  for (int i = 0; i < 3; ++i) g.term.Click(0);
  g.term.MouseButtons(1);
  const uint32_t t0 = g.term.Ticks();
  TimedWait(g.tk, 1000);
  EXPECT_EQ(g.term.Ticks() - t0, 19u);
}

}  // namespace
}  // namespace quire
