// Choosing and opening chapters. ChapterMenu shows the title screen with the
// chapter titles in a pick list and opens the chosen chapter, again and again
// until the user leaves, or opens the one chapter named on the command line.
// Opening a chapter is SelectChapter (its settings made current),
// ReadPackedText and ShowChapterText, which either runs a command chapter's
// command or hands the lines to the pager. Start-up uses the same operations
// for a book of one chapter.
#include "nav/chapter_menu.h"

#include <algorithm>
#include <string>

#include "book/open_book.h"
#include "external/command_runner.h"
#include "nav/pick_list.h"
#include "nav/title_screen.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/font_loader.h"
#include "system/font_state.h"
#include "viewer/chapter_state.h"
#include "viewer/pager.h"

namespace quire {

namespace {

constexpr int kMenuSlot = 1;
constexpr int kTitleWidth = kMaxChapterTitle;  // items of the title list are String[50]
constexpr size_t kTitleItemSize = kMaxChapterTitle + 1;
constexpr size_t kTitleListSize = kMaxChapters * kTitleItemSize;          // 12,750 bytes
constexpr size_t kLineArraySize = kMaxChapterLines * sizeof(LineRecord);  // 64,780 bytes
constexpr size_t kMaxCommand = kMaxTitleLine;                             // a command line is a String[70]
constexpr int kMenuDefaultTopRow = 8;

// What a book without chapters says instead of a menu of nothing.
constexpr const char* kNoChapters = "This book has no chapters.";

// The chapters a menu can offer: the table holds at most 250.
int MenuChapterCount(const BookContext& book) { return std::min<int>(book.ChapterCount, kMaxChapters); }

// Opens the chapter whose record was just made current: its text read, then
// paged or run; the record's block is given back afterwards.
void OpenSelectedChapter(const MenuContext& m, int number) {
  m.chapter.number = static_cast<uint8_t>(number);
  ReadPackedText(m.chapter, m.arena, m.book.file);
  ShowChapterText(m);
  m.chapter.recordBlock.Reset();
}

void SetMenuLook(const MenuContext& m) {
  const BookHeader& h = m.book.header;
  PickListSettings& s = m.pickList;
  s.column = h.MenuColumn;
  s.topRow = h.MenuTopRow == 0 ? kMenuDefaultTopRow : h.MenuTopRow;
  s.frameStyle = h.MenuFrameStyle;
  s.frameFg = h.MenuFrameFg;
  s.frameBg = h.MenuFrameBg;
  s.itemFg = h.MenuItemFg;
  s.itemBg = h.MenuItemBg;
  s.barFg = h.MenuBarFg;
  s.barBg = h.MenuBarBg;
  s.hotFg = h.MenuHotFg;
}

}  // namespace

void SelectChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number) {
  // Only slots 1..250 of the table exist; the callers pass a chapter of the book.
  const int n = std::clamp(number, 1, kMaxChapters);
  const ChapterRecord& record = book.chapterTable[n];
  chapter.recordBlock = ArenaBlock(arena, kChapterRecordSize);
  WriteChapterRecord(record, chapter.recordBlock.data());
  chapter.record = record;
}

void ReadPackedText(ChapterState& c, Arena& arena, OsFile& file) {
  c.packedBlock = ArenaBlock(arena, kMaxPackedText, ArenaBlock::Contents::kUncleared);
  c.packedRead = 0;
  file.Seek(c.record.TextOffset);
  // A damaged record may claim more than the buffer holds: read at most its
  // 50,000 bytes. An early end of the file is accepted.
  const size_t wanted = std::min<size_t>(c.record.PackedSize, kMaxPackedText);
  size_t got = 0;
  while (got < wanted) {
    const size_t n = file.ReadSome(c.packedBlock.data() + got, wanted - got);
    if (n == 0) break;
    got += n;
  }
  c.packedRead = static_cast<uint16_t>(got);
}

void ShowChapterText(const MenuContext& m) {
  ChapterState& c = m.chapter;
  c.lineBlock = ArenaBlock(m.arena, kLineArraySize);
  c.lineCount = 0;
  if (c.packedBlock) {
    UnpackText(c.lines(), kMaxChapterLines, c.lineCount, c.packedBlock.data(), c.packedRead,
               c.record.CodeTable);
  }
  c.packedBlock.Reset();

  const LineRecord& first = c.lines()[0];
  if (c.lineCount >= 1 && first.length > 0 && first.text[0] == '#') {
    // The character after the "#" is skipped; the command is the rest.
    std::string command;
    if (first.length > 2) {
      command.assign(reinterpret_cast<const char*>(first.text) + 2, first.length - 2u);
    }
    if (command.size() > kMaxCommand) command.resize(kMaxCommand);
    c.lineBlock.Reset();
    c.lineCount = 0;
    RunCommand(m.commands, command);
    if (m.font.loaded) ReapplyScreenFont(m.font);
    return;
  }
  RunPager(m.pager);
  c.lineBlock.Reset();
}

void ChapterMenu(const MenuContext& m) {
  if (m.openDirectly) {
    // The help window takes the status colours of the chapter opened.
    SelectChapter(m.chapter, m.arena, m.book, m.startChapter);
    m.book.header.HelpFg = m.chapter.record.StatusFg;
    m.book.header.HelpBg = m.chapter.record.StatusBg;
    OpenSelectedChapter(m, m.startChapter);
    return;
  }
  const int count = MenuChapterCount(m.book);
  if (count == 0) {
    MessageBar(m.tk, kNoChapters);
    return;
  }

  DrawTitleScreen(m.tk, m.book.header);
  HideCursor(m.tk);
  SetMenuLook(m);

  ArenaBlock titleList(m.arena, kTitleListSize);
  for (int i = 1; i <= count; ++i) {
    PutPString(titleList.data() + kTitleItemSize * static_cast<size_t>(i - 1), kMaxChapterTitle,
               m.book.chapterTable[i].Title);
  }

  int selected = 1;
  int top = 1;
  SaveScreenSlot(m.tk, kMenuSlot);
  for (;;) {
    RestoreScreenSlot(m.tk, kMenuSlot);
    HideCursor(m.tk);
    const PickResult result =
        PickFromList(m.tk, m.pickList, titleList.data(), kTitleWidth, count, selected, top);
    top = result.top;
    if (result.key == key::kEsc || result.key == key::kRightButton) break;
    selected = result.selection;
    SaveScreenSlot(m.tk, kMenuSlot);
    SelectChapter(m.chapter, m.arena, m.book, selected);
    OpenSelectedChapter(m, selected);
  }
}

}  // namespace quire
