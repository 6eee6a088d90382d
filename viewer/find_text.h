// Finding text in the chapter and going to a line number, and the line
// search both find and the whole-book search compare with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quire {

struct ChapterState;
struct LineRecord;
struct PagerState;
struct Toolkit;

// Where a line search found the text: the line (1-based) and the offset of
// the first occurrence in its stored characters.
struct LineHit {
  int line = 0;
  size_t at = 0;
};

// The first of lines from..to (1-based, lines[0] is line 1) that holds
// `wanted`, the letters a..z matching their capitals and every other byte
// only itself, marks included. A range starting before line 1 starts on it;
// an empty text is never found.
std::optional<LineHit> FindInLines(const LineRecord* lines, int from, int to, std::string_view wanted);
// The screen column of a hit at offset `at` of `line`: the back-quotes before
// it take no column.
int HitColumn(std::string_view line, size_t at);

// A hit as its row shows it: the first column and the characters there. In
// a literal line, which is drawn with its first tilde taken out, a blank
// doubled and its other marks as characters, they are the drawn ones; in
// any other line the stored ones at HitColumn.
struct ShownHit {
  int column = 0;
  std::string text;
};
ShownHit ShowHit(std::string_view line, size_t at, size_t length);

// Asks on row 25 as the find prompt does, with another prompt text: its
// window of columns 1..40 in fg on bg, the cursor after the prompt; returns
// the typed line, at most 255 characters, empty when Esc gave it up.
std::string AskAsFind(Toolkit& tk, int fg, int bg, std::string_view prompt);
// Asks for a text on the status row and searches for it from state.searchLine.
void FindText(Toolkit& tk, const ChapterState& chapter, PagerState& state);
// Searches for state.searchText from state.searchLine.
void FindNext(const ChapterState& chapter, PagerState& state);
// Asks for a line number on the status row and makes it the top line.
void GoToLine(Toolkit& tk, const ChapterState& chapter, PagerState& state);

}  // namespace quire
