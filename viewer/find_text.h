// Finding text in the chapter and going to a line number.
#pragma once

namespace quire {

struct ChapterState;
struct PagerState;
struct Toolkit;

// Asks for a text on the status row and searches for it from state.searchLine.
void FindText(Toolkit& tk, const ChapterState& chapter, PagerState& state);
// Searches for state.searchText from state.searchLine.
void FindNext(const ChapterState& chapter, PagerState& state);
// Asks for a line number on the status row and makes it the top line.
void GoToLine(Toolkit& tk, const ChapterState& chapter, PagerState& state);

}  // namespace quire
