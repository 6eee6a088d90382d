// Bytes the curses terminal writes to a pseudo-terminal for a change of the
// whole screen and for a change of one line: only the cells that changed
// are sent, so a one-line change costs a small part of a full one.
#include <benchmark/benchmark.h>

#include <string>

#include "support/pseudo_terminal.h"
#include "term/curses_terminal.h"

namespace quire {
namespace {

// A full screen of text in one of two patterns, every cell different
// between them (characters and colours).
Screen Pattern(int which) {
  Screen s;
  s.cursor.visible = false;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      const auto ch = static_cast<uint8_t>(which == 0 ? 'a' + (row + column) % 26 : 176 + (row + column) % 3);
      s.at(column, row) = Cell{ch, static_cast<uint8_t>(which == 0 ? 0x1E : 0x4F)};
    }
  return s;
}

void BM_FullScreenChange(benchmark::State& state) {
  PseudoTerminal pty(80, 25);
  CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
  const Screen screens[2] = {Pattern(0), Pattern(1)};
  term.Present(screens[1]);
  pty.ResetCount();
  int which = 0;
  for (auto _ : state) {
    term.Present(screens[which]);
    which ^= 1;
  }
  state.counters["bytes_per_change"] =
      benchmark::Counter(static_cast<double>(pty.count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FullScreenChange)->Iterations(40);

void BM_OneLineChange(benchmark::State& state) {
  PseudoTerminal pty(80, 25);
  CursesTerminal term(pty.stream(), pty.stream(), "xterm-256color");
  Screen screen = Pattern(0);
  term.Present(screen);
  pty.ResetCount();
  int turn = 0;
  for (auto _ : state) {
    // The status line of a pager page: the line number changes.
    const std::string text = "Line " + std::to_string(1000 + turn++) + " of 4711   F1 Help   Esc Leave";
    for (int column = 1; column <= 80; ++column)
      screen.at(column, 25) = Cell{static_cast<uint8_t>(column <= static_cast<int>(text.size()) ? text[column - 1] : ' '), 0x70};
    term.Present(screen);
  }
  state.counters["bytes_per_change"] =
      benchmark::Counter(static_cast<double>(pty.count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OneLineChange)->Iterations(40);

}  // namespace
}  // namespace quire
