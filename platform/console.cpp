// The console helpers: key waits and the red message bar, the console
// colours, the timed wait over the tick clock, the mouse driver's state and
// counts (read from the toolkit's input queue), the keyboard flush, the
// file-existence probe, the parts of a path, and the string routines for
// widths, case, search and number text. Every screen of the reader calls
// them.
#include "platform/console.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

#include "platform/file_names.h"
#include "platform/signals.h"

namespace quire {
namespace {

// How long one round of a polling wait may block for input, so that a wait
// does not spin while nothing happens.
constexpr int kPollMs = 10;
constexpr double kTicksPerSecond = 18.2;
// The three parts of a path keep at most these many characters.
constexpr size_t kDirectoryLimit = 67;
constexpr size_t kNameLimit = 8;
constexpr size_t kExtensionLimit = 4;
// A length-prefixed string holds at most 255 characters.
constexpr int kStringLimit = 255;

bool AnyButton(const MouseState& m) { return m.left || m.right || m.middle; }

// A wild-card match as find-first does it: "*" any run, "?" any one
// character, everything else literally (escaped for fnmatch, so that
// brackets and backslashes are plain characters).
bool WildMatch(std::string_view pattern, const char* name) {
  std::string escaped;
  for (const char c : pattern) {
    if (c != '*' && c != '?') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return ::fnmatch(escaped.c_str(), name, 0) == 0;
}

int ClampWidth(int width) { return std::clamp(width, 0, kStringLimit); }

}  // namespace

void WaitKey(Toolkit& tk) {
  uint8_t code;
  do {
    code = ReadKey(tk);
  } while (code >= key::kMouseUp && code <= key::kMouseRight);
}

void MessageBar(Toolkit& tk, std::string_view text) {
  HideCursor(tk);
  OpenWindow(tk, 1, 18, 80, 20, 14, 4, 2);
  WriteCentred(tk, 1, 80, 19, 14, 4, text);
  WaitKey(tk);
  CloseWindow(tk);
  HideCursor(tk);
}

void SetColours(Toolkit& tk, int fg, int bg) {
  // The foreground keeps its blink bit (a colour of 128 and above blinks);
  // the background has eight colours.
  tk.consoleAttr = static_cast<uint8_t>((fg & 0x8F) | ((bg & 7) << 4));
}

void RestoreStartColours(Toolkit& tk) { tk.consoleAttr = tk.startAttr & 0x7F; }

void TimedWait(Toolkit& tk, int32_t milliseconds) {
  tk.terminal->Present(tk.screen);
  const uint32_t t0 = ReadTicks(tk);
  bool buttonDown = false;
  for (;;) {
    CheckSignals();
    buttonDown = AnyButton(MouseStatus(tk));
    if (buttonDown || tk.input.KeyWaiting()) break;
    if (milliseconds > 0) {
      // A tick count that starts again from 0 gives a negative time, which
      // never ends the wait: only a key or a button does then.
      const auto elapsedTicks = static_cast<int32_t>(ReadTicks(tk) - t0);
      const double elapsedMs = elapsedTicks / kTicksPerSecond * 1000.0;
      if (elapsedMs > milliseconds) break;
    }
    tk.input.Poll(kPollMs);
  }
  if (buttonDown) WaitMouseRelease(tk);
  FlushKeyboard(tk);
}

MouseState MouseStatus(Toolkit& tk) {
  MouseState state;
  if (!tk.MousePresent) return state;
  const MouseDriver& mouse = tk.input.mouse();
  state.left = (mouse.buttons() & 1u) != 0;
  state.right = (mouse.buttons() & 2u) != 0;
  state.middle = (mouse.buttons() & 4u) != 0;
  state.column = mouse.column();
  state.row = mouse.row();
  return state;
}

uint8_t MouseReleaseCount(Toolkit& tk, int button) {
  if (!tk.MousePresent || button < 0 || button > 1) return 0;
  return static_cast<uint8_t>(tk.input.mouse().TakeReleases(button) & 0xFF);
}

void WaitMouseRelease(Toolkit& tk) {
  while (AnyButton(MouseStatus(tk))) {
    CheckSignals();
    tk.input.Poll(kPollMs);
  }
  MouseReleaseCount(tk, 0);
  MouseReleaseCount(tk, 1);
}

void FlushKeyboard(Toolkit& tk) { tk.input.DiscardTypeAhead(); }

uint32_t ReadTicks(Toolkit& tk) { return tk.terminal->Ticks(); }

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of("*?") == std::string::npos) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
  }
  // A name with wild cards: look for a matching entry in its directory.
  const std::string directory = DirName(name);
  const std::string pattern = BaseName(name);
  if (directory.find_first_of("*?") != std::string::npos) return false;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == "..") continue;
    if (WildMatch(pattern, entry->d_name)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

std::string PathPart(std::string_view path, int part) {
  const size_t cut = path.find_last_of("/\\:");
  const std::string_view directory =
      cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut + 1);
  const std::string_view rest = cut == std::string_view::npos ? path : path.substr(cut + 1);
  const size_t dot = rest.find('.');
  const std::string_view name = rest.substr(0, dot);
  const std::string_view extension = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot);
  switch (part) {
    case 1: return std::string(directory.substr(0, kDirectoryLimit));
    case 2: return std::string(name.substr(0, kNameLimit));
    case 3: return std::string(extension.substr(0, kExtensionLimit));
    default: return std::string();
  }
}

std::string FileNamePart(std::string_view path) { return PathPart(path, 2); }

int FirstCapital(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return static_cast<int>(i) + 1;
  return 0;
}

char HotLetter(std::string_view text) {
  const int position = FirstCapital(text);
  return position == 0 ? '\0' : text[static_cast<size_t>(position - 1)];
}

std::string JustifyLeft(std::string_view text, int width, char fill) {
  const auto w = static_cast<size_t>(ClampWidth(width));
  if (text.size() > w) return std::string(text.substr(0, w));
  return std::string(text) + std::string(w - text.size(), fill);
}

std::string JustifyCentre(std::string_view text, int width, char fill) {
  const auto w = static_cast<size_t>(ClampWidth(width));
  const size_t n = text.size();
  if (n > w) return std::string(text.substr((n - w) / 2, w));
  const size_t left = (w - n) / 2;
  return std::string(left, fill) + std::string(text) + std::string(w - n - left, fill);
}

std::string JustifyRight(std::string_view text, int width, char fill) {
  const auto w = static_cast<size_t>(ClampWidth(width));
  if (text.size() > w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), fill) + std::string(text);
}

int LastPos(char character, std::string_view text) {
  const size_t at = text.rfind(character);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string IntToStr(int32_t number) { return std::to_string(number); }

}  // namespace quire
