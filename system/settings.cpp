// The reader's settings from the environment; see settings.h.
#include "system/settings.h"

#include <cerrno>
#include <cstdlib>

#include "system/process.h"
#include "system/text.h"

namespace quire {

namespace {

constexpr long kMostExpandedMemoryPages = 1L << 20;
// The QUIRE_TEXT value, in any case, that keeps the book's own form for
// every target.
constexpr char kStoredText[] = "CP437";

// A page count of 0 to 1048576 written in decimal and nothing else;
// `otherwise` for any other value.
int PageCount(const std::string& value, int otherwise) {
  if (value.empty()) return otherwise;
  char* end = nullptr;
  errno = 0;
  const long pages = std::strtol(value.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || pages < 0 || pages > kMostExpandedMemoryPages) return otherwise;
  return static_cast<int>(pages);
}

MouseSetting MouseOf(const std::string& value) {
  if (value.empty()) return MouseSetting::Unset;
  if (value == "buttons") return MouseSetting::Buttons;
  if (value == "off") return MouseSetting::Off;
  return MouseSetting::All;
}

}  // namespace

Settings ReadSettings() {
  Settings s;
  s.printer = EnvironmentValue("QUIRE_PRINTER");
  s.textAsStored = UpperCase(EnvironmentValue("QUIRE_TEXT")) == kStoredText;
  s.swapDirectory = EnvironmentValue("QUIRE_SWAP_DIR");
  s.runtimeDirectory = EnvironmentValue("XDG_RUNTIME_DIR");
  s.temporaryDirectory = EnvironmentValue("TMPDIR");
  s.stateHome = EnvironmentValue("XDG_STATE_HOME");
  s.home = EnvironmentValue("HOME");
  s.expandedMemory = EnvironmentValue("QUIRE_NO_EMS").empty();
  s.expandedMemoryPages = PageCount(EnvironmentValue("QUIRE_EMS_PAGES"), s.expandedMemoryPages);
  s.runCommands = EnvironmentValue("QUIRE_RUN_COMMANDS") == "1";
  s.mouse = MouseOf(EnvironmentValue("QUIRE_MOUSE"));
  s.noColour = !EnvironmentValue("NO_COLOR").empty();
  s.terminalType = EnvironmentValue("TERM");
  s.commandPath = EnvironmentValue("PATH");
  s.insideTmux = !EnvironmentValue("TMUX").empty() || !EnvironmentValue("TMUX_PANE").empty();
  if (std::string comspec = EnvironmentValue("COMSPEC"); !comspec.empty()) s.commandInterpreter = comspec;
  return s;
}

}  // namespace quire
