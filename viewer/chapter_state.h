// The open chapter: a copy of its record (whose colours and flags the pager,
// the line drawing, find, print and save read), its number, and the buffers
// of one opening (the record's own copy, the packed text, the lines). The
// chapter menu fills it when it opens a chapter; the viewer pages it.
#pragma once

#include <cstdint>

#include "book/records.h"
#include "book/unpack_text.h"
#include "system/arena.h"

namespace quire {

struct ChapterState {
  ChapterRecord record;     // the settings of the chapter as stored
  uint8_t number = 0;       // the current chapter, 1-based
  ArenaBlock recordBlock;   // the 81-byte current chapter record
  ArenaBlock packedBlock;   // 50,000 bytes while the text is unpacked
  uint16_t packedRead = 0;  // bytes actually read
  ArenaBlock lineBlock;     // the LineArray, 790 records
  uint16_t lineCount = 0;
  LineRecord* lines() const { return reinterpret_cast<LineRecord*>(lineBlock.data()); }
};

}  // namespace quire
