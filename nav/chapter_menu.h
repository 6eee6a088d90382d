// The chapter menu and chapter opening: the title screen behind a pick list
// of chapter titles, and a chosen chapter read, unpacked and paged, or run as
// a command chapter.
#pragma once

#include <cstdint>

#include "external/command_runner.h"
#include "viewer/pager.h"

namespace quire {

class Arena;
class OsFile;
struct BookContext;
struct ChapterState;
struct FontState;
struct PickListSettings;
struct Toolkit;

// What the menu and chapter opening use: the display, the arena the
// chapter's buffers come from, the open book, the open chapter, the pick
// list's look (set from the book), the book's screen font (shown again
// after a command chapter), the command runner and the pager. Built by the
// reader's one owner of that state; every member names state that outlives
// the menu. openDirectly: the chapter startChapter, named on the command
// line, is opened without the menu.
struct MenuContext {
  Toolkit& tk;
  Arena& arena;
  BookContext& book;
  ChapterState& chapter;
  PickListSettings& pickList;
  FontState& font;
  CommandRunner commands;
  PagerContext pager;
  bool openDirectly = false;
  uint8_t startChapter = 0;
};

void ChapterMenu(const MenuContext& menu);
// Makes chapter `number` of the book the open chapter: its record copied
// into an arena block and into `chapter`.
void SelectChapter(ChapterState& chapter, Arena& arena, const BookContext& book, int number);
// Reads the open chapter's packed text from the book's file.
void ReadPackedText(ChapterState& chapter, Arena& arena, OsFile& file);
// Unpacks the packed text into the line array and pages it, or runs the
// command of a command chapter.
void ShowChapterText(const MenuContext& menu);

}  // namespace quire
