// The text-window toolkit every screen of the reader is drawn with: framed
// windows that save what they cover, twelve whole-screen slots, positioned
// and centred writes, boxes and fills, the hardware cursor, the key read that
// turns the keyboard buffer and the mouse driver into key codes, and the
// console's plain output (clears in the console colours, the typed line of
// the prompts). All operations change the Screen; the terminal back-end shows
// it when the program waits for input. The toolkit owns the input state: its
// input queue takes the terminal's events into the keyboard buffer and the
// mouse driver.
// The layers above reach the back-end only through here: ShowScreenNow for a
// notice that must show at once, TerminalHandOver to give a child program the
// terminal.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/input_queue.h"
#include "screen/screen.h"
#include "screen/terminal.h"

namespace quire {

// Key codes of ReadKey that the reader names.
namespace key {
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEsc = 27;
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kMouseUp = 128;
inline constexpr uint8_t kMouseDown = 129;
inline constexpr uint8_t kMouseLeft = 130;
inline constexpr uint8_t kMouseRight = 131;
inline constexpr uint8_t kRightButton = 132;
inline constexpr uint8_t kLeftButton = 133;
inline constexpr uint8_t kAltP = 153;
inline constexpr uint8_t kAltD = 160;
inline constexpr uint8_t kF1 = 187;
inline constexpr uint8_t kHome = 199;
inline constexpr uint8_t kUp = 200;
inline constexpr uint8_t kPgUp = 201;
inline constexpr uint8_t kLeft = 203;
inline constexpr uint8_t kRight = 205;
inline constexpr uint8_t kEnd = 207;
inline constexpr uint8_t kDown = 208;
inline constexpr uint8_t kPgDn = 209;
}  // namespace key

// Up to four key codes that share one action: a row of a key table (the
// pager's, the pick list's).
class KeyCodes {
 public:
  constexpr KeyCodes(std::initializer_list<uint8_t> codes) {
    for (uint8_t code : codes) codes_[count_++] = code;
  }
  constexpr bool Has(uint8_t code) const {
    const auto end = codes_.begin() + count_;
    return std::find(codes_.begin(), end, code) != end;
  }

 private:
  std::array<uint8_t, 4> codes_{};
  size_t count_ = 0;
};

struct SavedWindow {
  int x1, y1, x2, y2;
  std::vector<Cell> cells;
  CursorState cursor;
};

struct ScreenSlot {
  bool used = false;
  int rows = 0;
  std::vector<Cell> cells;
  CursorState cursor;
};

struct Toolkit {
  static constexpr int kMaxWindows = 10;
  static constexpr int kSlots = 12;

  Terminal* terminal = nullptr;
  InputQueue input;  // the keyboard buffer and the mouse driver
  Screen screen;
  int ScreenRows = 25;
  bool ColourDisplay = true;
  bool MousePresent = false;
  CursorState startCursor;  // cursor shape found at start
  std::vector<SavedWindow> windows;
  std::array<ScreenSlot, kSlots + 1> slots;  // 1..12
  uint8_t consoleAttr = 7;                   // colours of the console's plain output
  uint8_t startAttr = 7;                     // attribute under the cursor at start
};

// Frame characters of a style: top-left, top-right, bottom-left,
// bottom-right, horizontal, vertical.
struct FrameChars {
  uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};
FrameChars FrameStyleChars(int style);

void InitToolkit(Toolkit& tk, Terminal& terminal);
void RestoreScreenMode(Toolkit& tk);
void HideCursor(Toolkit& tk);
void ShowCursor(Toolkit& tk);
void PlaceCursor(Toolkit& tk, int column, int row);
void OpenWindow(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, int frameStyle);
void CloseWindow(Toolkit& tk);
void SaveScreenSlot(Toolkit& tk, int slot);
void RestoreScreenSlot(Toolkit& tk, int slot);
void DisposeScreenSlot(Toolkit& tk, int slot);
void WriteAt(Toolkit& tk, int column, int row, int fg, int bg, std::string_view text);
void WriteCentred(Toolkit& tk, int x1, int x2, int row, int fg, int bg, std::string_view text);
void WriteAttrAt(Toolkit& tk, int column, int row, uint8_t attribute, std::string_view text);
uint8_t MakeAttribute(int fg, int bg);
void FillArea(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, uint8_t character);
void ClearArea(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg);
void DrawBox(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, int frameStyle);
void DrawFilledBox(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, int frameStyle);
void DrawVerticalLine(Toolkit& tk, int column, int rowA, int rowB, int fg, int bg, int frameStyle);
uint8_t ReadKey(Toolkit& tk);

// Shows the Screen on the terminal at once, for a notice that must be seen
// before the next wait for a key would show it. Nothing without a terminal.
void ShowScreenNow(Toolkit& tk);

// Hands the terminal to a child program for the length of a scope and takes
// it back at the end. Nothing without a terminal.
class TerminalHandOver {
 public:
  explicit TerminalHandOver(Toolkit& tk);
  ~TerminalHandOver();
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;

 private:
  Terminal* terminal_;
};

// The console's plain output and input.
// Clears the whole screen to blanks in the console colours; cursor to 1,1.
void ClearScreen(Toolkit& tk);
// Reads a typed line at the cursor: echo in the console colours, Backspace,
// Enter ends it; at most 255 characters are kept. Esc ends it as an empty
// line, whatever was typed.
std::string ReadTypedLine(Toolkit& tk);

}  // namespace quire
