// The open book: the header block, the BookHeader and the chapter table read
// from the program file at the book start offset. OpenBook fills it once at
// start-up; every later read of the book seeks in its file.
#pragma once

#include <cstdint>
#include <string>

#include "book/records.h"
#include "system/arena.h"
#include "system/os_file.h"

namespace quire {

struct BookContext {
  std::string programPath;  // the file holding the book
  int64_t bookStart = 0;    // the book start offset
  OsFile file;
  uint8_t ChapterCount = 0;
  int32_t DictionaryOffset = 0;
  int32_t FontOffset = 0;
  BookHeader header;                             // all zero when the book stores none
  ArenaBlock headerBlock;                        // the 380-byte BookHeader buffer
  ArenaBlock chapterTableBlock;                  // 20,250 bytes, two or more chapters only
  ChapterRecord chapterTable[kMaxChapters + 1];  // slots 1..ChapterCount
  ArenaBlock singleRecordBlock;                  // the one record of a one-chapter book
  ChapterRecord singleRecord;                    // ChapterCount 0 or 1
};

// Opens programPath, reads from bookStart; IoError on any failure (a short
// read: code 100). The buffers are taken from the arena with their sizes.
void OpenBook(BookContext& book, Arena& arena, const std::string& programPath, int64_t bookStart);

// The same from the file already open, which the book keeps for its reads.
void OpenBook(BookContext& book, Arena& arena, OsFile file, const std::string& programPath,
              int64_t bookStart);

}  // namespace quire
