// The current chapter: its settings copied from its record, its number, and
// the buffers of one opening (the record copy, the packed text, the lines).
#pragma once

#include <cstdint>

#include "book/records.h"
#include "book/unpack_text.h"
#include "platform/arena.h"

namespace quire {

struct ChapterSettings {
  uint8_t PrintEnabled = 0;
  uint8_t PositionsEnabled = 0;
  int32_t TextOffset = 0;
  uint16_t PackedSize = 0;
  uint8_t TextFg = 0, TextBg = 0;
  uint8_t HighlightFg = 0;
  uint8_t HyperFg = 0, HyperBg = 0;
  uint8_t StatusFg = 0, StatusBg = 0;
  uint8_t currentFg = 0;  // drawing state of the line renderer
  bool highlight = false;
};

struct ChapterState {
  ChapterSettings settings;
  uint8_t number = 0;      // the current chapter, 1-based
  ArenaBlock recordBlock;  // the 81-byte current chapter record
  ChapterRecord record;
  ArenaBlock packedBlock;   // 50,000 bytes while the text is unpacked
  uint16_t packedRead = 0;  // bytes actually read
  ArenaBlock lineBlock;     // the LineArray, 790 records
  uint16_t lineCount = 0;
  LineRecord* lines() const { return reinterpret_cast<LineRecord*>(lineBlock.data()); }
};

}  // namespace quire
