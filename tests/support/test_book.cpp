// Writes books for tests; see test_book.h.
#include "support/test_book.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "book/format.h"

namespace quire::test {

namespace {

// Builds a whole book file in memory and then writes it in one go. WriteTestBook first packs the
// texts and fixes where the parts will lie, then appends the parts in that same order, so a part
// added, dropped or resized in one half has to change in the other as well. PackLines turns text
// into nibble codes, and the functions at the end supply ready headers, lines and chapters for it.
// The trailing sum comes last, because it is taken over the finished bytes.
constexpr size_t kPage = kSumBlockSize;
constexpr size_t kSummedTail = kSumTailStart;
// The smallest file in which the two summed blocks do not overlap: 512 + 517 = 1029 bytes, so the
// tail block starts at 1029 - 517 = 512, right behind the first.
constexpr size_t kMinimumFile = kPage + kSummedTail;

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t n) { out.insert(out.end(), bytes, bytes + n); }

void AppendI32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  PutI32(b, v);
  Append(out, b, 4);
}

// Where each packed text of the book goes, decided before anything is written
// so that the records can hold the offsets.
struct Packed {
  std::vector<uint8_t> bytes;
  // Counted from the start of the file, filler bytes included.
  int32_t offset = 0;
};

}  // namespace

// The index of a byte is its code, 0 to 14, which leaves 15 free as the escape. Reordering the
// table changes the packed bytes of the test books.
const CodeTable kTestCodeTable = {kLineEnd, ' ', 'e', 't', 'a', 'o', 'i', 'n',
                                  's',      'r', 'h', 'l', 'd', 'c', 'u'};

// The initial value of TestChapter::record, so a test needs to set just the flags or colours it
// looks at.
ChapterRecord TestChapter::DefaultRecord() {
  ChapterRecord r;
  r.PrintEnabled = 0;
  r.PositionsEnabled = 0;
  r.TextFg = 7;
  r.TextBg = 1;
  r.HighlightFg = 14;
  r.HyperFg = 15;
  r.HyperBg = 3;
  r.StatusFg = 0;
  r.StatusBg = 7;
  return r;
}

// Looks each byte up in the table and joins the nibbles in pairs, high half first. With
// kTestCodeTable the line "te" gives 3, 2 and 0 for its line end; the odd count is filled up with
// 15, and the result is 0x32 0x0F.
std::vector<uint8_t> PackLines(const std::vector<std::string>& lines, const CodeTable& table) {
  std::vector<uint8_t> nibbles;
  auto code = [&](uint8_t byte) {
    const auto* at = std::find(table.begin(), table.end(), byte);
    if (at != table.end()) {
      nibbles.push_back(static_cast<uint8_t>(at - table.begin()));
    } else {
      // A byte outside the table takes three nibbles: 'A' is 0x41 and becomes 15, 4, 1.
      nibbles.push_back(15);
      nibbles.push_back(static_cast<uint8_t>(byte >> 4));
      nibbles.push_back(static_cast<uint8_t>(byte & 15));
    }
  };
  for (const std::string& line : lines) {
    for (char c : line) code(static_cast<uint8_t>(c));
    code(kLineEnd);
  }
  if (nibbles.size() % 2 != 0) nibbles.push_back(15);  // a final escape emits nothing
  std::vector<uint8_t> packed;
  for (size_t i = 0; i < nibbles.size(); i += 2) {
    packed.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  }
  return packed;
}

std::vector<uint8_t> PackTestLines(const std::vector<std::string>& lines) { return PackLines(lines, kTestCodeTable); }

WrittenBook WriteTestBook(const std::string& path, const TestBook& book) {
  const size_t chapterCount = book.chapters.size();
  const uint8_t storedCount =
      book.chapterCountOverride ? *book.chapterCountOverride : static_cast<uint8_t>(chapterCount);
  // Follows the stored count, not the true one, so an overridden count still gets the layout that
  // a reader of that count expects.
  const bool oneRecordLayout = storedCount <= 1;

  std::vector<uint8_t> out(book.programSize, 0);
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>('a' + i % 26);
  if (book.mzHeader) {
    if (book.programSize < 6) throw std::invalid_argument("an MZ header needs 6 bytes");
    const size_t lastPage = book.programSize % kPage;
    // Rounded up, since a part page counts as a page: 1500 bytes give 3 pages with 476 bytes in
    // the last, and 1024 give 2 pages with 0, which in an MZ header means a full last page.
    const size_t pages = (book.programSize + kPage - 1) / kPage;
    out[0] = 'M';
    out[1] = 'Z';
    PutU16(&out[2], static_cast<uint16_t>(lastPage));
    PutU16(&out[4], static_cast<uint16_t>(pages));
  }
  const int64_t start = static_cast<int64_t>(out.size());

  // Offsets: header block, then the chapter table, then the texts, the
  // dictionary and the font, one behind the other.
  size_t at = out.size() + kHeaderBlockSize +
              (oneRecordLayout ? kChapterRecordSize : 4 + kBookHeaderSize);
  // The table lies right behind the header block, the 4-byte table offset and the book header; the
  // appends below must keep to that.
  const size_t tableOffset = at;
  if (!oneRecordLayout) at += chapterCount * kChapterRecordSize;

  std::vector<Packed> texts;
  for (const TestChapter& chapter : book.chapters) {
    Packed packed;
    packed.bytes = chapter.rawPacked ? *chapter.rawPacked : PackTestLines(chapter.lines);
    packed.offset = static_cast<int32_t>(at);
    // Advances by the true packed size. An overridden PackedSize changes the record alone, so the
    // parts behind it stay where their offsets say.
    at += packed.bytes.size();
    texts.push_back(std::move(packed));
  }

  std::vector<uint8_t> dictionary;
  // Stays 0 in the header block when the book has no dictionary.
  int64_t dictionaryOffset = 0;
  if (!book.dictionary.empty()) {
    dictionaryOffset = static_cast<int64_t>(at);
    const size_t entries = book.dictionary.size();
    DictionaryHeader header;
    header.EntryCount = static_cast<int16_t>(entries);
    header.CodeTable = kTestCodeTable;
    header.EntriesOffset = static_cast<int32_t>(kDictionaryHeaderSize);
    header.WindowFg = book.windowFg;
    header.WindowBg = book.windowBg;
    dictionary.resize(kDictionaryHeaderSize + entries * kDictionaryEntrySize);
    WriteDictionaryHeader(header, dictionary.data());
    for (size_t i = 0; i < entries; ++i) {
      const TestDefinition& d = book.dictionary[i];
      const std::vector<uint8_t> packed = PackTestLines(d.lines);
      size_t longest = 0;
      for (const std::string& line : d.lines) longest = std::max(longest, line.size());
      DictionaryEntry entry;
      entry.Word = d.word;
      // Counted from the start of the dictionary, not of the file. It must be read before the
      // packed text is appended below, while the size is still the place where that text will
      // begin.
      entry.DefinitionOffset = static_cast<int32_t>(dictionary.size());
      entry.PackedSize = static_cast<uint16_t>(packed.size());
      entry.LineCount = d.lineCount ? *d.lineCount : static_cast<uint8_t>(d.lines.size());
      entry.Width = d.width ? *d.width : static_cast<uint8_t>(longest);
      // The address is worked out anew for each entry because the insert below may move the
      // vector's storage.
      WriteDictionaryEntry(entry, dictionary.data() + kDictionaryHeaderSize + i * kDictionaryEntrySize);
      dictionary.insert(dictionary.end(), packed.begin(), packed.end());
    }
    at += dictionary.size();
  }

  int64_t fontOffset = 0;
  if (!book.font.empty()) {
    if (book.font.size() != kFontSize) throw std::invalid_argument("a font is 4096 bytes");
    fontOffset = static_cast<int64_t>(at);
    at += book.font.size();
  }

  // Completes a copy of the chapter's record, so the caller's book stays as it was. The overrides
  // win over the true offset and size.
  auto recordOf = [&](size_t i) {
    const TestChapter& chapter = book.chapters[i];
    ChapterRecord r = chapter.record;
    r.Title = chapter.title;
    r.CodeTable = kTestCodeTable;
    r.TextOffset = chapter.textOffsetOverride ? *chapter.textOffsetOverride : texts[i].offset;
    r.PackedSize = chapter.packedSizeOverride ? *chapter.packedSizeOverride
                                              : static_cast<uint16_t>(texts[i].bytes.size());
    return r;
  };

  uint8_t block[kHeaderBlockSize];
  WriteHeaderBlock(HeaderBlock{storedCount, static_cast<int32_t>(dictionaryOffset),
                               static_cast<int32_t>(fontOffset)},
                   block);
  Append(out, block, kHeaderBlockSize);
  uint8_t record[kChapterRecordSize];
  if (oneRecordLayout) {
    ChapterRecord r;
    // A book without chapters still stores a record, a default one, because the offsets above have
    // left room for it.
    if (chapterCount > 0) r = recordOf(0);
    WriteChapterRecord(r, record);
    Append(out, record, kChapterRecordSize);
  } else {
    AppendI32(out, static_cast<int32_t>(tableOffset));
    uint8_t header[kBookHeaderSize];
    WriteBookHeader(book.header, header);
    Append(out, header, kBookHeaderSize);
    for (size_t i = 0; i < chapterCount; ++i) {
      WriteChapterRecord(recordOf(i), record);
      Append(out, record, kChapterRecordSize);
    }
  }
  for (const Packed& packed : texts) out.insert(out.end(), packed.bytes.begin(), packed.bytes.end());
  out.insert(out.end(), dictionary.begin(), dictionary.end());
  out.insert(out.end(), book.font.begin(), book.font.end());

  // The trailing sum: the first 512 bytes and the 512 that start 517 bytes
  // before the end; the byte in front of the sum is not counted.
  if (out.size() + 5 < kMinimumFile) out.resize(kMinimumFile - 5, 0);
  out.push_back(0);
  // The final size, with the 4 bytes of the sum that are not there yet; the tail block is measured
  // back from this end.
  const size_t size = out.size() + 4;
  uint32_t sum = 0;
  for (size_t i = 0; i < kPage; ++i) sum += out[i];
  for (size_t i = size - kSummedTail; i < size - kSummedTail + kPage; ++i) sum += out[i];
  uint8_t trailer[4];
  PutU32(trailer, sum);
  Append(out, trailer, 4);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers opening as
  // well.
  if (!file) throw std::runtime_error("cannot write test book " + path);
  return {path, start, dictionaryOffset, fontOffset};
}

BookHeader TestHeader() {
  BookHeader h;
  h.TitleLines = {"The Test Book", "", ""};
  h.TitleAlign = 0;
  h.BoxStyle = 2;
  h.BoxPosition = 0;
  h.BoxFg = 14;
  h.BoxBg = 1;
  h.ShadowFg = 8;
  h.TitleFg = 15;
  h.TitleBg = 1;
  h.FillFg = 7;
  h.FillBg = 0;
  h.FillChar = 176;
  h.BottomLineFg = 0;
  h.BottomLineBg = 7;
  h.HelpFg = 15;
  h.HelpBg = 2;
  h.MenuColumn = 0;
  h.MenuTopRow = 0;
  h.MenuFrameStyle = 1;
  h.MenuFrameFg = 14;
  h.MenuFrameBg = 1;
  h.MenuItemFg = 7;
  h.MenuItemBg = 1;
  h.MenuBarFg = 15;
  h.MenuBarBg = 4;
  h.MenuHotFg = 14;
  return h;
}

// A count of 0 or less gives no lines.
std::vector<std::string> NumberedLines(int count, const std::string& prefix) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back(prefix + std::to_string(i));
  return lines;
}

// With a single title the one-record layout is written, and the header set here is then not
// stored.
TestBook BookOfChapters(const std::vector<std::string>& titles, int linesPerChapter) {
  TestBook book;
  book.header = TestHeader();
  for (size_t i = 0; i < titles.size(); ++i) {
    TestChapter chapter;
    chapter.title = titles[i];
    chapter.lines = NumberedLines(linesPerChapter, "Chapter " + std::to_string(i + 1) + " line ");
    book.chapters.push_back(std::move(chapter));
  }
  return book;
}

}  // namespace quire::test
