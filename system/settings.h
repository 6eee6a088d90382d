// The reader's settings: every environment variable the reader acts on,
// read once by the entry (ReadSettings) into one value that is handed to
// the parts that use it. Nothing else in the reader reads the environment
// for a setting; the web entry fills the value itself. The locale's
// variables (LC_ALL, LC_CTYPE, LANG) are not among them: they belong to the
// C library, which reads them itself.
#pragma once

#include <string>

namespace quire {

// 32 MiB of expanded memory, the most a driver ever offered.
inline constexpr int kDefaultExpandedMemoryPages = 2048;

// What QUIRE_MOUSE asks of the mouse. Unset leaves the choice to the
// terminal (off inside GNU screen, all elsewhere); a value that is none of
// the three counts as All.
enum class MouseSetting { Unset, All, Buttons, Off };

struct Settings {
  // QUIRE_PRINTER: where printing goes; empty for the default device.
  std::string printer;
  // QUIRE_TEXT=cp437: text saved and printed keeps the book's own bytes.
  bool textAsStored = false;
  // QUIRE_SWAP_DIR, else XDG_RUNTIME_DIR, else TMPDIR: the bases of the
  // private swap directory; empty when unset.
  std::string swapDirectory;
  std::string runtimeDirectory;
  std::string temporaryDirectory;
  // XDG_STATE_HOME, else HOME: the bases of the per-user state directory.
  std::string stateHome;
  std::string home;
  // QUIRE_NO_EMS takes expanded memory away; QUIRE_EMS_PAGES limits its
  // pages (0 to 1048576).
  bool expandedMemory = true;
  int expandedMemoryPages = kDefaultExpandedMemoryPages;
  // QUIRE_RUN_COMMANDS=1: the unbound reader runs a book's commands
  // without asking first.
  bool runCommands = false;
  MouseSetting mouse = MouseSetting::Unset;
  // NO_COLOR: the screen is monochrome.
  bool noColour = false;
  // TERM: the terminal type; empty when unset.
  std::string terminalType;
  // TMUX or TMUX_PANE: the reader runs inside tmux, which may name its
  // panes after GNU screen.
  bool insideTmux = false;
  // PATH: the directories a command name is looked up in, for the reader's
  // own file when the system does not say where it was started from.
  std::string commandPath;
  // COMSPEC, else /bin/sh: the command interpreter commands run through.
  std::string commandInterpreter = "/bin/sh";
};

// The settings as the environment gives them. A variable set to the empty
// string counts as unset, and so does a value the setting does not take.
Settings ReadSettings();

}  // namespace quire
