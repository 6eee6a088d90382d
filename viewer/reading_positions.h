// Reading positions: the BookmarkTable and its ".BMK" file (in the current
// directory, else in the per-user state directory), and the question
// whether to resume a chapter.
#pragma once

namespace quire {

struct Program;
struct PagerState;

// Decides where the file named p.reader.bookmarkFileName is kept and reads
// the table from it when there is one; a missing file leaves the table as
// it is.
void LoadReadingPositions(Program& p);
void AskResume(Program& p, PagerState& state);
void SaveReadingPositions(Program& p);

}  // namespace quire
