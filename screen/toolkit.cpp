// The text-window toolkit: every drawing operation of the reader's screens,
// the window stack and screen slots, the hardware cursor, the key read that
// turns the keyboard buffer and the mouse driver into key codes, and the
// console's plain clear and typed line. Everything is drawn into tk.screen;
// the terminal is asked to show it only when the program is about to wait
// for input.
#include "screen/toolkit.h"

#include <algorithm>

#include "screen/extended_keys.h"
#include "system/signals.h"

namespace quire {
namespace {

// The mouse pointer is put back on this cell at every ReadKey, so that each
// call sees at most one step of movement.
constexpr int kCentreColumn = 40;
constexpr int kCentreRow = 13;
// How long a button result holds the key read, so that one press is not
// read as several.
constexpr int kButtonPauseMs = 200;
// Every write keeps only this many characters of its text.
constexpr size_t kWriteLimit = 80;
// Characters a typed line keeps.
constexpr size_t kTypedLineLimit = 255;

constexpr FrameChars kFrameStyles[] = {
    {32, 32, 32, 32, 32, 32},       {218, 191, 192, 217, 196, 179}, {201, 187, 200, 188, 205, 186},
    {214, 183, 211, 189, 196, 186}, {213, 184, 212, 190, 205, 179},
};

bool OnScreen(const Toolkit& tk, int column, int row) {
  return column >= 1 && column <= Screen::kColumns && row >= 1 && row <= tk.screen.rows;
}

void SetCell(Toolkit& tk, int column, int row, uint8_t ch, uint8_t attr) {
  if (OnScreen(tk, column, row)) tk.screen.at(column, row) = Cell{ch, attr};
}

struct Rect {
  int x1, y1, x2, y2;
  bool empty() const { return x1 > x2 || y1 > y2; }
};

Rect ClipToScreen(const Toolkit& tk, int x1, int y1, int x2, int y2) {
  return Rect{std::max(x1, 1), std::max(y1, 1), std::min(x2, static_cast<int>(Screen::kColumns)),
              std::min(y2, tk.screen.rows)};
}

void Fill(Toolkit& tk, int x1, int y1, int x2, int y2, uint8_t ch, uint8_t attr) {
  const Rect r = ClipToScreen(tk, x1, y1, x2, y2);
  if (r.empty()) return;
  for (int row = r.y1; row <= r.y2; ++row)
    for (int column = r.x1; column <= r.x2; ++column) tk.screen.at(column, row) = Cell{ch, attr};
}

std::vector<Cell> CopyRect(const Toolkit& tk, const Rect& r) {
  std::vector<Cell> cells;
  if (r.empty()) return cells;
  cells.reserve(static_cast<size_t>((r.x2 - r.x1 + 1) * (r.y2 - r.y1 + 1)));
  for (int row = r.y1; row <= r.y2; ++row)
    for (int column = r.x1; column <= r.x2; ++column) cells.push_back(tk.screen.at(column, row));
  return cells;
}

void PasteRect(Toolkit& tk, const Rect& r, const std::vector<Cell>& cells) {
  size_t i = 0;
  for (int row = r.y1; row <= r.y2; ++row)
    for (int column = r.x1; column <= r.x2 && i < cells.size(); ++column)
      tk.screen.at(column, row) = cells[i++];
}

// One poll of the mouse driver (step 2 of the key read): a button result,
// replaced by a movement result of the same poll; 0 when there is neither.
uint8_t PollMouse(Toolkit& tk) {
  MouseDriver& mouse = tk.input.mouse();
  const unsigned buttons = mouse.buttons() & 3u;
  const int column = mouse.column();
  const int row = mouse.row();
  uint8_t result = 0;
  int button = -1;
  if (buttons == 1u) {
    result = key::kLeftButton;
    button = 0;
  } else if (buttons == 2u) {
    result = key::kRightButton;
    button = 1;
  }
  if (button >= 0) {
    tk.terminal->Sleep(kButtonPauseMs);
    mouse.TakePresses(button);
  }
  if (row > kCentreRow) result = key::kMouseDown;
  else if (row < kCentreRow) result = key::kMouseUp;
  else if (column > kCentreColumn) result = key::kMouseRight;
  else if (column < kCentreColumn) result = key::kMouseLeft;
  return result;
}

// Waits for a key stroke in the keyboard buffer, the mouse left alone.
KeyStroke TakeKeyStroke(Toolkit& tk) {
  for (;;) {
    CheckSignals();
    if (const std::optional<KeyStroke> stroke = tk.input.TakeKey()) return *stroke;
    tk.input.Poll(-1);
  }
}

}  // namespace

FrameChars FrameStyleChars(int style) {
  if (style >= 0 && style <= 4) return kFrameStyles[style];
  const auto c = static_cast<uint8_t>(style);
  return FrameChars{c, c, c, c, c, c};
}

void InitToolkit(Toolkit& tk, Terminal& terminal) {
  tk.terminal = &terminal;
  // The key unit: the keyboard buffer and the mouse.
  tk.input = InputQueue(terminal, tk.screen.rows);
  tk.MousePresent = tk.input.MouseAttached();
  // The screen-write unit: the display.
  tk.ColourDisplay = terminal.ColourDisplay();
  // The window unit.
  tk.windows.clear();
  for (ScreenSlot& slot : tk.slots) slot = ScreenSlot{};
  tk.ScreenRows = tk.screen.rows;
  tk.startCursor = tk.screen.cursor;
  const CursorState& c = tk.screen.cursor;
  tk.startAttr = OnScreen(tk, c.column, c.row) ? tk.screen.at(c.column, c.row).attr : uint8_t{7};
  tk.consoleAttr = tk.startAttr & 0x7F;
}

void RestoreScreenMode(Toolkit& tk) {
  // Setting the text mode clears the screen in light grey on black and puts
  // the cursor home; then the cursor shape of the start comes back.
  std::fill(tk.screen.cells.begin(), tk.screen.cells.end(), Cell{32, 7});
  tk.screen.cursor = tk.startCursor;
  tk.screen.cursor.column = 1;
  tk.screen.cursor.row = 1;
}

void HideCursor(Toolkit& tk) { tk.screen.cursor.visible = false; }

void ShowCursor(Toolkit& tk) {
  CursorState& c = tk.screen.cursor;
  c.visible = true;
  c.startLine = tk.ColourDisplay ? 6 : 12;
  c.endLine = tk.ColourDisplay ? 7 : 13;
}

void PlaceCursor(Toolkit& tk, int column, int row) {
  tk.screen.cursor.column = column;
  tk.screen.cursor.row = row;
}

void OpenWindow(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, int frameStyle) {
  // The reader never nests more than three; an eleventh is refused whole,
  // drawn neither, so the stack keeps matching the closes.
  if (static_cast<int>(tk.windows.size()) >= Toolkit::kMaxWindows) return;
  const Rect r = ClipToScreen(tk, x1, y1, x2, y2);
  tk.windows.push_back(SavedWindow{r.x1, r.y1, r.x2, r.y2, CopyRect(tk, r), tk.screen.cursor});
  DrawFilledBox(tk, x1, y1, x2, y2, fg, bg, frameStyle);
}

void CloseWindow(Toolkit& tk) {
  if (tk.windows.empty()) return;
  const SavedWindow w = std::move(tk.windows.back());
  tk.windows.pop_back();
  PasteRect(tk, Rect{w.x1, w.y1, w.x2, w.y2}, w.cells);
  tk.screen.cursor = w.cursor;
}

void SaveScreenSlot(Toolkit& tk, int slot) {
  if (slot < 1 || slot > Toolkit::kSlots) return;
  ScreenSlot& s = tk.slots[static_cast<size_t>(slot)];
  if (s.used && s.rows != tk.screen.rows) s = ScreenSlot{};
  s.used = true;
  s.rows = tk.screen.rows;
  s.cells = tk.screen.cells;
  s.cursor = tk.screen.cursor;
}

void RestoreScreenSlot(Toolkit& tk, int slot) {
  if (slot < 1 || slot > Toolkit::kSlots) return;
  const ScreenSlot& s = tk.slots[static_cast<size_t>(slot)];
  if (!s.used) return;
  const size_t count = std::min(s.cells.size(), tk.screen.cells.size());
  std::copy_n(s.cells.begin(), count, tk.screen.cells.begin());
  tk.screen.cursor = s.cursor;
}

void DisposeScreenSlot(Toolkit& tk, int slot) {
  if (slot < 1 || slot > Toolkit::kSlots) return;
  tk.slots[static_cast<size_t>(slot)] = ScreenSlot{};
}

uint8_t MakeAttribute(int fg, int bg) { return static_cast<uint8_t>((bg * 16 + fg) & 0xFF); }

void WriteAttrAt(Toolkit& tk, int column, int row, uint8_t attribute, std::string_view text) {
  // Characters that would fall past column 80 are dropped.
  const size_t n = std::min(text.size(), kWriteLimit);
  for (size_t i = 0; i < n; ++i)
    SetCell(tk, column + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attribute);
}

void WriteAt(Toolkit& tk, int column, int row, int fg, int bg, std::string_view text) {
  WriteAttrAt(tk, column, row, MakeAttribute(fg, bg), text);
}

void WriteCentred(Toolkit& tk, int x1, int x2, int row, int fg, int bg, std::string_view text) {
  const int width = x2 - x1 + 1;
  const int n = static_cast<int>(text.size());
  const int column = n < width ? x1 + (width - n) / 2 : x1;
  WriteAt(tk, column, row, fg, bg, text);
}

void FillArea(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, uint8_t character) {
  Fill(tk, x1, y1, x2, y2, character, MakeAttribute(fg, bg));
}

void ClearArea(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg) {
  Fill(tk, x1, y1, std::min(x2, 80), y2, 32, MakeAttribute(fg, bg));
}

void DrawBox(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, int frameStyle) {
  const FrameChars f = FrameStyleChars(frameStyle);
  const uint8_t attr = MakeAttribute(fg, bg);
  for (int column = x1 + 1; column < x2; ++column) {
    SetCell(tk, column, y1, f.horizontal, attr);
    SetCell(tk, column, y2, f.horizontal, attr);
  }
  for (int row = y1 + 1; row < y2; ++row) {
    SetCell(tk, x1, row, f.vertical, attr);
    SetCell(tk, x2, row, f.vertical, attr);
  }
  SetCell(tk, x1, y1, f.topLeft, attr);
  SetCell(tk, x2, y1, f.topRight, attr);
  SetCell(tk, x1, y2, f.bottomLeft, attr);
  SetCell(tk, x2, y2, f.bottomRight, attr);
}

void DrawFilledBox(Toolkit& tk, int x1, int y1, int x2, int y2, int fg, int bg, int frameStyle) {
  DrawBox(tk, x1, y1, x2, y2, fg, bg, frameStyle);
  ClearArea(tk, x1 + 1, y1 + 1, x2 - 1, y2 - 1, fg, bg);
}

void DrawVerticalLine(Toolkit& tk, int column, int rowA, int rowB, int fg, int bg, int frameStyle) {
  uint8_t ch;
  switch (frameStyle) {
    case 0: ch = 32; break;
    case 1:
    case 4:
    case 6:
    case 8: ch = 179; break;
    case 2:
    case 3:
    case 7:
    case 9: ch = 186; break;
    default: ch = static_cast<uint8_t>(frameStyle); break;
  }
  const uint8_t attr = MakeAttribute(fg, bg);
  for (int row = std::min(rowA, rowB); row <= std::max(rowA, rowB); ++row) SetCell(tk, column, row, ch, attr);
}

void ShowScreenNow(Toolkit& tk) {
  if (tk.terminal != nullptr) tk.terminal->Present(tk.screen);
}

TerminalHandOver::TerminalHandOver(Toolkit& tk) : terminal_(tk.terminal) {
  if (terminal_ != nullptr) terminal_->Suspend();
}

TerminalHandOver::~TerminalHandOver() {
  if (terminal_ != nullptr) terminal_->Resume();
}

uint8_t ReadKey(Toolkit& tk) {
  if (tk.MousePresent) tk.input.mouse().SetPosition(kCentreColumn, kCentreRow);
  tk.terminal->Present(tk.screen);
  tk.input.Poll(0);
  for (;;) {
    CheckSignals();
    if (tk.MousePresent) {
      const uint8_t code = PollMouse(tk);
      if (code != 0) return code;  // a waiting key stays for the next call
    }
    if (tk.input.KeyWaiting()) break;
    tk.input.Poll(-1);
  }
  for (;;) {
    const KeyStroke stroke = TakeKeyStroke(tk);
    if (stroke.ch != 0) return stroke.ch;
    if (const std::optional<uint8_t> code = ExtendedKeyCode(stroke.scan)) return *code;
    // Any other extended key is dropped and the next key read.
  }
}

void ClearScreen(Toolkit& tk) {
  std::fill(tk.screen.cells.begin(), tk.screen.cells.end(), Cell{32, tk.consoleAttr});
  PlaceCursor(tk, 1, 1);
}

namespace {

// The typed line's echo in its field of columns first..last: the line
// whole while it fits before the last column, else its end, so that the
// last characters typed and the cursor after them stay in the field.
void EchoTypedLine(Toolkit& tk, const std::string& line, int first, int last) {
  CursorState& cursor = tk.screen.cursor;
  const auto width = static_cast<size_t>(last - first + 1);
  const size_t from = line.size() < width ? 0 : line.size() - (width - 1);
  for (size_t i = 0; i < width; ++i) {
    const size_t at = from + i;
    const uint8_t ch = at < line.size() ? static_cast<uint8_t>(line[at]) : uint8_t{32};
    SetCell(tk, first + static_cast<int>(i), cursor.row, ch, tk.consoleAttr);
  }
  cursor.column = first + static_cast<int>(line.size() - from);
}

}  // namespace

std::string ReadTypedLine(Toolkit& tk) {
  std::string line;
  CursorState& cursor = tk.screen.cursor;
  // The echo stays on the cursor's row and, when the prompt sits in an open
  // window, inside the window's rectangle: closing the window then gives
  // back every cell the typing touched. A line longer than that scrolls.
  int lastColumn = Screen::kColumns;
  if (!tk.windows.empty()) {
    const SavedWindow& w = tk.windows.back();
    if (cursor.row >= w.y1 && cursor.row <= w.y2 && cursor.column >= w.x1 && cursor.column <= w.x2) {
      lastColumn = std::min(w.x2, Screen::kColumns);
    }
  }
  const int firstColumn = std::min(cursor.column, lastColumn);
  for (;;) {
    tk.terminal->Present(tk.screen);
    const KeyStroke stroke = TakeKeyStroke(tk);
    // A character of the text: printable, or one of the code page's
    // pictures typed as a character (never the control key of its code).
    const bool character = stroke.ch >= 32 || IsTypedPicture(stroke);
    if (!character) {
      if (stroke.ch == key::kEnter) break;
      // Esc gives the typing up: the prompt's caller then sees an empty line.
      if (stroke.ch == key::kEsc) {
        line.clear();
        break;
      }
      if (stroke.ch == key::kBackspace && !line.empty()) {
        line.pop_back();
        EchoTypedLine(tk, line, firstColumn, lastColumn);
      }
      // A character the code page lacks is refused with the bell. Extended
      // keys and the other control characters do not edit the line.
      if (IsUnknownCharacter(stroke)) tk.terminal->Bell();
      continue;
    }
    // One past what the line keeps is refused with the bell too.
    if (line.size() >= kTypedLineLimit) {
      tk.terminal->Bell();
      continue;
    }
    line.push_back(static_cast<char>(stroke.ch));
    EchoTypedLine(tk, line, firstColumn, lastColumn);
  }
  // Enter ends the line: the cursor goes to the start of the next row. On
  // the bottom row it stays there: scrolling would shift the page the
  // prompt was typed over.
  cursor.column = 1;
  if (cursor.row < tk.screen.rows) ++cursor.row;
  return line;
}

}  // namespace quire
