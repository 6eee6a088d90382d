// Choosing and opening chapters. ChapterMenu shows the title screen with the
// chapter titles in a pick list and opens the chosen chapter, again and again
// until the user leaves, or opens the one chapter named on the command line.
// A chapter is opened by the viewer's OpenChapter (its record made current,
// its text read and unpacked); then a command chapter's command runs, or the
// pager shows the lines, and when the pager sends the reader on to a place
// in another chapter, that chapter is opened in turn. Start-up opens a book
// of one chapter itself and shows it with ShowOpenedChapter.
#include "nav/chapter_menu.h"

#include <algorithm>
#include <optional>
#include <string>

#include "book/open_book.h"
#include "external/command_runner.h"
#include "nav/find_in_book.h"
#include "nav/pick_list.h"
#include "nav/title_screen.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/font_loader.h"
#include "system/font_state.h"
#include "viewer/chapter_opener.h"
#include "viewer/chapter_state.h"
#include "viewer/pager.h"

namespace quire {

namespace {

constexpr int kMenuSlot = screen_slot::kChapterMenu;
constexpr int kTitleWidth = kMaxChapterTitle;  // items of the title list are String[50]
constexpr size_t kTitleItemSize = kMaxChapterTitle + 1;
constexpr size_t kTitleListSize = kMaxChapters * kTitleItemSize;  // 12,750 bytes
constexpr int kMenuDefaultTopRow = 8;
// No title starts with "/", so it is no hot letter of the menu.
constexpr uint8_t kFindInBookKey = '/';

// What a book without chapters says instead of a menu of nothing.
constexpr const char* kNoChapters = "This book has no chapters.";

// The chapters a menu can offer: the table holds at most 250.
int MenuChapterCount(const BookContext& book) { return std::min<int>(book.ChapterCount, kMaxChapters); }

// Runs a command chapter's command, or pages the open chapter (at `at`
// when the reader was sent to a place in it).
PagerExit ShowOpenChapter(const MenuContext& m, const ChapterPlace* at) {
  ChapterState& c = m.chapter;
  if (IsCommandChapter(c.lines(), c.lineCount)) {
    const std::string command = ChapterCommand(c.lines());
    c.lineBlock.Reset();
    c.lineCount = 0;
    RunCommand(m.commands, command);
    if (m.font.loaded) ReapplyScreenFont(m.font);
    return {};
  }
  PagerExit exit = RunPager(m.pager, at);
  c.lineBlock.Reset();
  return exit;
}

// Shows the open chapter, then each chapter its pager sends the reader on
// to, until one is left; the record's block is given back afterwards.
// Returns the number of the chapter left.
int ShowChapters(const MenuContext& m, const ChapterPlace* at) {
  PagerExit exit = ShowOpenChapter(m, at);
  while (exit.openPlace) {
    m.chapter.recordBlock.Reset();
    OpenChapter(m.chapter, m.arena, m.book, exit.place.chapter);
    exit = ShowOpenChapter(m, &exit.place);
  }
  m.chapter.recordBlock.Reset();
  return m.chapter.number;
}

// "/" in the menu: the whole book searched, the prompt in the colours of
// the title screen's bottom line, which row 25 shows; a hit chosen opens
// its chapter there. Returns the chapter left, or `selected` when none was
// opened.
int FindFromMenu(const MenuContext& m, int selected) {
  const BookHeader& h = m.book.header;
  const std::optional<ChapterPlace> place =
      FindInBook(FindInBookContext{m.tk, m.book, m.bookSearch, MenuLook(h)}, h.BottomLineFg, h.BottomLineBg);
  if (!place) return selected;
  OpenChapter(m.chapter, m.arena, m.book, place->chapter);
  return ShowChapters(m, &*place);
}

}  // namespace

void ShowOpenedChapter(const MenuContext& m) { ShowChapters(m, nullptr); }

PickListSettings MenuLook(const BookHeader& h) {
  PickListSettings s;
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
  return s;
}

void ChapterMenu(const MenuContext& m) {
  if (m.openDirectly) {
    // The help window takes the status colours of the chapter opened.
    OpenChapter(m.chapter, m.arena, m.book, m.startChapter);
    m.chapter.help = HelpColours{m.chapter.record.StatusFg, m.chapter.record.StatusBg};
    ShowChapters(m, nullptr);
    return;
  }
  m.chapter.help = HelpColours{m.book.header.HelpFg, m.book.header.HelpBg};
  const int count = MenuChapterCount(m.book);
  if (count == 0) {
    MessageBar(m.tk, kNoChapters);
    return;
  }

  DrawTitleScreen(m.tk, m.book.header);
  HideCursor(m.tk);
  m.pickList = MenuLook(m.book.header);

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
    const PickResult result = PickFromList(m.tk, m.pickList, titleList.data(), kTitleWidth, count, selected,
                                           top, ListOptions{{}, {kFindInBookKey}});
    top = result.top;
    if (result.key == key::kEsc || result.key == key::kRightButton) break;
    selected = result.selection;
    SaveScreenSlot(m.tk, kMenuSlot);
    // The bar comes back on the chapter just read.
    if (result.key == kFindInBookKey) {
      selected = FindFromMenu(m, selected);
      continue;
    }
    OpenChapter(m.chapter, m.arena, m.book, selected);
    selected = ShowChapters(m, nullptr);
  }
}

}  // namespace quire
