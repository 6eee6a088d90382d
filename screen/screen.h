// The text screen the reader draws on: 80 columns by ScreenRows rows of cells,
// each a code page 437 character and an attribute byte (background * 16 +
// foreground), with the hardware cursor's place, shape and visibility.
// Toolkit operations change it; a terminal back-end shows it.
#pragma once

#include <cstdint>
#include <vector>

namespace quire {

struct Cell {
  uint8_t ch = 32;
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

struct CursorState {
  int column = 1;
  int row = 1;
  uint8_t startLine = 6;  // cursor shape: first and last scan line
  uint8_t endLine = 7;
  bool visible = true;
  bool operator==(const CursorState&) const = default;
};

struct Screen {
  static constexpr int kColumns = 80;
  int rows = 25;
  std::vector<Cell> cells = std::vector<Cell>(static_cast<size_t>(kColumns * 25));
  CursorState cursor;

  // 1-based column and row; callers keep them on the screen.
  Cell& at(int column, int row) { return cells[static_cast<size_t>((row - 1) * kColumns + (column - 1))]; }
  const Cell& at(int column, int row) const {
    return cells[static_cast<size_t>((row - 1) * kColumns + (column - 1))];
  }
  bool operator==(const Screen&) const = default;
};

}  // namespace quire
