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

struct BoundChapter {
  ChapterRecord record;
  size_t bytesPresent = 0;  // of PackedSize, the bytes the file holds
  std::vector<std::string> lines;
};

struct BoundEntry {
  DictionaryEntry entry;
  size_t bytesPresent = 0;
  std::vector<std::string> lines;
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
  bool sumChecked = false;  // the file is long enough for the self-check
  uint32_t storedSum = 0;
  uint32_t computedSum = 0;
};

// BindError when the file holds no book or its header block cannot be read.
BoundBook ReadBoundBook(const std::string& path);

}  // namespace quire::bind
