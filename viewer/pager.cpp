// The pager: shows the open chapter's lines a page of up to 24 rows at a
// time above the status line on row 25, and carries out the viewer's keys
// (scrolling, find, find next, go to line, hypertext, printing and saving,
// the second status text, help and leaving). On entry it may offer to
// resume at the stored reading position; on leaving it stores the position.
// Called by chapter opening for every chapter whose text is not a command.
#include "viewer/pager.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/console.h"
#include "platform/toolkit.h"
#include "viewer/draw_line.h"
#include "viewer/find_text.h"
#include "viewer/pager_hooks.h"
#include "viewer/pager_state.h"
#include "viewer/print_save.h"
#include "viewer/reading_positions.h"

namespace quire {

namespace {

// 24 text rows leave row 25 for the status line.
constexpr int kMaxPageSize = 24;
constexpr int kStatusRow = 25;
constexpr int kLineNumberColumn = 7;  // after "Top=" and one blank
constexpr size_t kLineNumberWidth = 12;

// Each status text fills row 25 exactly; "\x18 \x19" are the up and down
// arrows of the screen's character set.
constexpr std::string_view kStatusPlain =
    " Top=        \x18 \x19 PgDn PgUp -Scroll <H>yperT <Q>uit <F>ind <N>ext <G>oto F1-Help ";
constexpr std::string_view kStatusPrinting =
    " Top=        \x18 \x19 PgDn PgUp  <H>yperTxt  <F>ind  <N>ext  <M>ore  <Q>uit  F1-Help ";
constexpr std::string_view kStatusMore =
    " Top=          <G>oto# <P>rintScreen <Alt-P>rint All <Alt-D>isk <M>ore  F1-Help ";
static_assert(kStatusPlain.size() == 80 && kStatusPrinting.size() == 80 && kStatusMore.size() == 80);

// The help window's rows, from row 8 down, written at column 19.
constexpr std::array<std::string_view, 10> kHelpRows = {
    "Quit              -   Q",
    "Scroll            -   \x18\x19 PgUp PgDn Home End",
    "HyperText         -   H      [if visible]",
    "Goto Line#        -   G",
    "Find              -   F",
    "Find Next         -   N",
    "Print Screen      -   P      [if enabled]",
    "Print All         -   Alt-P  [if enabled]",
    "Print to Disk     -   Alt-D  [if enabled]",
    "More Information  -   M",
};

std::string LineNumberText(int topLine, int lineCount) {
  std::string text = IntToStr(topLine) + "/" + IntToStr(lineCount);
  if (text.size() > kLineNumberWidth) text.resize(kLineNumberWidth);
  return text;
}

// The H key: the lookup works over a copy of the screen in slot 9, which
// the pager puts back afterwards, so the page is not drawn again. The
// lookup leaves its entry table allocated for the pager to give back.
void HypertextKey(Program& p, PagerState& state) {
  if (p.book.DictionaryOffset == 0 || state.wordCount == 0) return;
  SaveScreenSlot(p.tk, 9);
  p.pagerHooks.lookupHypertext(p, state);
  p.pagerHooks.releaseEntryTable(p);
  RestoreScreenSlot(p.tk, 9);
  DisposeScreenSlot(p.tk, 9);
}

}  // namespace

void ShowHelp(Program& p) {
  Toolkit& tk = p.tk;
  const int fg = p.book.header.HelpFg;
  const int bg = p.book.header.HelpBg;
  OpenWindow(tk, 17, 7, 63, 18, fg, bg, 2);
  for (size_t i = 0; i < kHelpRows.size(); ++i) {
    WriteAt(tk, 19, 8 + static_cast<int>(i), fg, bg, kHelpRows[i]);
  }
  WaitKey(tk);
  CloseWindow(tk);
}

void RunPager(Program& p) {
  Toolkit& tk = p.tk;
  const ChapterSettings& cs = p.chapter.settings;
  const int lineCount = p.chapter.lineCount;
  const bool printing = cs.PrintEnabled != 0;
  const std::string_view statusOne = printing ? kStatusPrinting : kStatusPlain;

  PagerState state;
  state.leaving = false;
  state.pageSize = static_cast<int16_t>(std::min(kMaxPageSize, lineCount));
  state.statusMode = 1;
  state.topLine = 1;
  state.previousTop = 0;

  if (p.reader.Bookmark(p.chapter.number) > 1) AskResume(p, state);

  HideCursor(tk);
  ClearScreen(tk);
  state.redrawRequested = false;
  state.foundColumn = 0;
  state.searchLine = 0;
  state.searchText.clear();

  SetColours(tk, cs.TextFg, cs.TextBg);
  ClearScreen(tk);
  WriteAt(tk, 1, kStatusRow, cs.StatusFg, cs.StatusBg, statusOne);

  while (!state.leaving) {
    SetColours(tk, cs.TextFg, cs.TextBg);
    // The requested top line, before clamping: after a hit it is the hit's
    // line, which the overlay and the next search start from.
    state.searchLine = state.topLine;
    int top = state.topLine;
    if (top < 1) top = 1;
    if (top + state.pageSize - 1 > lineCount) top = lineCount - state.pageSize + 1;
    state.topLine = static_cast<int16_t>(top);
    state.bottomLine = static_cast<int16_t>(top + state.pageSize - 1);

    if (state.topLine != state.previousTop || state.redrawRequested) {
      state.wordCount = 0;
      // A short chapter does not cover every row; a full page does.
      if (lineCount < kMaxPageSize) ClearScreen(tk);
      for (int line = state.topLine; line <= state.bottomLine; ++line) DrawLine(p, line, state);
    }

    WriteAt(tk, 1, kStatusRow, cs.StatusFg, cs.StatusBg, state.statusMode == 2 ? kStatusMore : statusOne);
    WriteAt(tk, kLineNumberColumn, kStatusRow, cs.StatusFg, cs.StatusBg,
            LineNumberText(state.topLine, lineCount));

    state.foundColumn = 0;
    state.redrawRequested = false;
    state.previousTop = state.topLine;

    // Scrolling keys only ask for a top line; the next pass clamps it.
    switch (ReadKey(tk)) {
      case key::kEsc: case 'Q': case 'q': case key::kRightButton:
        state.leaving = true;
        break;
      case key::kUp: case key::kMouseUp:
        --state.topLine;
        break;
      case key::kDown: case key::kMouseDown:
        ++state.topLine;
        break;
      case key::kPgUp:
        state.topLine = static_cast<int16_t>(std::max(1, state.topLine - state.pageSize));
        break;
      case key::kPgDn:
        state.topLine = static_cast<int16_t>(state.topLine + state.pageSize);
        break;
      case key::kHome:
        state.topLine = 1;
        break;
      case key::kEnd:
        state.topLine = static_cast<int16_t>(lineCount - state.pageSize + 1);
        break;
      case 'F': case 'f':
        state.searchLine = 1;
        FindText(p, state);
        state.redrawRequested = true;
        break;
      case 'N': case 'n':
        state.redrawRequested = true;
        if (!state.searchText.empty()) {
          ++state.searchLine;
          FindNext(p, state);
        } else {
          state.searchLine = 1;
          FindText(p, state);
        }
        break;
      case 'G': case 'g':
        GoToLine(p, state);
        break;
      case 'H': case 'h':
        HypertextKey(p, state);
        break;
      case 'M': case 'm':
        ++state.statusMode;
        if (!printing || state.statusMode == 3) state.statusMode = 1;
        break;
      case 'P': case 'p':
        if (printing) PrintPage(p, state.topLine, state.bottomLine);
        break;
      case key::kAltP:
        if (printing) PrintChapter(p);
        break;
      case key::kAltD:
        if (printing) SaveChapter(p);
        break;
      case key::kF1:
        ShowHelp(p);
        break;
      default:
        break;
    }
  }

  if (cs.PositionsEnabled != 0) {
    p.reader.SetBookmark(p.chapter.number, state.topLine);
    SaveReadingPositions(p);
  }
}

}  // namespace quire
