// The terminal back-end for a real terminal, on ncursesw. It draws the 80x25
// Screen centred in the terminal (a smaller one is asked to grow, and shows
// a notice while it stays smaller, keys held back), the code page 437 bytes
// as their Unicode glyphs, the PC's colours mapped to the terminal's, and
// the hardware cursor; it turns keys and mouse reports (as QUIRE_MOUSE asks)
// into the input events the toolkit takes, redraws on a resize, and gives
// the terminal back exactly as it found it. The entry creates one
// for the run; the benchmarks create one on a pseudo-terminal.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "screen/terminal.h"
#include "system/settings.h"

namespace quire {

// Why the terminal cannot show the reader: standard input or output is not
// a terminal, no terminal type is named (TERM empty or unset), none of the
// type's description, xterm-256color's or xterm's is installed, or the
// type cannot place the cursor (TERM=dumb). Thrown before anything is
// written to the terminal.
struct TerminalRefused : std::runtime_error {
  // CannotOpenFiles: no description could be read because the system lets
  // the process open no more files (errno says why), whatever the type.
  enum class Reason { NotATerminal, NoType, NoDescription, CannotPlaceCursor, CannotOpenFiles };
  TerminalRefused(Reason r, std::string t, int e = 0)
      : std::runtime_error("this terminal cannot be used"), reason(r), type(std::move(t)), error(e) {}
  Reason reason;
  std::string type;  // the terminal type asked for
  int error;         // errno, for CannotOpenFiles
};

class CursesTerminal : public Terminal {
 public:
  // Takes over the process's own terminal (standard input and output).
  // Installs the signal handlers first (see signals.h), so that curses
  // leaves Ctrl-C, SIGTERM and SIGHUP to them. Throws TerminalRefused when
  // the terminal cannot be used. The terminal type is the settings' (TERM);
  // one without a description on the system is taken as xterm-256color,
  // else xterm. The settings choose the mouse mode and whether colour is
  // used.
  explicit CursesTerminal(const Settings& settings);
  // Takes over a terminal reached through the given streams, of the given
  // type (nullptr: the settings'). Signal handlers are left as they are.
  CursesTerminal(std::FILE* out, std::FILE* in, const char* type, const Settings& settings = Settings());
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void Present(const Screen& screen) override;
  std::optional<InputEvent> Next(int timeoutMs) override;
  bool MoreArrived() const override;
  bool MouseAttached() const override;
  uint32_t Ticks() override;
  void Sleep(int ms) override;
  bool ColourDisplay() const override;
  void Bell() override;
  void Suspend() override;
  void Resume() override;
  void Shutdown() override;
  void DiscardTypeAhead() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quire
