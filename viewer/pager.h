// The pager: pages through the current chapter's lines with its key map,
// the status line, the help window, and leaving.
#pragma once

#include "viewer/pager_hooks.h"

namespace quire {

class Arena;
struct BookContext;
struct ChapterState;
struct PrinterState;
struct ReadingPositions;
struct TextOutput;
struct Toolkit;

// What one visit of the pager uses: the display, the open chapter, the book
// (the help window's colours, whether it has a dictionary), the reading
// positions and the arena their table comes from, the printer, the form
// of text that leaves the reader, and the hooks into the hypertext lookup. Built by the reader's one owner of
// that state; every member names state that outlives the visit.
struct PagerContext {
  Toolkit& tk;
  ChapterState& chapter;
  const BookContext& book;
  ReadingPositions& positions;
  Arena& arena;
  PrinterState& printer;
  const TextOutput& text;
  PagerHooks hooks;
};

// Where the reader goes when the pager returns: back to where the chapter
// was opened from, or on to another chapter's place.
struct PagerExit {
  bool openPlace = false;
  ChapterPlace place;
};

// Pages the open chapter; opened at `at` when the reader was sent to a
// place in it (no question to resume then), else at its start.
PagerExit RunPager(const PagerContext& pager, const ChapterPlace* at = nullptr);
// The help window of the pager's keys, in these colours, until a key.
void ShowHelp(Toolkit& tk, int fg, int bg);

}  // namespace quire
