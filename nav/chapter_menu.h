// The chapter menu and chapter opening: the title screen behind a pick list
// of chapter titles, and a chosen chapter read, unpacked and paged, or run as
// a command chapter.
#pragma once

#include <cstdint>

namespace quire {

struct Program;

void ChapterMenu(Program& p);
void SelectChapter(Program& p, int chapter);
void ReadPackedText(Program& p);
void ShowChapterText(Program& p);

}  // namespace quire
