// Reading positions: the BookmarkTable and its ".BMK" file in the current
// directory, and the question whether to resume a chapter.
#pragma once

namespace quire {

struct Program;
struct PagerState;

void LoadReadingPositions(Program& p);
void AskResume(Program& p, PagerState& state);
void SaveReadingPositions(Program& p);

}  // namespace quire
