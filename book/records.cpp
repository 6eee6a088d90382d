// Reading and writing the stored records of a book byte for byte. The reader
// parses what OpenBook and the dictionary lookup read; quire-bind writes the
// same layouts. Offsets below are those of the stored records.
#include "book/records.h"

#include <algorithm>
#include <cstring>

namespace quire {
namespace {

// Field offsets of the BookHeader.
constexpr size_t kTitleLineStride = kMaxTitleLine + 1;
// Each title line takes 71 bytes, a length byte and 70 characters, so the three lie at 0, 71 and
// 142 and the single-byte fields begin at 3 * 71 = 213.
constexpr size_t kTitleAlignAt = 213;
constexpr size_t kOpeningCommandAt = 238;
// 238 + 71 = 309, and the 71 bytes from there end at 380, the size of the whole header.
constexpr size_t kClosingCommandAt = 309;

// Field offsets of the ChapterRecord.
constexpr size_t kChapterCodeTableAt = 51;
// The 15 code table bytes from 51 end at 65, so the four-byte text offset starts at 66, the
// two-byte packed size at 70 and the flags and colours at 72.
constexpr size_t kTextOffsetAt = 66;
constexpr size_t kChapterPackedSizeAt = 70;
constexpr size_t kPrintEnabledAt = 72;

// Field offsets of the DictionaryHeader and DictionaryEntry.
constexpr size_t kEntryCountAt = 4;
constexpr size_t kDictionaryCodeTableAt = 6;
constexpr size_t kEntriesOffsetAt = 21;
constexpr size_t kWindowFgAt = 25;
// The word's field fills bytes 0 to 30, one length byte and 30 characters.
constexpr size_t kDefinitionOffsetAt = 31;
constexpr size_t kEntryPackedSizeAt = 35;
constexpr size_t kLineCountAt = 37;
constexpr size_t kWidthAt = 38;

// These checks tie the literal offsets to the capacities and sizes in records.h: changing one
// without the other stops the build instead of shifting the fields behind it.
static_assert(kTitleAlignAt == 3 * kTitleLineStride);
static_assert(kClosingCommandAt + kTitleLineStride == kBookHeaderSize);
static_assert(kChapterCodeTableAt == kMaxChapterTitle + 1);
static_assert(kChapterCodeTableAt + kCodeTableSize == kTextOffsetAt);
static_assert(kDictionaryCodeTableAt + kCodeTableSize == kEntriesOffsetAt);
static_assert(kWindowFgAt + 2 == kDictionaryHeaderSize);
static_assert(kDefinitionOffsetAt == kMaxWord + 1);
static_assert(kWidthAt + 1 == kDictionaryEntrySize);

// The single-byte fields of the BookHeader from offset 213 to 237, in order.
constexpr size_t kHeaderByteCount = kOpeningCommandAt - kTitleAlignAt;
static_assert(kHeaderByteCount == 25);

// Works on a const header for writing and a mutable one for parsing.
template <typename Header>
auto HeaderBytes(Header& h) -> std::array<decltype(&h.TitleAlign), kHeaderByteCount> {
  // The order here is the stored order: entry i is the byte at 213 + i, so MenuColumn, entry 15,
  // lies at 228. Parsing and writing share the list, so two swapped names would still survive a
  // write and a read but would misread existing books. An entry left out would leave a null
  // pointer at the end of the array.
  return {&h.TitleAlign, &h.BoxStyle,     &h.BoxPosition,    &h.BoxFg,       &h.BoxBg,
          &h.ShadowFg,   &h.TitleFg,      &h.TitleBg,        &h.FillFg,      &h.FillBg,
          &h.FillChar,   &h.BottomLineFg, &h.BottomLineBg,   &h.HelpFg,      &h.HelpBg,
          &h.MenuColumn, &h.MenuTopRow,   &h.MenuFrameStyle, &h.MenuFrameFg, &h.MenuFrameBg,
          &h.MenuItemFg, &h.MenuItemBg,   &h.MenuBarFg,      &h.MenuBarBg,   &h.MenuHotFg};
}

// The single-byte fields of the ChapterRecord from offset 72 to 80, in order.
constexpr size_t kChapterByteCount = kChapterRecordSize - kPrintEnabledAt;
static_assert(kChapterByteCount == 9);

// As with HeaderBytes, the element type follows the constness of the record, and the pointers are
// good only as long as the record lives.
template <typename Record>
auto ChapterBytes(Record& r) -> std::array<decltype(&r.PrintEnabled), kChapterByteCount> {
  return {&r.PrintEnabled, &r.PositionsEnabled, &r.TextFg,   &r.TextBg,  &r.HighlightFg,
          &r.HyperFg,      &r.HyperBg,          &r.StatusFg, &r.StatusBg};
}

}  // namespace

// The bytes are joined one by one, so p needs no alignment and the host's byte order does not
// matter: 34 12 in hex gives 0x1234.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

int16_t ReadI16(const uint8_t* p) { return static_cast<int16_t>(ReadU16(p)); }

uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened to unsigned 32 bits first; as a plain int, a top byte of 128 or more
  // would be shifted into the sign bit.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

int32_t ReadI32(const uint8_t* p) { return static_cast<int32_t>(ReadU32(p)); }

void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The conversion to unsigned keeps the bit pattern, so -1 is stored as four FF bytes and ReadI32
// gives -1 again.
void PutI32(uint8_t* p, int32_t v) { PutU32(p, static_cast<uint32_t>(v)); }

std::string ReadPString(const uint8_t* p, size_t capacity) {
  // A length byte of 200 in a String[70] field gives 70 characters, so the read stays within the
  // field's 71 bytes.
  const size_t length = std::min<size_t>(p[0], capacity);
  return std::string(reinterpret_cast<const char*>(p + 1), length);
}

void PutPString(uint8_t* p, size_t capacity, std::string_view text) {
  const size_t length = std::min(text.size(), capacity);
  // The length must fit in one byte, so capacity may be at most 255; the largest used here is 70.
  p[0] = static_cast<uint8_t>(length);
  std::memcpy(p + 1, text.data(), length);
  // Together the three steps write capacity + 1 bytes whatever the text's length, so nothing left
  // in the buffer reaches the file and equal records give equal bytes.
  std::memset(p + 1 + length, 0, capacity - length);
}

HeaderBlock ParseHeaderBlock(const uint8_t* bytes) {
  HeaderBlock block;
  block.ChapterCount = bytes[0];
  block.DictionaryOffset = ReadI32(bytes + 1);
  block.FontOffset = ReadI32(bytes + 5);
  return block;
}

void WriteHeaderBlock(const HeaderBlock& block, uint8_t* out) {
  out[0] = block.ChapterCount;
  PutI32(out + 1, block.DictionaryOffset);
  PutI32(out + 5, block.FontOffset);
}

BookHeader ParseBookHeader(const uint8_t* bytes) {
  BookHeader header;
  for (size_t i = 0; i < header.TitleLines.size(); ++i) {
    header.TitleLines[i] = ReadPString(bytes + i * kTitleLineStride, kMaxTitleLine);
  }
  auto fields = HeaderBytes(header);
  // The pointers lead into the local header, so storing through them fills the fields that are
  // returned.
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = bytes[kTitleAlignAt + i];
  header.OpeningCommand = ReadPString(bytes + kOpeningCommandAt, kMaxTitleLine);
  header.ClosingCommand = ReadPString(bytes + kClosingCommandAt, kMaxTitleLine);
  return header;
}

void WriteBookHeader(const BookHeader& header, uint8_t* out) {
  for (size_t i = 0; i < header.TitleLines.size(); ++i) {
    PutPString(out + i * kTitleLineStride, kMaxTitleLine, header.TitleLines[i]);
  }
  const auto fields = HeaderBytes(header);
  for (size_t i = 0; i < fields.size(); ++i) out[kTitleAlignAt + i] = *fields[i];
  PutPString(out + kOpeningCommandAt, kMaxTitleLine, header.OpeningCommand);
  PutPString(out + kClosingCommandAt, kMaxTitleLine, header.ClosingCommand);
}

ChapterRecord ParseChapterRecord(const uint8_t* bytes) {
  ChapterRecord record;
  record.Title = ReadPString(bytes, kMaxChapterTitle);
  std::memcpy(record.CodeTable.data(), bytes + kChapterCodeTableAt, kCodeTableSize);
  record.TextOffset = ReadI32(bytes + kTextOffsetAt);
  // The size is read unsigned, since a packed text may reach 50000 bytes, which a signed 16-bit
  // value could not hold.
  record.PackedSize = ReadU16(bytes + kChapterPackedSizeAt);
  auto fields = ChapterBytes(record);
  for (size_t i = 0; i < fields.size(); ++i) *fields[i] = bytes[kPrintEnabledAt + i];
  return record;
}

void WriteChapterRecord(const ChapterRecord& record, uint8_t* out) {
  PutPString(out, kMaxChapterTitle, record.Title);
  std::memcpy(out + kChapterCodeTableAt, record.CodeTable.data(), kCodeTableSize);
  PutI32(out + kTextOffsetAt, record.TextOffset);
  PutU16(out + kChapterPackedSizeAt, record.PackedSize);
  const auto fields = ChapterBytes(record);
  for (size_t i = 0; i < fields.size(); ++i) out[kPrintEnabledAt + i] = *fields[i];
}

DictionaryHeader ParseDictionaryHeader(const uint8_t* bytes) {
  DictionaryHeader header;
  // The four bytes are carried along uninterpreted, so a header that is parsed and written again
  // keeps them.
  std::memcpy(header.Unused.data(), bytes, header.Unused.size());
  // The count is signed: a stored FF FF arrives as -1, and the cast in WriteDictionaryHeader
  // stores it as FF FF again.
  header.EntryCount = ReadI16(bytes + kEntryCountAt);
  std::memcpy(header.CodeTable.data(), bytes + kDictionaryCodeTableAt, kCodeTableSize);
  header.EntriesOffset = ReadI32(bytes + kEntriesOffsetAt);
  header.WindowFg = bytes[kWindowFgAt];
  header.WindowBg = bytes[kWindowFgAt + 1];
  return header;
}

void WriteDictionaryHeader(const DictionaryHeader& header, uint8_t* out) {
  std::memcpy(out, header.Unused.data(), header.Unused.size());
  PutU16(out + kEntryCountAt, static_cast<uint16_t>(header.EntryCount));
  std::memcpy(out + kDictionaryCodeTableAt, header.CodeTable.data(), kCodeTableSize);
  PutI32(out + kEntriesOffsetAt, header.EntriesOffset);
  out[kWindowFgAt] = header.WindowFg;
  out[kWindowFgAt + 1] = header.WindowBg;
}

DictionaryEntry ParseDictionaryEntry(const uint8_t* bytes) {
  DictionaryEntry entry;
  entry.Word = ReadPString(bytes, kMaxWord);
  entry.DefinitionOffset = ReadI32(bytes + kDefinitionOffsetAt);
  entry.PackedSize = ReadU16(bytes + kEntryPackedSizeAt);
  entry.LineCount = bytes[kLineCountAt];
  entry.Width = bytes[kWidthAt];
  return entry;
}

void WriteDictionaryEntry(const DictionaryEntry& entry, uint8_t* out) {
  PutPString(out, kMaxWord, entry.Word);
  PutI32(out + kDefinitionOffsetAt, entry.DefinitionOffset);
  PutU16(out + kEntryPackedSizeAt, entry.PackedSize);
  out[kLineCountAt] = entry.LineCount;
  out[kWidthAt] = entry.Width;
}

}  // namespace quire
