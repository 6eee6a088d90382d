// The steps of opening a chapter; see chapter_opener.h. The buffers are the
// format's sizes, taken from the arena as every other buffer of the reader.
#include "viewer/chapter_opener.h"

#include <algorithm>

#include "book/format.h"
#include "book/open_book.h"
#include "book/unpack_text.h"
#include "system/arena.h"
#include "viewer/chapter_state.h"

namespace quire {

namespace {

constexpr size_t kLineArraySize = kMaxChapterLines * sizeof(LineRecord);  // 64,780 bytes
constexpr size_t kMaxCommand = kMaxTitleLine;                             // a command line is a String[70]

// The three steps of OpenChapter, in their order.

void SelectChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number) {
  // Only slots 1..250 of the table exist; the callers pass a chapter of the book.
  // A book of one chapter keeps its record apart from the table.
  const int n = std::clamp(number, 1, kMaxChapters);
  const ChapterRecord& record = book.ChapterCount <= 1 ? book.singleRecord : book.chapterTable[n];
  chapter.recordBlock = ArenaBlock(arena, kChapterRecordSize);
  WriteChapterRecord(record, chapter.recordBlock.data());
  chapter.record = record;
  chapter.number = static_cast<uint8_t>(n);
}

void ReadPackedText(ChapterState& c, Arena& arena, OsFile& file) {
  c.packedBlock = ArenaBlock(arena, kMaxPackedText, ArenaBlock::Contents::kUncleared);
  c.packedRead = static_cast<uint16_t>(ReadPackedBytes(file, c.record, c.packedBlock.data()));
}

void UnpackChapterText(ChapterState& c, Arena& arena) {
  c.lineBlock = ArenaBlock(arena, kLineArraySize);
  c.lineCount = 0;
  if (c.packedBlock) {
    UnpackText(c.lines(), kMaxChapterLines, c.lineCount, c.packedBlock.data(), c.packedRead,
               c.record.CodeTable);
  }
  c.packedBlock.Reset();
}

}  // namespace

size_t ReadPackedBytes(OsFile& file, const ChapterRecord& record, uint8_t* buffer) {
  file.Seek(record.TextOffset);
  // A damaged record may claim more than the buffer holds: read at most its
  // 50,000 bytes. An early end of the file is accepted.
  const size_t wanted = std::min<size_t>(record.PackedSize, kMaxPackedText);
  size_t got = 0;
  while (got < wanted) {
    const size_t n = file.ReadSome(buffer + got, wanted - got);
    if (n == 0) break;
    got += n;
  }
  return got;
}

void OpenChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number) {
  SelectChapter(chapter, arena, book, number);
  ReadPackedText(chapter, arena, book.file);
  UnpackChapterText(chapter, arena);
}

bool IsCommandChapter(const LineRecord* lines, int lineCount) {
  return lineCount >= 1 && lines[0].length > 0 && lines[0].text[0] == '#';
}

std::string ChapterCommand(const LineRecord* lines) {
  const LineRecord& first = lines[0];
  std::string command;
  // The character after the "#" is skipped; the command is the rest.
  if (first.length > 2) command.assign(reinterpret_cast<const char*>(first.text) + 2, first.length - 2u);
  if (command.size() > kMaxCommand) command.resize(kMaxCommand);
  return command;
}

}  // namespace quire
