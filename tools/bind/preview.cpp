// A chapter drawn as the reader draws it; see preview.h. The steps are the
// reader's line drawing, on cells instead of a screen.
#include "tools/bind/preview.h"

#include <optional>

#include "book/format.h"
#include "system/cp437.h"
#include "viewer/line_text.h"

namespace quire::bind {
namespace {

constexpr size_t kColumns = 80;

// The PC colours 0..15 as the terminal's 16 colours: the PC order is blue,
// green, cyan, red where the terminal's is red, green, yellow, blue.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colours 8..15 take the bright codes from 90 up, and only the low three bits of bg count: fg 14
// on bg 1 gives 90 + 3 and 40 + 4, so "93;44".
std::string Sgr(uint8_t fg, uint8_t bg) {
  const int f = fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8];
  const int b = 40 + kAnsi[bg & 7];
  return "\x1B[" + std::to_string(f) + ";" + std::to_string(b) + "m";
}

// Columns count from 1. Writes outside 1..80 are dropped, which clips a hypertext word that runs
// over the right edge.
void Write(PreviewRow& row, size_t column, uint8_t byte, uint8_t fg, uint8_t bg) {
  if (column < 1 || column > kColumns) return;
  row[column - 1] = {byte, fg, bg, true};
}

PreviewRow DrawLiteral(const std::string& line, const ChapterRecord& c, PreviewRow row) {
  const std::string text = LiteralLineText(line);
  for (size_t i = 0; i < text.size() && i < kColumns; ++i) {
    Write(row, i + 1, static_cast<uint8_t>(text[i]), c.TextFg, c.TextBg);
  }
  return row;
}

}  // namespace

PreviewRow DrawPreviewLine(const std::string& line, const ChapterRecord& c) {
  PreviewRow row(kColumns, PreviewCell{' ', c.TextFg, c.TextBg, false});
  std::string text = line;
  if (text.find(kLiteralMark) != std::string::npos) return DrawLiteral(text, c, row);
  std::string word;
  size_t wordColumn = 0;
  if (const std::optional<WordBars> bars = FindWordBars(text)) {
    const size_t p1 = bars->first;
    text[p1] = ' ';
    if (bars->second) {
      const size_t p2 = *bars->second;
      text[p2] = ' ';
      word = text.substr(p1 + 1, p2 - p1 - 1);
      size_t quotes = 0;
      for (size_t i = 0; i <= p1; ++i) quotes += text[i] == kHighlightMark ? 1 : 0;
      // Back-quotes take no column, so those before the bar are subtracted: with the first bar at
      // index 4 and two back-quotes before it, the word's leading blank goes to column 4 + 1 - 2 =
      // 3.
      wordColumn = p1 + 1 - quotes;
    }
  }
  // The 80 bytes kept here still include the back-quotes, so a line with two of them writes 78
  // columns and leaves the last two cells unwritten.
  text.resize(kColumns, ' ');
  bool highlight = false;
  size_t column = 0;
  for (const char ch : text) {
    if (ch == kHighlightMark) {
      highlight = !highlight;
      continue;
    }
    Write(row, ++column, static_cast<uint8_t>(ch), highlight ? c.HighlightFg : c.TextFg, c.TextBg);
  }
  // Drawn last, over the text and its highlight. An empty word between two bars still has a
  // column, and shows as two blanks in the hypertext colours.
  if (!word.empty() || wordColumn > 0) {
    const std::string shown = " " + word + " ";
    for (size_t i = 0; i < shown.size(); ++i) {
      Write(row, wordColumn + i, static_cast<uint8_t>(shown[i]), c.HyperFg, c.HyperBg);
    }
  }
  return row;
}

std::string PreviewText(const std::vector<PreviewRow>& rows, bool colour) {
  std::string out;
  for (const PreviewRow& row : rows) {
    // In colour, a blank the line wrote is kept because its background shows; in plain text the
    // blanks at the end go, written or not.
    size_t end = row.size();
    while (end > 0 && row[end - 1].byte == ' ' && (!colour || !row[end - 1].written)) --end;
    std::string current;
    for (size_t i = 0; i < end; ++i) {
      const PreviewCell& cell = row[i];
      if (colour) {
        const std::string sgr = Sgr(cell.fg, cell.bg);
        if (sgr != current) out += sgr;
        current = sgr;
      }
      AppendUtf8(out, cell.byte == 0 ? U' ' : Cp437ToUnicode(cell.byte));
    }
    // The reset keeps the last background from running on past the row, and is why current starts
    // empty for the next one.
    if (colour && !current.empty()) out += "\x1B[0m";
    out += "\n";
  }
  return out;
}

}  // namespace quire::bind
