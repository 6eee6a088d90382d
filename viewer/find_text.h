// Finding text in the chapter and going to a line number.
#pragma once

namespace quire {

struct Program;
struct PagerState;

void FindText(Program& p, PagerState& state);
void FindNext(Program& p, PagerState& state);
void GoToLine(Program& p, PagerState& state);

}  // namespace quire
