// A Program on a headless terminal with a chapter built straight into its
// LineArray, for the pager, line drawing, find and reading-position tests:
// no book file is needed to page through lines.
#pragma once

#include "support/scratch_dir.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "screen/toolkit.h"
#include "term/headless_terminal.h"

namespace quire::test {

class ChapterFixture {
 public:
  // The colours every chapter of these tests is drawn in.
  static constexpr int kTextFg = 7, kTextBg = 1, kHighlightFg = 14;
  static constexpr int kHyperFg = 15, kHyperBg = 2;
  static constexpr int kStatusFg = 0, kStatusBg = 3;
  static constexpr int kHelpFg = 11, kHelpBg = 5;

  // colour: whether the terminal is a colour display (NO_COLOR makes it
  // monochrome).
  explicit ChapterFixture(bool colour = true);

  // Stores the lines as chapter `number`'s LineArray (line 1 first).
  void SetLines(const std::vector<std::string>& lines, uint8_t number = 3);
  // Lines reading "Line 1", "Line 2", ... "Line count".
  void NumberedLines(int count, uint8_t number = 3);

  // Runs the pager on the queued input. True when the user left it; false
  // when the input ran out while the pager was waiting for a key.
  bool RunPagerOnScript();

  // The toolkit's screen: one row as its 80 characters, one cell's
  // attribute.
  std::string Row(int row) const;
  uint8_t Attr(int column, int row) const;
  // The number shown by rows 1..24 that read "Line N", 0 for another row.
  int LineOnRow(int row) const;

  HeadlessTerminal term;
  Program p;
};

// Queues ReadKey codes; the mouse codes (128..133) as the mouse events that
// give them.
void Codes(HeadlessTerminal& term, std::initializer_list<uint8_t> codes);
// Queues a typed line ended by Enter.
void TypeLine(HeadlessTerminal& term, std::string_view text);

}  // namespace quire::test
