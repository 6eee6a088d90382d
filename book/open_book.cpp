// OpenBook: opens the file that holds the book, reads the header block at the
// book start offset and, by ChapterCount, the BookHeader and the chapter table
// or the one ChapterRecord of a one-chapter book. Called once by start-up;
// every failed open, seek or read throws IoError (a short read: 100).
#include "book/open_book.h"

#include <utility>

namespace quire {

void OpenBook(BookContext& book, Arena& arena, const std::string& programPath, int64_t bookStart) {
  OpenBook(book, arena, OsFile(programPath, OsFile::Mode::Read), programPath, bookStart);
}

void OpenBook(BookContext& book, Arena& arena, OsFile file, const std::string& programPath,
              int64_t bookStart) {
  book.headerBlock = ArenaBlock(arena, kBookHeaderSize);
  book.header = BookHeader{};
  book.chapterTableBlock.Reset();
  book.singleRecordBlock.Reset();
  for (auto& record : book.chapterTable) record = ChapterRecord{};
  book.singleRecord = ChapterRecord{};
  book.programPath = programPath;
  book.bookStart = bookStart;

  book.file = std::move(file);
  book.file.Seek(bookStart);
  uint8_t block[kHeaderBlockSize];
  book.file.ReadExact(block, kHeaderBlockSize);
  const HeaderBlock header = ParseHeaderBlock(block);
  book.ChapterCount = header.ChapterCount;
  book.DictionaryOffset = header.DictionaryOffset;
  book.FontOffset = header.FontOffset;

  if (header.ChapterCount > 1) {
    book.chapterTableBlock = ArenaBlock(arena, kMaxChapters * kChapterRecordSize);
    uint8_t tableOffset[4];
    book.file.ReadExact(tableOffset, sizeof tableOffset);
    book.file.ReadExact(book.headerBlock.data(), kBookHeaderSize);
    book.header = ParseBookHeader(book.headerBlock.data());
    book.file.Seek(ReadI32(tableOffset));
    // A damaged count above the table's 250 slots reads the 250 records that
    // fit, and the count says so; nothing goes past the table.
    if (book.ChapterCount > kMaxChapters) book.ChapterCount = kMaxChapters;
    for (int n = 1; n <= book.ChapterCount; ++n) {
      uint8_t* slot = book.chapterTableBlock.data() + (n - 1) * kChapterRecordSize;
      book.file.ReadExact(slot, kChapterRecordSize);
      book.chapterTable[n] = ParseChapterRecord(slot);
    }
  } else {
    book.singleRecordBlock = ArenaBlock(arena, kChapterRecordSize, ArenaBlock::Contents::kUncleared);
    book.file.ReadExact(book.singleRecordBlock.data(), kChapterRecordSize);
    book.singleRecord = ParseChapterRecord(book.singleRecordBlock.data());
  }
}

}  // namespace quire
