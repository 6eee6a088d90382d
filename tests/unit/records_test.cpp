// The stored records against their byte layout: every field written at its
// offset, little-endian, strings as a length byte and zero-filled room, and
// parsing giving back what was written. Over-long string lengths are clamped
// to the field's room.
#include <gtest/gtest.h>

#include <vector>

#include "book/records.h"

namespace quire {
namespace {

struct ByteAt {
  size_t offset;
  uint8_t value;
};

// Offsets are not checked against the size, so each one listed must lie within the record.
void ExpectBytes(const std::vector<uint8_t>& bytes, const std::vector<ByteAt>& expected) {
  for (const ByteAt& b : expected) EXPECT_EQ(bytes[b.offset], b.value) << "offset " << b.offset;
}

TEST(Records, BookHeaderLayout) {
  BookHeader h;
  // Each line takes a length byte and 70 bytes of room, so the three start at 0, 71 and 142 and
  // the next field at 213. The empty middle line shows that its room is still zero-filled.
  h.TitleLines = {"One", "", "Three"};
  h.TitleAlign = 2;
  h.BoxStyle = 7;
  h.BoxPosition = 3;
  // From here on the single-byte fields get different values, so two fields swapped in the writer
  // change the bytes found at their offsets.
  h.BoxFg = 10, h.BoxBg = 11, h.ShadowFg = 12, h.TitleFg = 13, h.TitleBg = 14;
  h.FillFg = 15, h.FillBg = 16, h.FillChar = 176, h.BottomLineFg = 17, h.BottomLineBg = 18;
  h.HelpFg = 19, h.HelpBg = 20, h.MenuColumn = 21, h.MenuTopRow = 22, h.MenuFrameStyle = 23;
  h.MenuFrameFg = 24, h.MenuFrameBg = 25, h.MenuItemFg = 26, h.MenuItemBg = 27;
  h.MenuBarFg = 28, h.MenuBarBg = 29, h.MenuHotFg = 30;
  h.OpeningCommand = "show intro";
  h.ClosingCommand = "bye";

  // The buffer starts as 0xEE, not 0, so a byte the writer leaves out does not pass for zero fill.
  std::vector<uint8_t> bytes(kBookHeaderSize, 0xEE);
  WriteBookHeader(h, bytes.data());
  // The commands are laid out like the title lines: length bytes at 238 and 309, with the last
  // byte of room at 379.
  ExpectBytes(bytes, {{0, 3}, {1, 'O'}, {3, 'e'}, {4, 0}, {70, 0}, {71, 0}, {72, 0}, {142, 5}, {143, 'T'},
                      {147, 'e'}, {148, 0}, {212, 0}, {213, 2}, {214, 7}, {215, 3}, {216, 10}, {217, 11},
                      {218, 12}, {219, 13}, {220, 14}, {221, 15}, {222, 16}, {223, 176}, {224, 17},
                      {225, 18}, {226, 19}, {227, 20}, {228, 21}, {229, 22}, {230, 23}, {231, 24},
                      {232, 25}, {233, 26}, {234, 27}, {235, 28}, {236, 29}, {237, 30}, {238, 10},
                      {239, 's'}, {248, 'o'}, {249, 0}, {308, 0}, {309, 3}, {310, 'b'}, {312, 'e'},
                      {313, 0}, {379, 0}});

  const BookHeader back = ParseBookHeader(bytes.data());
  EXPECT_EQ(back.TitleLines, h.TitleLines);
  EXPECT_EQ(back.FillChar, 176);
  EXPECT_EQ(back.MenuHotFg, 30);
  EXPECT_EQ(back.HelpBg, 20);
  EXPECT_EQ(back.OpeningCommand, h.OpeningCommand);
  EXPECT_EQ(back.ClosingCommand, h.ClosingCommand);
  // This buffer starts as zeros while the first started as 0xEE. Equal results therefore show that
  // the writer sets all the bytes, and that fields not compared singly above survive parsing too.
  std::vector<uint8_t> again(kBookHeaderSize);
  WriteBookHeader(back, again.data());
  EXPECT_EQ(again, bytes);
}

TEST(Records, ChapterRecordLayout) {
  ChapterRecord r;
  r.Title = "Reading keys";
  for (size_t i = 0; i < kCodeTableSize; ++i) r.CodeTable[i] = static_cast<uint8_t>('A' + i);
  // Four different bytes make the order visible: 4, 3, 2, 1 at offsets 66 to 69.
  r.TextOffset = 0x01020304;
  // Above 32767, so reading the size as a signed 16-bit number would give a negative value.
  r.PackedSize = 50000;  // 0xC350
  r.PrintEnabled = 1, r.PositionsEnabled = 2, r.TextFg = 3, r.TextBg = 4, r.HighlightFg = 5;
  r.HyperFg = 6, r.HyperBg = 7, r.StatusFg = 8, r.StatusBg = 9;

  std::vector<uint8_t> bytes(kChapterRecordSize, 0xEE);
  WriteChapterRecord(r, bytes.data());
  ExpectBytes(bytes, {{0, 12}, {1, 'R'}, {12, 's'}, {13, 0}, {50, 0}, {51, 'A'}, {65, 'O'}, {66, 4},
                      {67, 3}, {68, 2}, {69, 1}, {70, 0x50}, {71, 0xC3}, {72, 1}, {73, 2}, {74, 3},
                      {75, 4}, {76, 5}, {77, 6}, {78, 7}, {79, 8}, {80, 9}});

  const ChapterRecord back = ParseChapterRecord(bytes.data());
  EXPECT_EQ(back.Title, r.Title);
  EXPECT_EQ(back.CodeTable, r.CodeTable);
  EXPECT_EQ(back.TextOffset, r.TextOffset);
  EXPECT_EQ(back.PackedSize, r.PackedSize);
  EXPECT_EQ(back.PrintEnabled, 1);
  EXPECT_EQ(back.StatusBg, 9);
}

TEST(Records, DictionaryLayouts) {
  DictionaryHeader h;
  // A negative count shows that the field is signed: -2 is stored as FE FF at offset 4. The bytes
  // before it are expected to be written as 0.
  h.EntryCount = -2;
  for (size_t i = 0; i < kCodeTableSize; ++i) h.CodeTable[i] = static_cast<uint8_t>(i + 100);
  // 27 is the offset just behind the header's last field, WindowBg at 26.
  h.EntriesOffset = 27;
  h.WindowFg = 15, h.WindowBg = 3;
  std::vector<uint8_t> bytes(kDictionaryHeaderSize, 0xEE);
  WriteDictionaryHeader(h, bytes.data());
  ExpectBytes(bytes, {{0, 0}, {3, 0}, {4, 0xFE}, {5, 0xFF}, {6, 100}, {20, 114}, {21, 27}, {22, 0},
                      {24, 0}, {25, 15}, {26, 3}});
  const DictionaryHeader hb = ParseDictionaryHeader(bytes.data());
  EXPECT_EQ(hb.EntryCount, -2);
  EXPECT_EQ(hb.CodeTable, h.CodeTable);
  EXPECT_EQ(hb.EntriesOffset, 27);
  EXPECT_EQ(hb.WindowBg, 3);

  DictionaryEntry e;
  e.Word = "hypertext";
  // All four bytes become FF, at offsets 31 to 34, and must parse back as -1.
  e.DefinitionOffset = -1;
  e.PackedSize = 2000;  // 0x07D0
  e.LineCount = 19, e.Width = 78;
  std::vector<uint8_t> entry(kDictionaryEntrySize, 0xEE);
  WriteDictionaryEntry(e, entry.data());
  ExpectBytes(entry, {{0, 9}, {1, 'h'}, {9, 't'}, {10, 0}, {30, 0}, {31, 0xFF}, {34, 0xFF}, {35, 0xD0},
                      {36, 0x07}, {37, 19}, {38, 78}});
  const DictionaryEntry eb = ParseDictionaryEntry(entry.data());
  EXPECT_EQ(eb.Word, "hypertext");
  EXPECT_EQ(eb.DefinitionOffset, -1);
  EXPECT_EQ(eb.PackedSize, 2000);
  EXPECT_EQ(eb.LineCount, 19);
  EXPECT_EQ(eb.Width, 78);
}

TEST(Records, HeaderBlockAndStrings) {
  std::vector<uint8_t> block(kHeaderBlockSize);
  // One count byte and two 4-byte offsets make 9 bytes; -5 is stored as FB FF FF FF, so the
  // offsets are signed.
  WriteHeaderBlock({3, 0x11223344, -5}, block.data());
  EXPECT_EQ(block, (std::vector<uint8_t>{3, 0x44, 0x33, 0x22, 0x11, 0xFB, 0xFF, 0xFF, 0xFF}));
  const HeaderBlock back = ParseHeaderBlock(block.data());
  EXPECT_EQ(back.ChapterCount, 3);
  EXPECT_EQ(back.DictionaryOffset, 0x11223344);
  EXPECT_EQ(back.FontOffset, -5);

  // A length byte beyond the field's room reads only the room.
  std::vector<uint8_t> field(kMaxChapterTitle + 1 + 10, 'x');
  // The length claims 200, but the room is 50. Ten more x bytes lie behind the field, so a clamp
  // that is slightly too wide returns a longer string and fails the comparison.
  field[0] = 200;
  EXPECT_EQ(ReadPString(field.data(), kMaxChapterTitle), std::string(kMaxChapterTitle, 'x'));
  // Writing cuts the text to the room and never writes past the field.
  std::vector<uint8_t> out(kMaxWord + 1 + 1, 0xEE);
  // 40 letters go into a room of 30: the length byte becomes 30, the last letter lands at index
  // 30, and the guard byte at 31 keeps its 0xEE.
  PutPString(out.data(), kMaxWord, std::string(40, 'w'));
  EXPECT_EQ(out[0], kMaxWord);
  EXPECT_EQ(out[kMaxWord], 'w');
  EXPECT_EQ(out[kMaxWord + 1], 0xEE);
}

}  // namespace
}  // namespace quire
