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

#include "app/program.h"
#include "external/command_runner.h"
#include "nav/pick_list.h"
#include "nav/title_screen.h"
#include "platform/console.h"
#include "platform/font_loader.h"
#include "platform/toolkit.h"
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
int MenuChapterCount(const Program& p) { return std::min<int>(p.book.ChapterCount, kMaxChapters); }

void OpenStartChapter(Program& p) {
  SelectChapter(p, p.reader.StartChapter);
  p.book.header.HelpFg = p.chapter.settings.StatusFg;
  p.book.header.HelpBg = p.chapter.settings.StatusBg;
  p.chapter.number = p.reader.StartChapter;
  ReadPackedText(p);
  ShowChapterText(p);
  p.chapter.recordBlock.Reset();
}

void SetMenuLook(Program& p) {
  const BookHeader& h = p.book.header;
  PickListSettings& s = p.pickList;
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

void CopyChapterSettings(Program& p, const ChapterRecord& record) {
  ChapterState& c = p.chapter;
  c.record = record;
  ChapterSettings& s = c.settings;
  s.PrintEnabled = record.PrintEnabled;
  s.PositionsEnabled = record.PositionsEnabled;
  s.TextOffset = record.TextOffset;
  s.PackedSize = record.PackedSize;
  s.TextFg = record.TextFg;
  s.TextBg = record.TextBg;
  s.HighlightFg = record.HighlightFg;
  s.HyperFg = record.HyperFg;
  s.HyperBg = record.HyperBg;
  s.StatusFg = record.StatusFg;
  s.StatusBg = record.StatusBg;
  s.currentFg = record.TextFg;
  s.highlight = false;
}

void SelectChapter(Program& p, int chapter) {
  // Only slots 1..250 of the table exist; the callers pass a chapter of the book.
  const int n = std::clamp(chapter, 1, kMaxChapters);
  const ChapterRecord& record = p.book.chapterTable[n];
  p.chapter.recordBlock = ArenaBlock(p.arena, kChapterRecordSize);
  WriteChapterRecord(record, p.chapter.recordBlock.data());
  CopyChapterSettings(p, record);
}

void ReadPackedText(Program& p) {
  ChapterState& c = p.chapter;
  c.packedBlock = ArenaBlock(p.arena, kMaxPackedText, ArenaBlock::Contents::kUncleared);
  c.packedRead = 0;
  p.book.file.Seek(c.settings.TextOffset);
  // A damaged record may claim more than the buffer holds: read at most its
  // 50,000 bytes. An early end of the file is accepted.
  const size_t wanted = std::min<size_t>(c.settings.PackedSize, kMaxPackedText);
  size_t got = 0;
  while (got < wanted) {
    const size_t n = p.book.file.ReadSome(c.packedBlock.data() + got, wanted - got);
    if (n == 0) break;
    got += n;
  }
  c.packedRead = static_cast<uint16_t>(got);
}

void ShowChapterText(Program& p) {
  ChapterState& c = p.chapter;
  c.lineBlock = ArenaBlock(p.arena, kLineArraySize);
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
    RunCommand(p, command);
    if (p.reader.fontLoaded) ReapplyScreenFont(p.font);
    return;
  }
  RunPager(p);
  c.lineBlock.Reset();
}

void ChapterMenu(Program& p) {
  if (p.reader.openDirectly) {
    OpenStartChapter(p);
    return;
  }
  const int count = MenuChapterCount(p);
  if (count == 0) {
    MessageBar(p.tk, kNoChapters);
    return;
  }

  DrawTitleScreen(p.tk, p.book.header);
  HideCursor(p.tk);
  SetMenuLook(p);

  ArenaBlock titleList(p.arena, kTitleListSize);
  for (int i = 1; i <= count; ++i) {
    PutPString(titleList.data() + kTitleItemSize * static_cast<size_t>(i - 1), kMaxChapterTitle,
               p.book.chapterTable[i].Title);
  }

  int selected = 1;
  int top = 1;
  SaveScreenSlot(p.tk, kMenuSlot);
  for (;;) {
    RestoreScreenSlot(p.tk, kMenuSlot);
    HideCursor(p.tk);
    const PickResult result = PickFromList(p, titleList.data(), kTitleWidth, count, selected, top);
    top = result.top;
    if (result.key == key::kEsc || result.key == key::kRightButton) break;
    selected = result.selection;
    p.chapter.number = static_cast<uint8_t>(selected);
    SaveScreenSlot(p.tk, kMenuSlot);
    SelectChapter(p, selected);
    ReadPackedText(p);
    ShowChapterText(p);
    p.chapter.recordBlock.Reset();
  }
}

}  // namespace quire
