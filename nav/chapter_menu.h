// The chapter menu and chapter opening: the title screen behind a pick list
// of chapter titles, and a chosen chapter read, unpacked and paged, or run as
// a command chapter.
#pragma once

#include <cstdint>

namespace quire {

struct Program;
struct ChapterRecord;

void ChapterMenu(Program& p);
void SelectChapter(Program& p, int chapter);
// Copies a record's fields into ChapterSettings as SelectChapter does, for a
// record that is already the current chapter record (a one-chapter book's).
void CopyChapterSettings(Program& p, const ChapterRecord& record);
void ReadPackedText(Program& p);
void ShowChapterText(Program& p);

}  // namespace quire
