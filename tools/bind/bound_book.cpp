// Reading a bound book back; see bound_book.h. The book start comes from the
// file's stamp, else from a DOS header's load-image end, the two ways a book
// was ever appended to a reader (book/bound_file.h has the rule).
#include "tools/bind/bound_book.h"

#include <algorithm>

#include "book/bound_file.h"
#include "book/format.h"
#include "book/open_book.h"
#include "book/unpack_text.h"
#include "system/io_error.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/source_file.h"

namespace quire::bind {
namespace {

// The lines of `packed` the reader keeps (at most `capacity`), and how many
// the bytes hold in all.
void Unpack(const std::vector<uint8_t>& packed, const CodeTable& table, int capacity, BoundText& text) {
  // UnpackText writes into a fixed array of `capacity` records and reports the number filled in
  // count, so only those are copied out. The narrowing of packed.size() loses nothing, because
  // ReadText has already cut the bytes to a buffer of at most 50,000.
  std::vector<LineRecord> records(static_cast<size_t>(capacity));
  uint16_t count = 0;
  UnpackText(records.data(), capacity, count, packed.data(), static_cast<uint16_t>(packed.size()), table);
  for (uint16_t i = 0; i < count; ++i) {
    text.lines.emplace_back(reinterpret_cast<const char*>(records[i].text), records[i].length);
  }
  // Count the line ends the way the unpacker finds them.
  size_t lines = 0;
  // These three outlive the loop over bytes because an escaped character may start in one byte and
  // end in the next. phase tells which half of it comes next.
  bool escape = false;
  int phase = 0;
  unsigned high = 0;
  for (const uint8_t byte : packed) {
    for (const unsigned nibble : {static_cast<unsigned>(byte >> 4), static_cast<unsigned>(byte & 0x0F)}) {
      if (escape) {
        if (phase == 0) {
          // The two nibbles after an escape spell one character, high half first: 4 and then 1
          // give 4 * 16 + 1 = 65. They are never looked up in the table, so an escaped line end
          // has to be recognised by its value.
          high = nibble * 16;
        } else {
          if (high + nibble == kLineEnd) ++lines;
          escape = false;
        }
        // After the second half phase is back at 0, ready for the next escape.
        phase ^= 1;
      } else if (nibble == kEscapeNibble) {
        escape = true;
      } else if (table[nibble] == kLineEnd) {
        ++lines;
      }
    }
  }
  // This may be greater than lines.size(), which stops at `capacity`; TellTextProblems uses it to
  // find texts with too many lines.
  text.linesInText = lines;
}

// The bytes at [at, at + size) that the file holds.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& file, int64_t at, size_t size) {
  // The sign is tested before the cast, since offsets come from the file and a negative one would
  // turn into a huge position.
  if (at < 0 || static_cast<uint64_t>(at) >= file.size()) return {};
  const auto from = static_cast<size_t>(at);
  // A block that runs over the end comes back short, not refused: 20 bytes wanted at 90 of a
  // 100-byte file give 10. Callers compare the size they get with the size they asked for.
  const size_t n = std::min(size, file.size() - from);
  return std::vector<uint8_t>(file.begin() + static_cast<long>(from),
                              file.begin() + static_cast<long>(from + n));
}

// Reads one packed text at `at` as the reader does.
void ReadText(const std::vector<uint8_t>& file, int64_t at, uint16_t packedSize, size_t buffer, int capacity,
              const CodeTable& table, BoundText& text) {
  // The two limits are told apart. A packed size of 60,000 with a buffer of 50,000 sets packedCut
  // and wants 50,000; if the file holds only 30,000 of those, beyondEnd is set too and the 30,000
  // are still unpacked.
  const size_t wanted = std::min<size_t>(packedSize, buffer);
  text.packedCut = packedSize > buffer;
  const std::vector<uint8_t> packed = Slice(file, at, wanted);
  text.bytesRead = packed.size();
  text.beyondEnd = packed.size() < wanted;
  Unpack(packed, table, capacity, text);
}

// "chapters 1, 2 and 3", "chapters 1, 2, 3, 4, 5 and 245 more".
std::string Numbers(const char* one, const char* many, const std::vector<size_t>& numbers) {
  std::string text = numbers.size() == 1 ? one : many;
  constexpr size_t kNamed = 5;
  // Six numbers are all named, so the text never ends in "and 1 more"; seven give five names and
  // "and 2 more".
  const size_t named = numbers.size() > kNamed + 1 ? kNamed : numbers.size();
  for (size_t i = 0; i < named; ++i) {
    // The word "and" stands before the last name only when nothing is left over, because the
    // remainder brings its own.
    text += i == 0 ? " " : (i + 1 == named && named == numbers.size() ? " and " : ", ");
    text += std::to_string(numbers[i]);
  }
  if (named < numbers.size()) text += " and " + Thousands(numbers.size() - named) + " more";
  return text;
}

// The numbers count from 1, as chapters and definitions are named in messages, not from 0 as in
// the vector.
template <typename T, typename Pred>
std::vector<size_t> Which(const std::vector<T>& items, Pred pred) {
  std::vector<size_t> numbers;
  for (size_t i = 0; i < items.size(); ++i) {
    if (pred(items[i])) numbers.push_back(i + 1);
  }
  return numbers;
}

// Gives one sentence for each kind of problem, however many texts share it. Runs after the
// chapters and entries are all read, since it only looks at what ReadText and Unpack noted in
// them.
void TellTextProblems(BoundBook& book) {
  auto tell = [&book](const std::vector<size_t>& numbers, const std::string& text) {
    // The sentence is built even when no text has the problem, and is dropped here.
    if (!numbers.empty()) book.problems.push_back(text);
  };
  const auto& c = book.chapters;
  const auto& e = book.entries;
  std::vector<size_t> n = Which(c, [](const BoundChapter& x) { return x.packedCut; });
  tell(n, Numbers("chapter", "chapters", n) +
              ": a packed size over 50,000 bytes; the reader reads the first 50,000");
  n = Which(c, [](const BoundChapter& x) { return x.beyondEnd; });
  tell(n, Numbers("chapter", "chapters", n) + ": the text runs past the end of the file");
  n = Which(c, [](const BoundChapter& x) { return x.linesInText > static_cast<size_t>(kMaxChapterLines); });
  tell(n, Numbers("chapter", "chapters", n) +
              ": more than 790 lines; the reader keeps the first 790, and so does "
              "this reading");
  n = Which(e, [](const BoundEntry& x) { return x.packedCut; });
  tell(n, Numbers("definition", "definitions", n) +
              ": a packed size over 2,000 bytes; the reader reads the first 2,000");
  n = Which(e, [](const BoundEntry& x) { return x.beyondEnd; });
  tell(n, Numbers("definition", "definitions", n) + ": the definition runs past the end of the file");
  n = Which(e, [](const BoundEntry& x) { return x.linesInText > static_cast<size_t>(kMaxDefinitionLines); });
  tell(n, Numbers("definition", "definitions", n) +
              ": more than 19 lines; the reader keeps the first 19, and so does this reading");
  n = Which(e, [](const BoundEntry& x) { return x.entry.LineCount > kMaxDefinitionLines; });
  tell(n, Numbers("definition", "definitions", n) + ": a line count over 19; the window shows at most 19");
}

// Where the book starts in book.file: at the offset its stamp holds, or
// else where the DOS header says the program ends. Neither: the file is
// refused.
void FindBookStart(BoundBook& book) {
  // stampAt is set only when the stamp gives the start, so it stays empty for a book found through
  // its DOS header.
  const BookStart start = LocateBook(book.file, kStampMarkerBytes);
  switch (start.from) {
    case BookStart::From::Stamp:
      book.bookStart = start.at;
      book.startFrom = "stamp";
      book.stampAt = start.stampAt;
      break;
    case BookStart::From::DosHeader:
      book.bookStart = start.at;
      book.startFrom = "DOS header";
      break;
    case BookStart::From::UnboundStamp: Fail(book.path, 0, 0, "is an unbound Quire reader: it holds no book");
    case BookStart::From::Nothing:
      Fail(book.path, 0, 0, "holds no Quire stamp and no DOS header: no book to be found");
  }
}

// Reads the dictionary at book.DictionaryOffset, its header and each entry
// with its definition; gives end moved past every byte it read.
int64_t ReadDictionary(BoundBook& book, int64_t end) {
  const std::vector<uint8_t>& file = book.file;
  const int64_t base = book.DictionaryOffset;
  const std::vector<uint8_t> header = Slice(file, base, kDictionaryHeaderSize);
  // A header cut short leaves book.dictionary unset and no entries read, and end does not move.
  if (header.size() != kDictionaryHeaderSize) {
    book.problems.push_back("the dictionary header lies beyond the end of the file");
    return end;
  }
  book.dictionary = ParseDictionaryHeader(header.data());
  end = std::max(end, base + static_cast<int64_t>(kDictionaryHeaderSize));
  if (book.dictionary->EntryCount > kMaxDictionaryEntries) {
    book.problems.push_back(
        "the dictionary counts " + Thousands(static_cast<unsigned>(book.dictionary->EntryCount)) +
        " entries, more than the 1,500 it holds; the reader reads the first 1,500, and so "
        "does this reading");
  }
  const int entryCount = std::min<int>(book.dictionary->EntryCount, kMaxDictionaryEntries);
  for (int k = 0; k < entryCount; ++k) {
    // EntriesOffset and DefinitionOffset count from the start of the dictionary, while the offsets
    // in the header block and chapter records count from the start of the file. The sum is made in
    // 64 bits so that a damaged offset cannot overflow it.
    const int64_t at =
        base + book.dictionary->EntriesOffset + int64_t{k} * static_cast<int64_t>(kDictionaryEntrySize);
    const std::vector<uint8_t> bytes = Slice(file, at, kDictionaryEntrySize);
    // Offsets rise with k, so once one entry runs over the end of the file the later ones do too,
    // and one problem speaks for them all.
    if (bytes.size() != kDictionaryEntrySize) {
      book.problems.push_back("dictionary entry " + std::to_string(k + 1) +
                              " and those after it lie beyond the end of the file");
      break;
    }
    BoundEntry entry;
    entry.entry = ParseDictionaryEntry(bytes.data());
    const int64_t definitionAt = base + entry.entry.DefinitionOffset;
    ReadText(file, definitionAt, entry.entry.PackedSize, kMaxPackedDefinition, kMaxDefinitionLines,
             book.dictionary->CodeTable, entry);
    // Definitions may lie in any order, hence the maximum. The stored PackedSize counts in full,
    // even where less was read: a definition at 1,000 with a size of 2,500 moves end to 3,500,
    // though at most 2,000 bytes are unpacked.
    end = std::max(
        {end, at + static_cast<int64_t>(kDictionaryEntrySize), definitionAt + entry.entry.PackedSize});
    book.entries.push_back(std::move(entry));
  }
  return end;
}

// Reads the font at book.FontOffset; gives end moved past it.
int64_t ReadFont(BoundBook& book, int64_t end) {
  const std::vector<uint8_t>& file = book.file;
  const std::vector<uint8_t> font = Slice(file, book.FontOffset, kFontSize);
  // The font is kept whole or not at all; a partial one leaves book.font empty.
  if (font.size() != kFontSize) {
    book.problems.push_back("the font lies beyond the end of the file");
    return end;
  }
  book.font = font;
  end = std::max(end, int64_t{book.FontOffset} + static_cast<int64_t>(kFontSize));
  return end;
}

// The whole file at path, which may be no larger than a reader with the
// largest book; a file that cannot be read is refused.
std::vector<uint8_t> ReadBookFile(const std::string& path) {
  const ReadResult read =
      ReadLimitedFile(path, kMaxBoundBookBytes, "a bound book",
                      "a reader of at most 256 MiB and the largest book the format holds");
  if (!read.error.empty()) Fail(path, 0, 0, read.error);
  return std::vector<uint8_t>(read.bytes.begin(), read.bytes.end());
}

}  // namespace

// The start has to be found before OpenBook can read the header block there, and the offsets it
// yields lead to the chapters, dictionary and font. Damage met after that point is added to
// problems and the reading goes on; only failures up to OpenBook refuse the file.
BoundBook ReadBoundBook(const std::string& path) {
  BoundBook book;
  book.path = path;
  book.file = ReadBookFile(path);
  const std::vector<uint8_t>& file = book.file;

  FindBookStart(book);

  Arena arena;
  BookContext context;
  try {
    OpenBook(context, arena, path, book.bookStart);
  } catch (const IoError& e) {
    Fail(path, 0, 0,
         "the book's header block cannot be read at " + std::to_string(book.bookStart) + " (" + e.what() +
             ")");
  }
  // The count byte is taken raw from the file, so that a stored 252 can be reported; the loops
  // below go by context.ChapterCount.
  book.ChapterCount = file[static_cast<size_t>(book.bookStart)];
  book.DictionaryOffset = context.DictionaryOffset;
  book.FontOffset = context.FontOffset;
  book.header = context.header;
  const bool several = context.ChapterCount > 1;
  if (book.ChapterCount > kMaxChapters) {
    book.problems.push_back(
        "the header block counts " + std::to_string(book.ChapterCount) +
        " chapters, more than the 250 a book holds; the reader reads the first 250, and so does "
        "this reading");
  }
  // The header block is followed by a 4-byte table offset and the BookHeader when there are
  // several chapters, or by the single chapter's record when there is one.
  int64_t end =
      book.bookStart + static_cast<int64_t>(kHeaderBlockSize) +
      (several ? 4 + static_cast<int64_t>(kBookHeaderSize) : static_cast<int64_t>(kChapterRecordSize));
  if (several) {
    book.ChapterTableOffset = ReadI32(file.data() + book.bookStart + kHeaderBlockSize);
    // The table takes 81 bytes a chapter: three chapters at offset 1,000 end at 1,243.
    end = std::max(end, int64_t{book.ChapterTableOffset} + int64_t{context.ChapterCount} * 81);
  }
  const int count = several ? context.ChapterCount : 1;
  for (int n = 1; n <= count; ++n) {
    BoundChapter chapter;
    // The chapter table is indexed from 1, like the chapter numbers.
    chapter.record = several ? context.chapterTable[n] : context.singleRecord;
    ReadText(file, chapter.record.TextOffset, chapter.record.PackedSize, kMaxPackedText, kMaxChapterLines,
             chapter.record.CodeTable, chapter);
    end = std::max(end, int64_t{chapter.record.TextOffset} + chapter.record.PackedSize);
    book.chapters.push_back(std::move(chapter));
  }

  // An offset of 0 means the book has no such block.
  if (book.DictionaryOffset != 0) end = ReadDictionary(book, end);
  if (book.FontOffset != 0) end = ReadFont(book, end);
  book.blocksEnd = end;
  TellTextProblems(book);

  // For a shorter file both sums stay 0, and their being equal means nothing unless sumChecked is
  // set. A sum that differs is not added to problems.
  if (file.size() >= kMinimumBoundSize) {
    book.sumChecked = true;
    book.storedSum = StoredSum(file);
    book.computedSum = SelfCheckSum(file);
  }
  return book;
}

}  // namespace quire::bind
