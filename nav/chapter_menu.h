// The chapter menu: the title screen behind a pick list of chapter titles,
// and a chosen chapter opened and paged, or run as a command chapter.
#pragma once

#include <cstdint>

#include "external/command_runner.h"
#include "nav/pick_list_settings.h"
#include "viewer/pager.h"

namespace quire {

class Arena;
struct BookContext;
struct ChapterState;
struct BookHeader;
struct BookSearchScratch;
struct FontState;
struct Toolkit;

// What the menu and chapter opening use: the display, the arena the
// chapter's buffers come from, the open book, the open chapter, the pick
// list's look (set from the book), the book's screen font (shown again
// after a command chapter), the whole-book search's buffers, the command
// runner and the pager. Built by the
// reader's one owner of that state; every member names state that outlives
// the menu. openDirectly: the chapter startChapter, named on the command
// line, is opened without the menu.
struct MenuContext {
  Toolkit& tk;
  Arena& arena;
  const BookContext& book;
  ChapterState& chapter;
  PickListSettings& pickList;
  FontState& font;
  BookSearchScratch& bookSearch;
  CommandRunner commands;
  PagerContext pager;
  bool openDirectly = false;
  uint8_t startChapter = 0;
};

void ChapterMenu(const MenuContext& menu);
// The pick list's look the book's menu asks for (MenuColumn and the other
// menu fields of its header).
PickListSettings MenuLook(const BookHeader& header);
// Runs the command of the open chapter when it is a command chapter, or
// pages it (and every chapter the pager sends the reader on to); the open
// chapter's record block is given back afterwards. Start-up shows a book's
// only chapter with it, having opened it (OpenChapter) before the book's
// font was loaded.
void ShowOpenedChapter(const MenuContext& menu);

}  // namespace quire
