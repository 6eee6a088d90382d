// The text unpacker: a packed chapter text or definition, a stream of nibble
// codes over a CodeTable with an escape for other bytes, into LineRecords.
// Called when a chapter is opened and when a definition is shown; the
// fuzz target and quire-bind's inspect and extract use it too.
#include "book/unpack_text.h"

#include <cstring>

#include "book/format.h"

namespace quire {

void UnpackText(LineRecord* lines, int capacity, uint16_t& lineCount, const uint8_t* packed, uint16_t size,
                const CodeTable& codeTable) {
  const CodeTable table = codeTable;
  lineCount = 0;
  if (capacity <= 0) return;

  // The line being built: only its first 81 characters are ever stored, so
  // the rest need not be kept.
  uint8_t built[kMaxLineLength];
  int builtLength = 0;
  bool escape = false;
  int phase = 0;
  uint8_t high = 0;

  for (uint16_t i = 0; i < size; ++i) {
    const uint8_t nibbles[2] = {static_cast<uint8_t>(packed[i] >> 4), static_cast<uint8_t>(packed[i] & 0x0F)};
    for (const uint8_t n : nibbles) {
      uint8_t byte;
      if (escape) {
        if (phase == 0) {
          high = static_cast<uint8_t>(n << 4);
          phase = 1;
          continue;
        }
        byte = static_cast<uint8_t>(high + n);
        escape = false;
        phase = 0;
      } else if (n == kEscapeNibble) {
        escape = true;
        continue;
      } else {
        byte = table[n];
      }

      if (byte != kLineEnd) {
        if (builtLength < kMaxLineLength) built[builtLength++] = byte;
        continue;
      }
      LineRecord& record = lines[lineCount];
      record.length = static_cast<uint8_t>(builtLength);
      std::memcpy(record.text, built, static_cast<size_t>(builtLength));
      ++lineCount;
      builtLength = 0;
      // A full array takes no more lines: the rest of the text is left unread.
      if (lineCount == capacity) return;
    }
  }
}

}  // namespace quire
