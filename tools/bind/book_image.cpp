// The layout of a bound book and its writing; see book_image.h. Blocks are
// laid out in the order the reader meets them: header block (and, for two or
// more chapters, the BookHeader), chapter table, chapter texts in chapter
// order, dictionary header, entries and definitions, font; then the sum.
#include "tools/bind/book_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "book/bound_file.h"
#include "book/pack_text.h"
#include "system/cp437.h"
#include "system/os_file.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/manifest_fields.h"
#include "tools/bind/source_file.h"

namespace quire::bind {
namespace {

void Append(std::vector<uint8_t>& out, const uint8_t* bytes, size_t n) {
  out.insert(out.end(), bytes, bytes + n);
}

int32_t Offset(int64_t at) {
  if (at > std::numeric_limits<int32_t>::max()) {
    throw BindError("the book would reach beyond the 2 GiB that its 32-bit offsets address");
  }
  return static_cast<int32_t>(at);
}

// The line of a text where its packed size first passes `limit` bytes.
size_t LineOverLimit(const TextSource& text, const CodeTable& table, size_t limit) {
  std::array<bool, 256> inTable{};
  for (const uint8_t b : table) inTable[b] = true;
  size_t nibbles = 0;
  size_t line = 0;
  for (; line < text.lines.size(); ++line) {
    for (const char c : text.lines[line]) nibbles += inTable[static_cast<uint8_t>(c)] ? 1 : 3;
    nibbles += inTable[kLineEnd] ? 1 : 3;
    if ((nibbles + 1) / 2 > limit) break;
  }
  return line;
}

// Over `limit` packed bytes: told at the line where the packed size first
// passes it.
void TellOverLimit(const TextSource& text, const CodeTable& table, size_t packedSize, size_t limit,
                   const std::string& what, Diagnostics& diagnostics) {
  const size_t line = LineOverLimit(text, table, limit);
  SourcePoint at{text.origin.line + static_cast<long>(line), 1};
  if (line < text.lineStarts.size()) at = text.lineStarts[line];
  diagnostics.Error(text.origin.name, at,
                    what + " packs to " + Thousands(packedSize) + " bytes, over the " + Thousands(limit) +
                        " it may take (the limit is passed in this line)");
}

// Packs one text; over `limit` bytes is a BindError.
std::vector<uint8_t> PackChecked(const TextSource& text, const CodeTable& table, size_t limit,
                                 const std::string& what) {
  std::vector<uint8_t> packed = PackText(text.lines, table);
  if (packed.size() <= limit) return packed;
  Diagnostics diagnostics;
  TellOverLimit(text, table, packed.size(), limit, what, diagnostics);
  throw BindError(Format(diagnostics.Sorted().front()));
}

CodeTable DictionaryCodeTable(const DictionarySource& d) {
  ByteCounts counts{};
  for (const EntrySource& e : d.entries) CountBytes(e.definition.lines, counts);
  return BuildCodeTable(counts);
}

}  // namespace

bool IsCommandDefinition(const EntrySource& entry) {
  const std::vector<std::string>& lines = entry.definition.lines;
  const size_t considered =
      std::min<size_t>(lines.size(), entry.lineCount.value_or(static_cast<uint8_t>(lines.size())));
  for (size_t i = 0; i < considered; ++i) {
    if (lines[i].size() >= 2 && lines[i][1] == '#') return true;
  }
  return false;
}

uint8_t DefinitionWidth(const EntrySource& entry) {
  if (entry.width) return *entry.width;
  size_t width = 0;
  for (const std::string& line : entry.definition.lines) width = std::max(width, line.size());
  return static_cast<uint8_t>(std::min<size_t>(width, kMaxDefinitionWidth));
}

namespace {

// Packs each chapter's text with a code table of its own, and gives the
// packed texts; records gets each chapter's record with its table and
// packed size (its offset is set once every size is known).
std::vector<std::vector<uint8_t>> PackChapters(const BookSource& book, std::vector<ChapterRecord>& records) {
  std::vector<std::vector<uint8_t>> texts;
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const ChapterSource& chapter = book.chapters[n];
    ChapterRecord record = chapter.record;
    record.CodeTable = BuildCodeTable(chapter.text.lines);
    texts.push_back(
        PackChecked(chapter.text, record.CodeTable, kMaxPackedText, "chapter " + std::to_string(n + 1)));
    record.PackedSize = static_cast<uint16_t>(texts.back().size());
    records.push_back(std::move(record));
  }
  return texts;
}

// The dictionary block: its header, the entry table and the packed
// definitions, one code table for all of them; every offset in it is from
// the block's start.
std::vector<uint8_t> DictionaryBlock(const DictionarySource& d) {
  std::vector<uint8_t> dictionary;
  if (d.entries.size() > static_cast<size_t>(kMaxDictionaryEntries)) {
    throw BindError(std::to_string(d.entries.size()) +
                    " dictionary entries: a dictionary holds at most 1,500");
  }
  DictionaryHeader header;
  header.EntryCount = static_cast<int16_t>(d.entries.size());
  header.CodeTable = DictionaryCodeTable(d);
  header.EntriesOffset = static_cast<int32_t>(kDictionaryHeaderSize);
  header.WindowFg = d.WindowFg;
  header.WindowBg = d.WindowBg;
  dictionary.resize(kDictionaryHeaderSize + d.entries.size() * kDictionaryEntrySize);
  WriteDictionaryHeader(header, dictionary.data());
  for (size_t k = 0; k < d.entries.size(); ++k) {
    const EntrySource& e = d.entries[k];
    const std::vector<uint8_t> packed =
        PackChecked(e.definition, header.CodeTable, kMaxPackedDefinition,
                    "the definition of '" + Cp437ToUtf8(e.word, ZeroByte::Nul) + "'");
    DictionaryEntry entry;
    entry.Word = e.word;
    entry.DefinitionOffset = Offset(static_cast<int64_t>(dictionary.size()));
    entry.PackedSize = static_cast<uint16_t>(packed.size());
    entry.LineCount = e.lineCount.value_or(static_cast<uint8_t>(e.definition.lines.size()));
    entry.Width = DefinitionWidth(e);
    WriteDictionaryEntry(entry, dictionary.data() + kDictionaryHeaderSize + k * kDictionaryEntrySize);
    dictionary.insert(dictionary.end(), packed.begin(), packed.end());
  }
  return dictionary;
}

}  // namespace

std::vector<uint8_t> LayOutBook(const BookSource& book, int64_t bookStart) {
  const size_t count = book.chapters.size();
  if (count == 0) throw BindError("a book needs at least one chapter");
  if (count > static_cast<size_t>(kMaxChapters)) {
    throw BindError(std::to_string(count) + " chapters: a book holds at most 250");
  }
  const bool several = count > 1;

  // Pack every text first: their sizes decide the offsets.
  std::vector<ChapterRecord> records;
  const std::vector<std::vector<uint8_t>> texts = PackChapters(book, records);

  const int64_t headerEnd =
      bookStart + static_cast<int64_t>(kHeaderBlockSize) +
      (several ? 4 + static_cast<int64_t>(kBookHeaderSize) : static_cast<int64_t>(kChapterRecordSize));
  const int64_t tableAt = headerEnd;
  int64_t at = several ? tableAt + static_cast<int64_t>(count * kChapterRecordSize) : headerEnd;
  for (size_t n = 0; n < count; ++n) {
    records[n].TextOffset = Offset(at);
    at += static_cast<int64_t>(texts[n].size());
  }

  // The dictionary: one code table for every definition.
  std::vector<uint8_t> dictionary;
  int32_t dictionaryOffset = 0;
  if (book.dictionary) {
    dictionary = DictionaryBlock(*book.dictionary);
    dictionaryOffset = Offset(at);
    at += static_cast<int64_t>(dictionary.size());
  }

  int32_t fontOffset = 0;
  if (book.font) {
    if (book.font->size() != kFontSize) throw BindError("the font block must be 4,096 bytes");
    fontOffset = Offset(at);
    at += static_cast<int64_t>(kFontSize);
  }
  Offset(at + static_cast<int64_t>(kTrailingSumSize));

  std::vector<uint8_t> out;
  uint8_t block[kHeaderBlockSize];
  WriteHeaderBlock({static_cast<uint8_t>(count), dictionaryOffset, fontOffset}, block);
  Append(out, block, sizeof block);
  uint8_t record[kChapterRecordSize];
  if (several) {
    uint8_t tableOffset[4];
    PutI32(tableOffset, Offset(tableAt));
    Append(out, tableOffset, sizeof tableOffset);
    uint8_t header[kBookHeaderSize];
    WriteBookHeader(book.header, header);
    Append(out, header, sizeof header);
  }
  for (const ChapterRecord& r : records) {
    WriteChapterRecord(r, record);
    Append(out, record, sizeof record);
  }
  for (const auto& text : texts) out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), dictionary.begin(), dictionary.end());
  if (book.font) out.insert(out.end(), book.font->begin(), book.font->end());
  return out;
}

// The size PackText gives the lines with the table, from their byte counts
// alone: a nibble for each byte in the table, three for any other, and the
// last byte filled out.
size_t PackedSizeOf(const ByteCounts& counts, const CodeTable& table) {
  std::array<bool, 256> inTable{};
  for (const uint8_t b : table) inTable[b] = true;
  uint64_t nibbles = 0;
  for (size_t b = 0; b < counts.size(); ++b) nibbles += counts[b] * (inTable[b] ? 1 : 3);
  return static_cast<size_t>((nibbles + 1) / 2);
}

void CheckPackedSizes(const BookSource& book, Diagnostics& diagnostics) {
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const TextSource& text = book.chapters[n].text;
    ByteCounts counts{};
    CountBytes(text.lines, counts);
    const CodeTable table = BuildCodeTable(counts);
    const size_t size = PackedSizeOf(counts, table);
    if (size > static_cast<size_t>(kMaxPackedText)) {
      TellOverLimit(text, table, size, kMaxPackedText, "chapter " + std::to_string(n + 1), diagnostics);
    }
  }
  if (!book.dictionary) return;
  const CodeTable table = DictionaryCodeTable(*book.dictionary);
  for (const EntrySource& e : book.dictionary->entries) {
    ByteCounts counts{};
    CountBytes(e.definition.lines, counts);
    const size_t size = PackedSizeOf(counts, table);
    if (size > static_cast<size_t>(kMaxPackedDefinition)) {
      TellOverLimit(e.definition, table, size, kMaxPackedDefinition,
                    "the definition of '" + Cp437ToUtf8(e.word, ZeroByte::Nul) + "'", diagnostics);
    }
  }
}

ReaderImage ReaderFromBytes(std::vector<uint8_t> bytes, const std::string& name) {
  const std::vector<size_t> markers = FindStampMarkers(bytes, kStampMarkerBytes);
  if (markers.empty()) Fail(name, 0, 0, "holds no Quire stamp: it is not a Quire reader");
  if (markers.size() > 1) {
    Fail(name, 0, 0,
         "the stamp's marker occurs " + std::to_string(markers.size()) +
             " times: there must be exactly one to patch");
  }
  const std::optional<uint32_t> offset = StampOffsetAt(bytes, markers[0]);
  if (!offset) Fail(name, 0, 0, "its stamp is cut off by the end of the file");
  if (*offset != 0) {
    Fail(name, 0, 0,
         "already holds a book (its stamp says the book starts at " + std::to_string(*offset) +
             "): bind to an unbound reader");
  }
  if (bytes.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    Fail(name, 0, 0, "too large for the book's 32-bit offsets");
  }
  ReaderImage reader;
  reader.name = name;
  reader.stampAt = markers[0];
  reader.bytes = std::move(bytes);
  return reader;
}

ReaderImage LoadReader(const std::string& path) {
  const ReadResult read =
      ReadLimitedFile(path, kMaxReaderBytes, "a reader", "the reader as built is a few MiB");
  if (!read.error.empty()) Fail(path, 0, 0, "the reader " + read.error);
  return ReaderFromBytes(std::vector<uint8_t>(read.bytes.begin(), read.bytes.end()), path);
}

std::vector<uint8_t> BindBook(const ReaderImage& reader, const BookSource& book) {
  const auto bookStart = static_cast<int64_t>(reader.bytes.size());
  const std::vector<uint8_t> blocks = LayOutBook(book, bookStart);
  std::vector<uint8_t> file = reader.bytes;
  PutU32(file.data() + reader.stampAt + kStampOffsetAt, static_cast<uint32_t>(bookStart));
  file.insert(file.end(), blocks.begin(), blocks.end());
  // A file too short for the self-check's two ranges gets zero bytes, which
  // no offset reaches, before its sum.
  if (file.size() + kTrailingSumSize < kMinimumBoundSize)
    file.resize(kMinimumBoundSize - kTrailingSumSize, 0);
  file.resize(file.size() + kTrailingSumSize);
  PutU32(file.data() + file.size() - kTrailingSumSize, SelfCheckSum(file));
  return file;
}

void WriteBoundFile(const std::string& path, const std::vector<uint8_t>& bytes, unsigned mode) {
  // Through a link to its target, in the target's folder, so that the rename
  // replaces the target and leaves the link.
  const std::string target = OutputTarget(path);
  struct stat st {};
  if (::lstat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    Fail(path, 0, 0, "is not a regular file: a book is written only to a regular file or a new name");
  const auto failure = WriteReplacing(target, bytes.data(), bytes.size(), mode);
  if (!failure) return;
  // A file that could not be made is told without its step, as before.
  const std::string step =
      std::string_view(failure->step) == "create" ? "" : std::string(" (") + failure->step + ")";
  Fail(path, 0, 0, "cannot be written" + step + ": " + std::strerror(failure->error));
}

}  // namespace quire::bind
