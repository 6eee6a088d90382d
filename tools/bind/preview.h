// quire-bind preview: a chapter as the reader draws it, each line on its
// row of 80 columns with its marks applied (a literal line's tilde taken out
// and its last blank doubled, bars as blanks around the hypertext word in
// the hypertext colours, back-quotes switching to the highlight colour and
// taking no column), in colour for a terminal and as plain text otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "book/records.h"

namespace quire::bind {

// One cell of a drawn row: a code page 437 byte and its colours; a cell the
// line does not write is a blank in the text colours, `written` false.
struct PreviewCell {
  uint8_t byte = ' ';
  uint8_t fg = 7;
  uint8_t bg = 0;
  bool written = false;
};

using PreviewRow = std::vector<PreviewCell>;  // 80 cells

// A stored line drawn as the reader draws it, in the chapter's colours.
PreviewRow DrawPreviewLine(const std::string& line, const ChapterRecord& colours);

// The rows as text: UTF-8, blanks at the ends of rows left out; with
// `colour`, each run of cells in its colours (16-colour escape sequences)
// and the colours reset at the end of every row.
std::string PreviewText(const std::vector<PreviewRow>& rows, bool colour);

}  // namespace quire::bind
