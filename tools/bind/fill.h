// Paragraph filling for chapters written with `fill = true`: the lines of
// each paragraph (lines up to a blank line) joined and broken again as full
// as the reader shows lines whole, so that authors write and edit prose
// without wrapping it by hand.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/bind/diagnostics.h"

namespace quire::bind {

// The widest filled line: the reader draws the first 80 characters of a
// stored line, back-quotes among them, and bars stand in place of blanks, so
// every mark counts as a character.
inline constexpr size_t kFilledWidth = 80;

struct FilledText {
  std::vector<std::string> lines;
  std::vector<SourcePoint> lineStarts;  // where the first word of each line was written
  // For each line, where each of its words starts in it and was written.
  std::vector<std::vector<std::pair<size_t, SourcePoint>>> wordPlaces;
};

// The place of byte `at` of filled line `line`: counted on from where its
// word was written.
SourcePoint FilledPlace(const FilledText& text, size_t line, size_t at);

// Fills the paragraphs of code page 437 lines. Kept as written: empty lines
// (which end paragraphs), literal lines (holding a tilde), command lines
// (second character '#') and lines that begin with a blank. Words are
// joined by one blank; a hypertext word between bars is one word, blanks
// and all, and a line holds at most one, since the reader marks only the
// first. A highlight that a break falls inside is closed at the end of the
// line and opened again on the next, since the reader ends a highlight with
// its line. A word longer than a line stands on a line of its own.
FilledText FillParagraphs(const std::vector<std::string>& lines, const std::vector<SourcePoint>& lineStarts);

}  // namespace quire::bind
