// The stored records of a book, field by field as they lie in the file, and
// their little-endian reading and writing. The reader and quire-bind share
// these definitions, so the format is written down once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quire {

// Capacities of the reader's buffers, which are the format's limits.
inline constexpr int kMaxChapters = 250;
inline constexpr int kMaxPackedText = 50000;
inline constexpr int kMaxChapterLines = 790;
inline constexpr int kMaxLineLength = 81;
inline constexpr int kMaxDictionaryEntries = 1500;
inline constexpr int kMaxPackedDefinition = 2000;
inline constexpr int kMaxDefinitionLines = 19;
inline constexpr int kMaxDefinitionWidth = 78;  // what the 80-column screen holds in a frame
inline constexpr int kMaxTitleLine = 70;        // also a command line
inline constexpr int kMaxChapterTitle = 50;
inline constexpr int kMaxWord = 30;

inline constexpr size_t kHeaderBlockSize = 9;  // ChapterCount, DictionaryOffset, FontOffset
inline constexpr size_t kBookHeaderSize = 380;
inline constexpr size_t kChapterRecordSize = 81;
inline constexpr size_t kDictionaryHeaderSize = 27;
inline constexpr size_t kDictionaryEntrySize = 39;
inline constexpr size_t kCodeTableSize = 15;
inline constexpr size_t kFontSize = 4096;
inline constexpr size_t kTrailingSumSize = 4;
inline constexpr uint8_t kLineEnd = 234;

using CodeTable = std::array<uint8_t, kCodeTableSize>;

// The 9 bytes at the book start offset.
struct HeaderBlock {
  uint8_t ChapterCount = 0;
  int32_t DictionaryOffset = 0;
  int32_t FontOffset = 0;
};

struct BookHeader {
  std::array<std::string, 3> TitleLines;  // String[70] each
  uint8_t TitleAlign = 0;
  uint8_t BoxStyle = 0;
  uint8_t BoxPosition = 0;
  uint8_t BoxFg = 0, BoxBg = 0;
  uint8_t ShadowFg = 0;
  uint8_t TitleFg = 0, TitleBg = 0;
  uint8_t FillFg = 0, FillBg = 0;
  uint8_t FillChar = 0;
  uint8_t BottomLineFg = 0, BottomLineBg = 0;
  uint8_t HelpFg = 0, HelpBg = 0;
  uint8_t MenuColumn = 0;
  uint8_t MenuTopRow = 0;
  uint8_t MenuFrameStyle = 0;
  uint8_t MenuFrameFg = 0, MenuFrameBg = 0;
  uint8_t MenuItemFg = 0, MenuItemBg = 0;
  uint8_t MenuBarFg = 0, MenuBarBg = 0;
  uint8_t MenuHotFg = 0;
  std::string OpeningCommand;  // String[70]
  std::string ClosingCommand;  // String[70]
};

struct ChapterRecord {
  std::string Title;  // String[50]
  ::quire::CodeTable CodeTable{};
  int32_t TextOffset = 0;
  uint16_t PackedSize = 0;
  uint8_t PrintEnabled = 0;
  uint8_t PositionsEnabled = 0;
  uint8_t TextFg = 0, TextBg = 0;
  uint8_t HighlightFg = 0;
  uint8_t HyperFg = 0, HyperBg = 0;
  uint8_t StatusFg = 0, StatusBg = 0;
};

struct DictionaryHeader {
  std::array<uint8_t, 4> Unused{};
  int16_t EntryCount = 0;
  ::quire::CodeTable CodeTable{};
  int32_t EntriesOffset = 0;  // relative to the dictionary base
  uint8_t WindowFg = 0, WindowBg = 0;
};

struct DictionaryEntry {
  std::string Word;              // String[30]
  int32_t DefinitionOffset = 0;  // relative to the dictionary base
  uint16_t PackedSize = 0;
  uint8_t LineCount = 0;
  uint8_t Width = 0;
};

// Parsing takes exactly the record's size in bytes; a String[N] whose length
// byte exceeds N is read as N characters (nothing beyond the field is read).
// Writing gives exactly the record's size; the bytes behind a string's text
// are zero.
HeaderBlock ParseHeaderBlock(const uint8_t* bytes);
BookHeader ParseBookHeader(const uint8_t* bytes);
ChapterRecord ParseChapterRecord(const uint8_t* bytes);
DictionaryHeader ParseDictionaryHeader(const uint8_t* bytes);
DictionaryEntry ParseDictionaryEntry(const uint8_t* bytes);

void WriteHeaderBlock(const HeaderBlock& block, uint8_t* out);
void WriteBookHeader(const BookHeader& header, uint8_t* out);
void WriteChapterRecord(const ChapterRecord& record, uint8_t* out);
void WriteDictionaryHeader(const DictionaryHeader& header, uint8_t* out);
void WriteDictionaryEntry(const DictionaryEntry& entry, uint8_t* out);

// Little-endian field helpers used by the record code and by its callers.
uint16_t ReadU16(const uint8_t* p);
int16_t ReadI16(const uint8_t* p);
int32_t ReadI32(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);
void PutU16(uint8_t* p, uint16_t v);
void PutI32(uint8_t* p, int32_t v);
void PutU32(uint8_t* p, uint32_t v);
// A String[capacity] field: reads min(length byte, capacity) characters.
std::string ReadPString(const uint8_t* p, size_t capacity);
// Writes the length byte and the text (cut to capacity), zero-filling the rest.
void PutPString(uint8_t* p, size_t capacity, std::string_view text);

}  // namespace quire
