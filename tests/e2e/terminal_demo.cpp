// A small program of the project for the end-to-end terminal tests: it
// draws a double-framed window with colours through the toolkit on the
// curses terminal and shows the key code of every key until "q". "e" ends
// it with a file error, so that the exit report shows; Ctrl-C and SIGTERM
// end it as they end the reader. It runs the exit chain the way the
// reader's entry does.
#include <cstdio>
#include <exception>
#include <string>

#include "screen/exit_report.h"
#include "screen/toolkit.h"
#include "system/exit_chain.h"
#include "system/io_error.h"
#include "system/settings.h"
#include "system/text.h"
#include "term/curses_terminal.h"

namespace quire {
namespace {

void Draw(Toolkit& tk) {
  FillArea(tk, 1, 1, 80, 25, 7, 1, 176);
  OpenWindow(tk, 15, 5, 65, 18, 14, 1, 2);
  WriteCentred(tk, 15, 65, 6, 15, 4, " Quire terminal check ");
  // The colours 1..7, then their bright forms 8..15, each on black.
  static const char* const kNames[2][8] = {
      {"", "Blue", "Green", "Cyan", "Red", "Magenta", "Brown", "Grey"},
      {"Dark", "Sky", "Lime", "Aqua", "Rose", "Pink", "Yellow", "White"}};
  for (int bright = 0; bright < 2; ++bright) {
    int column = 18;
    for (int colour = bright == 0 ? 1 : 0; colour < 8; ++colour) {
      const std::string name = kNames[bright][colour];
      WriteAt(tk, column, 8 + bright, bright * 8 + colour, 0, name);
      column += static_cast<int>(name.size()) + 1;
    }
  }
  DrawBox(tk, 18, 10, 62, 12, 11, 1, 1);
  WriteAt(tk, 20, 11, 10, 1, "Box \xDA\xC4\xBF \xC9\xCD\xBB \xB0\xB1\xB2\xDB \x01\x02\x03\x7F");
  WriteAt(tk, 18, 14, 14, 1, "q quits, e fails a read, Ctrl-C breaks");
}

void Run(Toolkit& tk) {
  HideCursor(tk);
  Draw(tk);
  for (;;) {
    const uint8_t code = ReadKey(tk);
    WriteAt(tk, 18, 16, 15, 1, JustifyLeft("Key code: " + IntToStr(code), 20, ' '));
    if (code == 'q') return;
    if (code == 'e') throw IoError(100, "the demo's failed read");
  }
}

}  // namespace
}  // namespace quire

int main() {
  using namespace quire;
  try {
    CursesTerminal terminal(ReadSettings());
    Toolkit tk;
    ExitChain exits;
    InitToolkit(tk, terminal);
    InstallExitReport(exits, tk);
    ExitState state;
    try {
      Run(tk);
      ShowCursor(tk);
      RestoreScreenMode(tk);
    } catch (const ProgramHalt& halt) {
      state.exitCode = static_cast<uint16_t>(halt.code);
    } catch (const RunError& error) {
      state.exitCode = static_cast<uint16_t>(error.code);
      state.errorAddressSet = true;
    }
    exits.Run(state);
    terminal.Shutdown();
    return state.processExitCode;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "quire-terminal-demo: %s\n", e.what());
    return 2;
  }
}
