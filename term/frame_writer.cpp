// Building one frame of the screen in one buffer; see frame_writer.h. The
// diff is cell by cell against the screen the terminal was last given. A
// short run of unchanged cells between two changed ones in the same look is
// written again rather than jumped over, since a cursor move costs more
// bytes than the few glyphs it saves.
#include "term/frame_writer.h"

#include "system/cp437.h"

namespace quire {
namespace {

// PC colour numbers 0..7 (black, blue, green, cyan, red, magenta, brown,
// light grey) as the terminal's colour numbers.
constexpr int kTerminalColourOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// How light each PC colour 0..7 looks, for the monochrome rendering: a cell
// whose background is lighter than its foreground is shown reversed.
constexpr int kLightness[8] = {0, 1, 4, 5, 2, 3, 6, 7};
// Unchanged cells rewritten instead of a cursor move between two changes.
constexpr int kRewriteGap = 4;

}  // namespace

std::array<std::string, 256> Utf8Glyphs() {
  std::array<std::string, 256> glyphs;
  for (int byte = 0; byte < 256; ++byte)
    AppendUtf8(glyphs[static_cast<size_t>(byte)], Cp437ToUnicode(static_cast<uint8_t>(byte)));
  return glyphs;
}

CellLook LookOf(uint8_t attr, int colours) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  CellLook look;
  look.blink = (attr & 0x80) != 0;
  if (colours >= 16) {
    look.foreground = kTerminalColourOf[fg & 7] + (fg >= 8 ? 8 : 0);
    look.background = kTerminalColourOf[bg];
  } else if (colours >= 8) {
    look.foreground = kTerminalColourOf[fg & 7];
    look.background = kTerminalColourOf[bg];
    look.bold = fg >= 8;
  } else {
    look.reverse = kLightness[bg] > kLightness[fg & 7];
    look.bold = fg >= 8;
  }
  return look;
}

void FrameWriter::Invalidate() {
  valid_ = false;
  lookKnown_ = false;
  atRow_ = atColumn_ = -1;
  cursorMode_ = -1;
  cursorShape_ = -1;
}

void FrameWriter::MoveTo(std::string& out, int row, int column) {
  if (row == atRow_ && column == atColumn_) return;
  out += codes_.moveTo(row, column);
  atRow_ = row;
  atColumn_ = column;
}

void FrameWriter::SetLook(std::string& out, const CellLook& look) {
  if (lookKnown_ && look == look_) return;
  out += codes_.reset;
  if (look.bold) out += codes_.bold;
  if (look.blink) out += codes_.blink;
  if (look.reverse) out += codes_.reverse;
  if (look.foreground >= 0 && codes_.foreground) out += codes_.foreground(look.foreground);
  if (look.background >= 0 && codes_.background) out += codes_.background(look.background);
  look_ = look;
  lookKnown_ = true;
}

void FrameWriter::PutCell(std::string& out, const Cell& cell) {
  SetLook(out, LookOf(cell.attr, codes_.colours));
  out += codes_.glyphs[cell.ch];
  ++atColumn_;
}

void FrameWriter::PlaceCursor(std::string& out, const CursorState& c) {
  const bool visible =
      c.visible && c.column >= 1 && c.column <= Screen::kColumns && c.row >= 1 && c.row <= shown_.rows;
  // An underline of one or two scan lines is the normal cursor; anything
  // taller is shown as a block.
  const bool block = c.endLine < c.startLine || c.endLine - c.startLine >= 3;
  const int mode = !visible ? 0 : block ? 2 : 1;
  if (mode != cursorMode_) {
    if (mode == 0) out += codes_.hideCursor;
    if (mode >= 1) out += codes_.showCursor;
    if (mode == 2) out += codes_.strongCursor;
    cursorMode_ = mode;
  }
  if (!visible) return;
  const int shape = block ? 2 : 4;
  if (shape != cursorShape_ && codes_.cursorShape) {
    out += codes_.cursorShape(shape);
    cursorShape_ = shape;
  }
  MoveTo(out, originRow_ + c.row - 1, originColumn_ + c.column - 1);
}

std::string FrameWriter::Frame(const Screen& next, int originColumn, int originRow) {
  std::string out;
  if (originColumn != originColumn_ || originRow != originRow_ || next.rows != shown_.rows) valid_ = false;
  originColumn_ = originColumn;
  originRow_ = originRow;
  if (!valid_) {
    // Cleared in the terminal's own colours: around a screen centred in a
    // larger window, the margin keeps them.
    out += codes_.reset + codes_.clear;
    lookKnown_ = false;
    atRow_ = atColumn_ = -1;
  }
  const bool cornerIsLast = !codes_.lastCellSafe && originColumn + Screen::kColumns == terminalColumns_ &&
                            originRow + next.rows == terminalRows_;
  Screen drawn = next;
  for (int row = 1; row <= next.rows; ++row) {
    const int termRow = originRow + row - 1;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      const Cell& cell = next.at(column, row);
      if (valid_ && shown_.at(column, row) == cell) continue;
      if (cornerIsLast && row == next.rows && column == Screen::kColumns) {
        // Left as it is: writing it would scroll the terminal.
        drawn.at(column, row) = valid_ ? shown_.at(column, row) : Cell{};
        continue;
      }
      const int termColumn = originColumn + column - 1;
      // A few unchanged cells just before this one, in the look being
      // written, are cheaper to write again than to jump over.
      if (atRow_ == termRow && atColumn_ < termColumn && termColumn - atColumn_ <= kRewriteGap) {
        const int from = atColumn_ - originColumn + 1;
        bool sameLook = lookKnown_;
        for (int c = from; c < column && sameLook; ++c)
          sameLook = LookOf(next.at(c, row).attr, codes_.colours) == look_;
        if (sameLook)
          for (int c = from; c < column; ++c) PutCell(out, next.at(c, row));
      }
      MoveTo(out, termRow, termColumn);
      PutCell(out, cell);
      // After the last column the terminal may hold the cursor at the edge
      // until the next character: its place is not known.
      if (column == Screen::kColumns) atRow_ = atColumn_ = -1;
    }
  }
  shown_ = drawn;
  valid_ = true;
  PlaceCursor(out, next.cursor);
  return out;
}

}  // namespace quire
