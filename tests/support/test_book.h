// Books for tests: a book file written from chapter texts (and, when asked,
// a dictionary and a font) behind filler bytes that stand for the reader's
// own program, with a trailing sum that passes the self-verification. The
// layout is the format's own (records through book/records.h); the texts are
// packed with a small fixed code table that uses both the table codes and the
// escape. Tests of start-up, the menu, the pager and hypertext read them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/records.h"

namespace quire::test {

struct TestChapter {
  std::string title;
  std::vector<std::string> lines;       // code page 437 bytes, without line ends
  ChapterRecord record = DefaultRecord();  // flags and colours; the writer fills
                                        // Title, CodeTable, TextOffset, PackedSize
  // For damaged books: packed bytes written as they are instead of `lines`,
  // and a PackedSize or TextOffset stored in place of the true one.
  std::optional<std::vector<uint8_t>> rawPacked;
  std::optional<uint16_t> packedSizeOverride;
  std::optional<int32_t> textOffsetOverride;

  static ChapterRecord DefaultRecord();
};

struct TestDefinition {
  std::string word;
  std::vector<std::string> lines;
  std::optional<uint8_t> lineCount;  // default: the number of lines
  std::optional<uint8_t> width;      // default: the longest line
};

struct TestBook {
  BookHeader header;                     // not stored for a one-chapter book
  std::vector<TestChapter> chapters;
  std::vector<TestDefinition> dictionary;  // empty: no dictionary
  uint8_t windowFg = 0, windowBg = 7;     // the definition window's colours
  std::vector<uint8_t> font;             // empty or 4096 bytes
  size_t programSize = 1024;             // filler bytes before the book
  bool mzHeader = false;                 // filler opens with an "MZ" header
                                         // whose load image ends at the book
  std::optional<uint8_t> chapterCountOverride;  // stored in place of the true count;
                                                // 0 or 1 store the one-record layout
};

struct WrittenBook {
  std::string path;
  int64_t bookStart = 0;
  int64_t dictionaryOffset = 0;
  int64_t fontOffset = 0;
};

// Writes the book to path (replacing any file there) and tells where it is.
WrittenBook WriteTestBook(const std::string& path, const TestBook& book);

// The packing the writer uses, for tests that build packed bytes themselves:
// a table code for the table's bytes, an escape and two nibbles for any
// other, each line ended by the line-end byte.
std::vector<uint8_t> PackLines(const std::vector<std::string>& lines, const CodeTable& table);
extern const CodeTable kTestCodeTable;
std::vector<uint8_t> PackTestLines(const std::vector<std::string>& lines);

// A header with visible, distinct colours, for tests that look at colours.
BookHeader TestHeader();
// "Line 1" .. "Line n", or prefix + number.
std::vector<std::string> NumberedLines(int count, const std::string& prefix = "Line ");
// A book of chapters with the given titles; chapter i holds `linesPerChapter`
// lines "Chapter i line k".
TestBook BookOfChapters(const std::vector<std::string>& titles, int linesPerChapter = 30);

}  // namespace quire::test
