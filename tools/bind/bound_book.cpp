// Reading a bound book back; see bound_book.h. The book start comes from the
// file's stamp, else from a DOS header's load-image end, the two ways a book
// was ever appended to a reader.
#include "tools/bind/bound_book.h"

#include <algorithm>

#include "book/open_book.h"
#include "book/unpack_text.h"
#include "platform/io_error.h"
#include "platform/os_file.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"

namespace quire::bind {
namespace {

// Read back as far as the 16-bit line count goes, so that a text of more
// lines than the reader keeps is seen whole.
constexpr int kReadBackLines = 65535;

std::vector<std::string> Unpack(const std::vector<uint8_t>& packed, const CodeTable& table) {
  std::vector<LineRecord> records(kReadBackLines);
  uint16_t count = 0;
  UnpackText(records.data(), kReadBackLines, count, packed.data(), static_cast<uint16_t>(packed.size()), table);
  std::vector<std::string> lines;
  for (uint16_t i = 0; i < count; ++i) {
    lines.emplace_back(reinterpret_cast<const char*>(records[i].text), records[i].length);
  }
  return lines;
}

// The bytes at [at, at + size) that the file holds.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& file, int64_t at, size_t size) {
  if (at < 0 || static_cast<uint64_t>(at) >= file.size()) return {};
  const auto from = static_cast<size_t>(at);
  const size_t n = std::min(size, file.size() - from);
  return std::vector<uint8_t>(file.begin() + static_cast<long>(from), file.begin() + static_cast<long>(from + n));
}

}  // namespace

BoundBook ReadBoundBook(const std::string& path) {
  BoundBook book;
  book.path = path;
  try {
    const std::string bytes = ReadWholeFile(path);
    book.file.assign(bytes.begin(), bytes.end());
  } catch (const IoError& e) {
    Fail(path, 0, 0, std::string("cannot be read: ") + e.what());
  }
  const std::vector<uint8_t>& file = book.file;

  const std::vector<size_t> markers = FindStampMarkers(file);
  const std::optional<uint32_t> stamped = markers.empty() ? std::nullopt : StampOffsetAt(file, markers[0]);
  if (stamped && *stamped != 0) {
    book.bookStart = *stamped;
    book.startFrom = "stamp";
    book.stampAt = markers[0];
  } else if (file.size() >= 6 && file[0] == 'M' && file[1] == 'Z' && ReadU16(file.data() + 4) != 0) {
    const int64_t last = ReadU16(file.data() + 2);
    const int64_t pages = ReadU16(file.data() + 4);
    book.bookStart = last == 0 ? pages * 512 : (pages - 1) * 512 + last;
    book.startFrom = "DOS header";
  } else if (stamped) {
    Fail(path, 0, 0, "is an unbound Quire reader: it holds no book");
  } else {
    Fail(path, 0, 0, "holds no Quire stamp and no DOS header: no book to be found");
  }

  Arena arena;
  BookContext context;
  try {
    OpenBook(context, arena, path, book.bookStart);
  } catch (const IoError& e) {
    Fail(path, 0, 0, "the book's header block cannot be read at " + std::to_string(book.bookStart) + " (" +
                         e.what() + ")");
  }
  book.ChapterCount = file[static_cast<size_t>(book.bookStart)];
  book.DictionaryOffset = context.DictionaryOffset;
  book.FontOffset = context.FontOffset;
  book.header = context.header;
  const bool several = context.ChapterCount > 1;
  int64_t end = book.bookStart + static_cast<int64_t>(kHeaderBlockSize) +
                (several ? 4 + static_cast<int64_t>(kBookHeaderSize) : static_cast<int64_t>(kChapterRecordSize));
  if (several) {
    book.ChapterTableOffset = ReadI32(file.data() + book.bookStart + kHeaderBlockSize);
    end = std::max(end, int64_t{book.ChapterTableOffset} + int64_t{context.ChapterCount} * 81);
  }
  const int count = several ? context.ChapterCount : 1;
  for (int n = 1; n <= count; ++n) {
    BoundChapter chapter;
    chapter.record = several ? context.chapterTable[n] : context.singleRecord;
    const std::vector<uint8_t> packed = Slice(file, chapter.record.TextOffset, chapter.record.PackedSize);
    chapter.bytesPresent = packed.size();
    chapter.lines = Unpack(packed, chapter.record.CodeTable);
    end = std::max(end, int64_t{chapter.record.TextOffset} + chapter.record.PackedSize);
    book.chapters.push_back(std::move(chapter));
  }

  if (book.DictionaryOffset != 0) {
    const int64_t base = book.DictionaryOffset;
    const std::vector<uint8_t> header = Slice(file, base, kDictionaryHeaderSize);
    if (header.size() != kDictionaryHeaderSize) Fail(path, 0, 0, "the dictionary header lies beyond the end of the file");
    book.dictionary = ParseDictionaryHeader(header.data());
    end = std::max(end, base + static_cast<int64_t>(kDictionaryHeaderSize));
    const int entryCount = std::min<int>(book.dictionary->EntryCount, kMaxDictionaryEntries);
    for (int k = 0; k < entryCount; ++k) {
      const int64_t at = base + book.dictionary->EntriesOffset + int64_t{k} * static_cast<int64_t>(kDictionaryEntrySize);
      const std::vector<uint8_t> bytes = Slice(file, at, kDictionaryEntrySize);
      if (bytes.size() != kDictionaryEntrySize) Fail(path, 0, 0, "dictionary entry " + std::to_string(k + 1) + " lies beyond the end of the file");
      BoundEntry entry;
      entry.entry = ParseDictionaryEntry(bytes.data());
      const int64_t definitionAt = base + entry.entry.DefinitionOffset;
      const std::vector<uint8_t> packed = Slice(file, definitionAt, entry.entry.PackedSize);
      entry.bytesPresent = packed.size();
      entry.lines = Unpack(packed, book.dictionary->CodeTable);
      end = std::max({end, at + static_cast<int64_t>(kDictionaryEntrySize), definitionAt + entry.entry.PackedSize});
      book.entries.push_back(std::move(entry));
    }
  }
  if (book.FontOffset != 0) {
    const std::vector<uint8_t> font = Slice(file, book.FontOffset, kFontSize);
    if (font.size() != kFontSize) Fail(path, 0, 0, "the font lies beyond the end of the file");
    book.font = font;
    end = std::max(end, int64_t{book.FontOffset} + static_cast<int64_t>(kFontSize));
  }
  book.blocksEnd = end;

  if (file.size() >= kMinimumBoundSize) {
    book.sumChecked = true;
    book.storedSum = ReadU32(file.data() + file.size() - kTrailingSumSize);
    book.computedSum = SelfCheckSum(file);
  }
  return book;
}

}  // namespace quire::bind
