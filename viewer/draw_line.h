// Drawing one chapter line on its row with its literal, hypertext and
// highlight marks, recording the page's hypertext words.
#pragma once

namespace quire {

struct ChapterState;
struct PagerState;
struct Toolkit;

// Draws line lineNumber of the open chapter on its row of the page that
// starts at state.topLine.
void DrawLine(Toolkit& tk, const ChapterState& chapter, int lineNumber, PagerState& state);

}  // namespace quire
