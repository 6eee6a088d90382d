// Drawing one chapter line on its row with its literal, hypertext and
// highlight marks, recording the page's hypertext words.
#pragma once

namespace quire {

struct Program;
struct PagerState;

void DrawLine(Program& p, int lineNumber, PagerState& state);

}  // namespace quire
