// The test-book writer reads back through the reader's own OpenBook and
// unpacker, carries a trailing sum that the self-check accepts, and its
// "MZ" filler tells the unbound reader where the book starts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/stamp.h"
#include "app/verify_self.h"
#include "book/open_book.h"
#include "book/unpack_text.h"
#include "screen/toolkit.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/arena.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

// Writes small books into a scratch directory, then reads them back and compares titles, colours,
// offsets and lines with what went in. OpenBook fills a BookContext, and ReadLines takes a chapter
// record from it, seeks to TextOffset, reads PackedSize bytes and unpacks them with the record's
// own CodeTable. It moves the book file's position as it goes. Strings are built from the stored
// length, so a zero byte does not end a line.
std::vector<std::string> ReadLines(BookContext& book, const ChapterRecord& r) {
  std::vector<uint8_t> packed(r.PackedSize);
  book.file.Seek(r.TextOffset);
  book.file.ReadExact(packed.data(), packed.size());
  std::vector<LineRecord> lines(kMaxChapterLines);
  uint16_t count = 0;
  UnpackText(lines.data(), kMaxChapterLines, count, packed.data(), r.PackedSize, r.CodeTable);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.emplace_back(reinterpret_cast<const char*>(lines[i].text), lines[i].length);
  return out;
}

TEST(TestBook, ReadsBackThroughOpenBook) {
  test::InScratchDir dir;
  for (int chapters : {1, 3}) {
    SCOPED_TRACE(chapters);
    test::TestBook book = test::BookOfChapters({"One", "Two", "Three"}, 5);
    book.chapters.resize(static_cast<size_t>(chapters));
    book.chapters[0].lines = {"plain text", "", "\x01\xfe escaped \xea bytes", "x"};
    // 0xEA is the line end even when it is escaped, so leaving it in would split this line in two
    // on the way back.
    book.chapters[0].lines[2].erase(book.chapters[0].lines[2].find('\xea'), 1);
    book.chapters[0].record.StatusFg = 4;
    book.dictionary = {{"word", {"a definition"}, {}, {}}};
    const test::WrittenBook w = test::WriteTestBook(dir.File("reader"), book);

    Arena arena;
    BookContext ctx;
    OpenBook(ctx, arena, w.path, w.bookStart);
    EXPECT_EQ(ctx.ChapterCount, chapters);
    EXPECT_EQ(ctx.DictionaryOffset, w.dictionaryOffset);
    // A lone chapter's record is in singleRecord; with more, chapterTable is used, counted from 1.
    const ChapterRecord& first = chapters == 1 ? ctx.singleRecord : ctx.chapterTable[1];
    EXPECT_EQ(first.Title, "One");
    EXPECT_EQ(first.StatusFg, 4);
    EXPECT_EQ(ReadLines(ctx, first), book.chapters[0].lines);
    if (chapters == 3) {
      EXPECT_EQ(ctx.header.TitleLines[0], "The Test Book");
      EXPECT_EQ(ctx.chapterTable[3].Title, "Three");
      EXPECT_EQ(ReadLines(ctx, ctx.chapterTable[3]), book.chapters[2].lines);
    } else {
      EXPECT_TRUE(ctx.header.TitleLines[0].empty());
    }

    Toolkit tk;
    HeadlessTerminal term;
    InitToolkit(tk, term);
    EXPECT_NO_THROW(VerifySelf(tk, w.path, true));
  }
}

TEST(TestBook, MzFillerMarksTheBookStart) {
  test::InScratchDir dir;
  // In 512-byte MZ pages, 1024 is exactly two and 1500 is two and 476 bytes, so a full and a
  // partly filled last page are both tried.
  for (size_t size : {1024u, 1500u}) {
    test::TestBook book = test::BookOfChapters({"One", "Two"}, 3);
    book.programSize = size;
    book.mzHeader = true;
    const test::WrittenBook w = test::WriteTestBook(dir.File("prog.exe"), book);
    EXPECT_EQ(FindBookStart(w.path), static_cast<int64_t>(size));
  }
}

}  // namespace
}  // namespace quire
