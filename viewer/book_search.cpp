// The whole-book search; see book_search.h. The chapters are read with the
// chapter opener's read and told apart from command chapters by its test, and
// the lines compared by find's line search, so a hit here is the hit F finds
// in the chapter once it is open.
#include "viewer/book_search.h"

#include <algorithm>
#include <optional>

#include "book/format.h"
#include "book/open_book.h"
#include "system/io_error.h"
#include "viewer/chapter_opener.h"
#include "viewer/find_text.h"
#include "viewer/line_text.h"

namespace quire {

namespace {

const ChapterRecord& RecordOf(const BookContext& book, int number) {
  return book.ChapterCount <= 1 ? book.singleRecord : book.chapterTable[number];
}

// Reads and unpacks one chapter into the scratch buffers; false when its
// text cannot be read whole. A failed read is reported in the list rather
// than ending the run: one damaged chapter must not cost the reader the
// others' hits.
bool ReadChapter(BookContext& book, const ChapterRecord& record, BookSearchScratch& scratch,
                 uint16_t& lineCount) {
  if (record.PackedSize > kMaxPackedText) return false;
  size_t got = 0;
  try {
    got = ReadPackedBytes(book.file, record, scratch.packed.data());
  } catch (const IoError&) {
    return false;
  }
  if (got < record.PackedSize) return false;
  UnpackText(scratch.lines.data(), kMaxChapterLines, lineCount, scratch.packed.data(),
             static_cast<uint16_t>(got), record.CodeTable);
  return true;
}

}  // namespace

BookSearchResult SearchBook(BookContext& book, std::string_view wanted, BookSearchScratch& scratch) {
  scratch.packed.resize(kMaxPackedText);
  scratch.lines.resize(kMaxChapterLines);
  BookSearchResult result;
  if (wanted.empty()) return result;
  const int chapters =
      book.ChapterCount <= 1 ? book.ChapterCount : std::min<int>(book.ChapterCount, kMaxChapters);
  for (int n = 1; n <= chapters; ++n) {
    uint16_t lineCount = 0;
    if (!ReadChapter(book, RecordOf(book, n), scratch, lineCount)) {
      result.unreadable.push_back(n);
      continue;
    }
    const LineRecord* lines = scratch.lines.data();
    if (IsCommandChapter(lines, lineCount)) continue;
    bool found = false;
    // A line counts once: the next search starts on the next line.
    for (std::optional<LineHit> hit = FindInLines(lines, 1, lineCount, wanted); hit;
         hit = FindInLines(lines, hit->line + 1, lineCount, wanted)) {
      found = true;
      ++result.lineCount;
      if (result.hits.size() < static_cast<size_t>(kMaxKeptHits)) {
        result.hits.push_back(
            BookHit{n, static_cast<int16_t>(hit->line), LineText(lines[hit->line - 1]), hit->at});
      }
    }
    if (found) ++result.chapterCount;
  }
  return result;
}

}  // namespace quire
