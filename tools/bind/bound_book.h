// A bound book read back from its file, for inspect and extract: where the
// book starts, its records, every chapter's and definition's lines, the font
// and the trailing sum. The header block is read by OpenBook, as the reader
// reads it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/records.h"

namespace quire::bind {

// A text is read as the reader reads it: at most its buffer's bytes of the
// packed size, and at most its line array's lines; what lies beyond is
// counted, not kept.
struct BoundText {
  size_t bytesRead = 0;            // of PackedSize, as many as the reader reads and the file holds
  bool packedCut = false;          // PackedSize is over what the reader reads
  bool beyondEnd = false;          // the file ends before the bytes the reader reads
  size_t linesInText = 0;          // lines in the bytes read, kept or not
  std::vector<std::string> lines;  // the lines the reader keeps
};

struct BoundChapter : BoundText {
  ChapterRecord record;
};

struct BoundEntry : BoundText {
  DictionaryEntry entry;
};

struct BoundBook {
  std::string path;
  std::vector<uint8_t> file;
  int64_t bookStart = 0;
  std::string startFrom;  // how the start was found: "stamp" or "DOS header"
  std::optional<size_t> stampAt;
  uint8_t ChapterCount = 0;  // as stored
  int32_t DictionaryOffset = 0;
  int32_t FontOffset = 0;
  int32_t ChapterTableOffset = 0;  // two or more chapters
  BookHeader header;               // zero for one chapter
  std::vector<BoundChapter> chapters;
  std::optional<DictionaryHeader> dictionary;
  std::vector<BoundEntry> entries;
  std::optional<std::vector<uint8_t>> font;
  int64_t blocksEnd = 0;  // the end of the last block any offset reaches
  // What makes the book unsound besides its sum: blocks beyond the end of
  // the file, counts and sizes beyond the reader's capacities (cut to them
  // here as the reader cuts them). Each a sentence.
  std::vector<std::string> problems;
  bool sumChecked = false;  // the file is long enough for the self-check
  uint32_t storedSum = 0;
  uint32_t computedSum = 0;
};

// Reads the book within the reader's capacities: 250 chapters, 50,000
// packed bytes and 790 lines a chapter, 1,500 entries, 2,000 packed bytes
// and 19 lines a definition. BindError when the file is not a regular file,
// is larger than a bound book can be, holds no book or its header block
// cannot be read.
BoundBook ReadBoundBook(const std::string& path);

}  // namespace quire::bind
