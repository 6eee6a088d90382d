// Packed texts into numbered lines. A chapter's text and every dictionary
// definition are nibble streams over a CodeTable; UnpackText turns one into
// the LineArray that the pager, find, printing and the definition window use.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "book/records.h"

namespace quire {

// One unpacked line: a length byte (0..81) and room for 81 characters.
struct LineRecord {
  uint8_t length;
  uint8_t text[kMaxLineLength];
};
static_assert(sizeof(LineRecord) == 82);

// The line's stored characters; a length byte beyond the record's room
// counts as the room.
inline std::string_view LineView(const LineRecord& record) {
  const size_t length = std::min<size_t>(record.length, kMaxLineLength);
  return {reinterpret_cast<const char*>(record.text), length};
}

// Fills lines[0 .. capacity-1] (line n is lines[n-1]); lineCount is the
// number of lines stored. Lines beyond the capacity are not stored.
void UnpackText(LineRecord* lines, int capacity, uint16_t& lineCount, const uint8_t* packed, uint16_t size,
                const CodeTable& codeTable);

}  // namespace quire
