// One frame, one string: compares the screen with the one the terminal shows
// and builds, in one buffer, the bytes that take the terminal from the one to
// the other (cursor moves, colours and code page 437 glyphs in the
// terminal's character set, then the hardware cursor), for the terminal back-end to write at once. The
// sequences come from the terminal's description through TerminalCodes, so
// this unit knows no terminal library and tests can read its output.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "screen/screen.h"

namespace quire {

// Every code page 437 byte as its Unicode glyph in UTF-8.
std::array<std::string, 256> Utf8Glyphs();

// The sequences of one terminal, read once at start. A missing capability
// is an empty string (or a function that returns one).
struct TerminalCodes {
  std::function<std::string(int row, int column)> moveTo;  // 0-based cell of the terminal
  std::function<std::string(int colour)> foreground;       // terminal colour number
  std::function<std::string(int colour)> background;
  std::function<std::string(int shape)> cursorShape;  // 2 block, 4 underline
  std::string clear;                                  // clear the whole screen
  std::string reset;                                  // every attribute off
  std::string bold, blink, reverse;
  std::string hideCursor, showCursor, strongCursor;
  int colours = 8;           // 0: monochrome; 8: bright foregrounds shown bold; 16 or more
  bool lastCellSafe = true;  // writing the bottom-right cell does not scroll
  // Each code page 437 byte as written, one column each.
  std::array<std::string, 256> glyphs = Utf8Glyphs();
};

// How a cell's attribute byte looks on the terminal.
struct CellLook {
  int foreground = -1;  // terminal colour number, -1 for none (monochrome)
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellLook&) const = default;
};

// The look of an attribute byte (background * 16 + foreground, bit 7 blink)
// with the given number of terminal colours.
CellLook LookOf(uint8_t attr, int colours);

class FrameWriter {
 public:
  explicit FrameWriter(TerminalCodes codes) : codes_(std::move(codes)) {}

  // Forgets what the terminal shows (a resize, a child program that had the
  // terminal): the next frame clears it and draws every cell.
  void Invalidate();

  // The terminal's size in cells: the bottom-right cell of the terminal is
  // left alone where writing it would scroll.
  void SetTerminalSize(int columns, int rows) {
    terminalColumns_ = columns;
    terminalRows_ = rows;
  }

  // The bytes that make the terminal show `next` with its top-left cell at
  // the terminal's 0-based (originColumn, originRow); empty when nothing
  // changed.
  std::string Frame(const Screen& next, int originColumn, int originRow);

 private:
  void MoveTo(std::string& out, int row, int column);
  void SetLook(std::string& out, const CellLook& look);
  void PutCell(std::string& out, const Cell& cell);
  void PlaceCursor(std::string& out, const CursorState& cursor);

  TerminalCodes codes_;
  Screen shown_;
  bool valid_ = false;
  int originColumn_ = 0, originRow_ = 0;
  int terminalColumns_ = 0, terminalRows_ = 0;
  // The terminal's state while a frame is built: where its cursor is (-1:
  // not known), the look it writes with, the cursor's mode and shape.
  int atRow_ = -1, atColumn_ = -1;
  CellLook look_;
  bool lookKnown_ = false;
  int cursorMode_ = -1;  // 0 hidden, 1 normal, 2 block
  int cursorShape_ = -1;
};

}  // namespace quire
