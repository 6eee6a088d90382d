// OpenBook on hand-built books: no, one, two and many chapters, behind other
// bytes as in a bound reader, with the chapter table stored before the header
// block and with bytes between blocks; books cut short at every byte of what
// it reads; a damaged chapter count above the table's room.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "book/open_book.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "system/io_error.h"

namespace quire {
namespace {

using test::ScratchDir;
using test::WriteFileBytes;

struct Layout {
  const char* name;
  size_t prefix;         // bytes before the book start (the reader's bytes)
  uint8_t chapterCount;  // as stored
  bool tableFirst;       // chapter table stored before the header block
  size_t gap;            // bytes between the BookHeader and the table
};

// GoogleTest finds this by argument-dependent lookup and prints the layout's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const Layout& c, std::ostream* os) { *os << c.name; }


// The numbers and the title derive from n, so a record read from the wrong slot or offset shows
// up. Chapter(2) has code table bytes 2 to 16, TextOffset 2000, PackedSize 14, PrintEnabled 0 and
// StatusFg 2.
ChapterRecord Chapter(int n) {
  ChapterRecord r;
  r.Title = "Chapter " + std::to_string(n);
  // The cast wraps for high chapters: with n = 250 the entry at i = 6 is 256, stored as 0.
  for (size_t i = 0; i < kCodeTableSize; ++i) r.CodeTable[i] = static_cast<uint8_t>(n + i);
  r.TextOffset = 1000 * n;
  r.PackedSize = static_cast<uint16_t>(7 * n);
  r.PrintEnabled = static_cast<uint8_t>(n % 2);
  r.StatusFg = static_cast<uint8_t>(n % 16);
  return r;
}

struct BuiltBook {
  std::vector<uint8_t> bytes;
  // Counted from the start of the file, as tableAt is; this is the value the tests hand to
  // OpenBook.
  int64_t start = 0;
  size_t tableAt = 0;  // where the chapter table starts (two or more chapters)
};

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t n) { out.insert(out.end(), bytes, bytes + n); }

// Records are numbered from 1, which matches the 1-based chapterTable the tests read back.
void AppendTable(std::vector<uint8_t>& out, int records) {
  for (int n = 1; n <= records; ++n) {
    uint8_t r[kChapterRecordSize];
    WriteChapterRecord(Chapter(n), r);
    Append(out, r, sizeof r);
  }
}

// The stored count comes from the layout and the number of records from the argument. With a count
// of 0 or 1 the argument is not used: one record is written directly behind the header block, even
// for a count of 0.
BuiltBook Build(const Layout& layout, int records) {
  BuiltBook book;
  std::vector<uint8_t>& out = book.bytes;
  const bool several = layout.chapterCount > 1;
  if (several && layout.tableFirst) {
    // Seven filler bytes keep the table away from file offset 0. For two records and a prefix of
    // 40 the table starts at 7 and the book at 7 + 2 * 81 + 40 = 209.
    out.assign(7, 0x5A);
    book.tableAt = out.size();
    AppendTable(out, records);
    out.resize(out.size() + layout.prefix, 0x5A);
  } else {
    out.assign(layout.prefix, 0x5A);
  }
  book.start = static_cast<int64_t>(out.size());
  uint8_t block[kHeaderBlockSize];
  // The two offsets point at nothing in the built file; OpenBook has to hand them back unchanged.
  WriteHeaderBlock({layout.chapterCount, 4321, 8765}, block);
  Append(out, block, sizeof block);
  if (!several) {
    uint8_t r[kChapterRecordSize];
    WriteChapterRecord(Chapter(1), r);
    Append(out, r, sizeof r);
    return book;
  }
  // Room for the table's offset, filled in at the end because a table behind the header has no
  // known place yet. An index is kept, not a pointer, since later appends may move the vector's
  // storage.
  const size_t tableOffsetAt = out.size();
  out.resize(out.size() + 4);
  BookHeader header;
  header.TitleLines[0] = "The title";
  header.HelpFg = 11;
  header.ClosingCommand = "echo done";
  uint8_t h[kBookHeaderSize];
  WriteBookHeader(header, h);
  Append(out, h, sizeof h);
  if (!layout.tableFirst) {
    // The gap is filled with nonzero bytes, so a reader that ignored the stored offset and went
    // straight on would get wrong records.
    out.resize(out.size() + layout.gap, 0xA5);
    book.tableAt = out.size();
    AppendTable(out, records);
  }
  // The stored offset counts from the start of the file, not of the book. For a prefix of 333 and
  // no gap it is 333 + 9 + 4 + 380 = 726.
  PutI32(out.data() + tableOffsetAt, static_cast<int32_t>(book.tableAt));
  return book;
}

class OpenBookLayoutTest : public ::testing::TestWithParam<Layout> {};

TEST_P(OpenBookLayoutTest, ReadsTheHeaderAndChapters) {
  const Layout& layout = GetParam();
  ScratchDir dir;
  const BuiltBook built = Build(layout, layout.chapterCount);
  const std::string path = dir.File("book");
  WriteFileBytes(path, built.bytes);

  // Declared before the book, the arena is destroyed after it.
  Arena arena;
  BookContext book;
  OpenBook(book, arena, path, built.start);

  EXPECT_EQ(book.ChapterCount, layout.chapterCount);
  EXPECT_EQ(book.DictionaryOffset, 4321);
  EXPECT_EQ(book.FontOffset, 8765);
  EXPECT_EQ(book.programPath, path);
  EXPECT_EQ(book.bookStart, built.start);
  EXPECT_TRUE(book.file.IsOpen());
  // An assertion that stops the test, because the branch without a BookHeader reads through this
  // block's data below.
  ASSERT_TRUE(book.headerBlock);
  EXPECT_EQ(book.headerBlock.size(), kBookHeaderSize);
  if (layout.chapterCount > 1) {
    EXPECT_EQ(book.header.TitleLines[0], "The title");
    EXPECT_EQ(book.header.HelpFg, 11);
    EXPECT_EQ(book.header.ClosingCommand, "echo done");
    ASSERT_TRUE(book.chapterTableBlock);
    // 250 records of 81 bytes: the block has the full table's size even when the book holds two
    // chapters.
    EXPECT_EQ(book.chapterTableBlock.size(), 20250u);
    EXPECT_FALSE(book.singleRecordBlock);
    for (int n = 1; n <= layout.chapterCount; ++n) {
      const ChapterRecord expected = Chapter(n);
      EXPECT_EQ(book.chapterTable[n].Title, expected.Title);
      EXPECT_EQ(book.chapterTable[n].CodeTable, expected.CodeTable);
      EXPECT_EQ(book.chapterTable[n].TextOffset, expected.TextOffset);
      EXPECT_EQ(book.chapterTable[n].PackedSize, expected.PackedSize);
      EXPECT_EQ(book.chapterTable[n].PrintEnabled, expected.PrintEnabled);
      EXPECT_EQ(book.chapterTable[n].StatusFg, expected.StatusFg);
    }
    // The slot behind the last chapter must stay empty, which shows that reading stopped at the
    // count. A full table of 250 has no such slot, so the check is left out there.
    if (layout.chapterCount < kMaxChapters) {
      EXPECT_TRUE(book.chapterTable[layout.chapterCount + 1].Title.empty());
    }
  } else {
    // No BookHeader is stored: it stays all zero.
    const std::vector<uint8_t> zeros(kBookHeaderSize, 0);
    EXPECT_EQ(std::vector<uint8_t>(book.headerBlock.data(), book.headerBlock.data() + kBookHeaderSize), zeros);
    EXPECT_TRUE(book.header.TitleLines[0].empty());
    EXPECT_EQ(book.header.HelpFg, 0);
    EXPECT_TRUE(book.header.ClosingCommand.empty());
    EXPECT_FALSE(book.chapterTableBlock);
    ASSERT_TRUE(book.singleRecordBlock);
    EXPECT_EQ(book.singleRecordBlock.size(), kChapterRecordSize);
    // This holds for a stored count of 0 as well: such a book is read as a single record, though
    // its ChapterCount stays 0.
    EXPECT_EQ(book.singleRecord.Title, "Chapter 1");
    EXPECT_EQ(book.singleRecord.TextOffset, 1000);
    EXPECT_EQ(book.singleRecord.CodeTable, Chapter(1).CodeTable);
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OpenBookLayoutTest,
                         ::testing::Values(Layout{"NoChapters", 0, 0, false, 0},
                                           Layout{"OneChapterAtFileStart", 0, 1, false, 0},
                                           Layout{"OneChapterBehindAReader", 1000, 1, false, 0},
                                           Layout{"TwoChapters", 333, 2, false, 0},
                                           Layout{"TwoChaptersWithBytesBetween", 10, 2, false, 57},
                                           Layout{"TwoChaptersTableFirst", 40, 2, true, 0},
                                           Layout{"FullTable", 5, 250, false, 3}),
                         test::CaseName{});

TEST(OpenBook, TwoChapterOffsetsFollowTheHeaderBlock) {
  // The book starts at 100, so the offset field lies at byte 109 and holds 100 + 13 + 380 = 493.
  const BuiltBook built = Build({"", 100, 2, false, 0}, 2);
  // ChapterTableOffset at S + 9, the BookHeader at S + 13, the table behind it.
  EXPECT_EQ(ReadI32(built.bytes.data() + built.start + 9), built.start + 13 + 380);
  EXPECT_EQ(built.bytes[static_cast<size_t>(built.start) + 13], 9);  // "The title"
}

// Cut at every byte from the book start to the end of what OpenBook reads.
class OpenBookCutShortTest : public ::testing::TestWithParam<Layout> {};

// The first cut leaves just the prefix and the last one lacks a single byte. Both layouts end with
// the last record read, so no cut can leave a complete book. OneChapter is 20 + 9 + 81 = 110 bytes
// long, which gives 90 cuts.
TEST_P(OpenBookCutShortTest, EveryCutIsAShortRead) {
  const Layout& layout = GetParam();
  ScratchDir dir;
  const BuiltBook built = Build(layout, layout.chapterCount);
  const std::string path = dir.File("cut");
  for (size_t end = static_cast<size_t>(built.start); end < built.bytes.size(); ++end) {
    WriteFileBytes(path, std::vector<uint8_t>(built.bytes.begin(), built.bytes.begin() + static_cast<long>(end)));
    // A new arena and book for each cut, so nothing read from a longer or shorter file carries
    // over.
    Arena arena;
    BookContext book;
    try {
      OpenBook(book, arena, path, built.start);
      // Without this line an open that succeeded would pass unnoticed.
      ADD_FAILURE() << "no error for a book cut at byte " << end;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, 100) << "cut at byte " << end;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, OpenBookCutShortTest,
                         ::testing::Values(Layout{"OneChapter", 20, 1, false, 0},
                                           Layout{"ThreeChapters", 20, 3, false, 11}),
                         test::CaseName{});

TEST(OpenBook, CountAboveTheTableReadsTheTableFull) {
  ScratchDir dir;
  // 255 records are stored; the table has room for 250 and reads those.
  const BuiltBook built = Build({"", 0, 255, false, 0}, 255);
  const std::string path = dir.File("many");
  WriteFileBytes(path, built.bytes);
  Arena arena;
  BookContext book;
  OpenBook(book, arena, path, built.start);
  // The count itself is lowered to 250, so loops up to ChapterCount stay within the table.
  EXPECT_EQ(book.ChapterCount, kMaxChapters);
  EXPECT_EQ(book.chapterTable[kMaxChapters].Title, "Chapter 250");
  EXPECT_EQ(book.chapterTableBlock.size(), 20250u);
}

TEST(OpenBook, FailuresCarryTheirCodes) {
  ScratchDir dir;
  Arena arena;
  struct Case {
    std::string path;
    int64_t start;
    int code;
  };
  const BuiltBook built = Build({"", 0, 1, false, 0}, 1);
  const std::string path = dir.File("book");
  WriteFileBytes(path, built.bytes);
  // A missing file gives 2, a directory 5, and a start beyond the end 100: the file is 9 + 81 = 90
  // bytes long and the book is said to start at 100.
  for (const Case& c : {Case{dir.File("missing"), 0, 2}, Case{dir.path(), 0, 5},
                        Case{path, static_cast<int64_t>(built.bytes.size()) + 10, 100}}) {
    // The book is new for each case, while the arena is shared by all three.
    BookContext book;
    try {
      OpenBook(book, arena, c.path, c.start);
      ADD_FAILURE() << "no error for " << c.path;
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, c.code) << c.path;
    }
  }
}

}  // namespace
}  // namespace quire
