// The open chapter: a copy of its record (whose colours and flags the pager,
// the line drawing, find, print and save read), its number, the help
// window's colours while it is read, and the buffers of one opening (the
// record's own copy, the packed text, the lines). The chapter menu fills it
// when it opens a chapter; the viewer pages it.
#pragma once

#include <cstdint>

#include "book/records.h"
#include "book/unpack_text.h"
#include "system/arena.h"

namespace quire {

// The colours of the pager's help window.
struct HelpColours {
  uint8_t fg = 0, bg = 0;
};

struct ChapterState {
  ChapterRecord record;     // the settings of the chapter as stored
  uint8_t number = 0;       // the current chapter, 1-based
  ArenaBlock recordBlock;   // the 81-byte current chapter record
  ArenaBlock packedBlock;   // 50,000 bytes while the text is unpacked
  uint16_t packedRead = 0;  // bytes actually read
  ArenaBlock lineBlock;     // the LineArray, 790 records
  uint16_t lineCount = 0;
  // The book's help colours when the reader came through the menu; the
  // status colours of the chapter opened first when it was opened directly
  // (a chapter named at start-up, a book's only chapter). Opening another
  // chapter from the pager keeps them.
  HelpColours help;
  LineRecord* lines() const { return reinterpret_cast<LineRecord*>(lineBlock.data()); }
};

}  // namespace quire
