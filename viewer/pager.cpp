// The pager: shows the open chapter's lines a page of up to 24 rows at a
// time above the status line on row 25, and carries out the viewer's keys
// (scrolling, find, find next, go to line, hypertext, printing and saving,
// the second status text, help, the search of the whole book and leaving).
// On entry it may offer to resume at the stored reading position, or opens
// at the place a search found; on leaving it stores the position and says
// where the reader goes next. Called by chapter opening for every chapter
// whose text is not a command.
//
// The keys are one table, kPagerKeys: each row holds the key codes, the
// action and the row of the help window. ShowHelp draws the window from that
// table, so a key added there is in the help window too.
#include "viewer/pager.h"

#include <signal.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "book/open_book.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/exit_chain.h"
#include "system/io_error.h"
#include "system/signals.h"
#include "system/text.h"
#include "viewer/chapter_state.h"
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

// What a key acts on: one visit of the pager to the open chapter.
struct PagerVisit {
  const PagerContext& c;
  PagerState& state;
  int lineCount;
  bool printing;
  PagerExit exit;
};

using PagerAction = void (*)(PagerVisit&);

// One row of the key table. helpRow is the key's row in the help window,
// empty when the row of an earlier key covers it; hint is how the status
// texts name the key, empty when they do not.
struct PagerKey {
  KeyCodes codes;
  PagerAction action;
  std::string_view helpRow;
  std::string_view hint;
};

std::string LineNumberText(int topLine, int lineCount) {
  std::string text = IntToStr(topLine) + "/" + IntToStr(lineCount);
  if (text.size() > kLineNumberWidth) text.resize(kLineNumberWidth);
  return text;
}

// The scrolling keys only ask for a top line; the next pass clamps it.
void Leave(PagerVisit& v) { v.state.leaving = true; }
void LineUp(PagerVisit& v) { --v.state.topLine; }
void LineDown(PagerVisit& v) { ++v.state.topLine; }
void PageUp(PagerVisit& v) {
  v.state.topLine = static_cast<int16_t>(std::max(1, v.state.topLine - v.state.pageSize));
}
void PageDown(PagerVisit& v) { v.state.topLine = static_cast<int16_t>(v.state.topLine + v.state.pageSize); }
void FirstPage(PagerVisit& v) { v.state.topLine = 1; }
void LastPage(PagerVisit& v) { v.state.topLine = static_cast<int16_t>(v.lineCount - v.state.pageSize + 1); }

// F searches from the first line; N from the line after the last hit (or
// after the requested top line), and asks for a text first when none has
// been typed yet.
void Find(PagerVisit& v) {
  v.state.searchLine = 1;
  FindText(v.c.tk, v.c.chapter, v.state);
  v.state.redrawRequested = true;
}
void FindAgain(PagerVisit& v) {
  v.state.redrawRequested = true;
  if (!v.state.searchText.empty()) {
    ++v.state.searchLine;
    FindNext(v.c.chapter, v.state);
  } else {
    v.state.searchLine = 1;
    FindText(v.c.tk, v.c.chapter, v.state);
  }
}
void GoTo(PagerVisit& v) { GoToLine(v.c.tk, v.c.chapter, v.state); }

// The H key: the lookup works over a copy of the screen in slot 9, which
// the pager puts back afterwards, so the page is not drawn again. The
// lookup leaves its entry table allocated for the pager to give back.
void Hypertext(PagerVisit& v) {
  const PagerContext& c = v.c;
  if (c.book.DictionaryOffset == 0 || v.state.wordCount == 0) return;
  SaveScreenSlot(c.tk, 9);
  if (c.hooks.lookupHypertext) c.hooks.lookupHypertext(v.state);
  if (c.hooks.releaseEntryTable) c.hooks.releaseEntryTable();
  RestoreScreenSlot(c.tk, 9);
  DisposeScreenSlot(c.tk, 9);
}

// The second status text, which names the printing keys, is offered only
// when printing is enabled.
void NextStatus(PagerVisit& v) {
  ++v.state.statusMode;
  if (!v.printing || v.state.statusMode == 3) v.state.statusMode = 1;
}
void PrintScreen(PagerVisit& v) {
  if (v.printing) PrintPage(v.c.tk, v.c.chapter, v.c.printer, v.c.text, v.state.topLine, v.state.bottomLine);
}
void PrintAll(PagerVisit& v) {
  if (v.printing) PrintChapter(v.c.tk, v.c.chapter, v.c.printer, v.c.text);
}
void PrintToDisk(PagerVisit& v) {
  if (v.printing) SaveChapter(v.c.tk, v.c.chapter, v.c.book.file, v.c.text);
}
void Help(PagerVisit& v) { ShowHelp(v.c.tk, v.c.book.header.HelpFg, v.c.book.header.HelpBg); }

// "/": the whole book searched; a hit chosen leaves the chapter, its
// position stored as leaving stores it, for the hit's place.
void FindInBook(PagerVisit& v) {
  if (!v.c.hooks.findInBook) return;
  const ChapterRecord& cs = v.c.chapter.record;
  std::optional<ChapterPlace> place = v.c.hooks.findInBook(cs.StatusFg, cs.StatusBg);
  if (!place) return;
  v.exit = PagerExit{true, std::move(*place)};
  v.state.leaving = true;
}

// The pager's keys in the order of the help window's rows. Any other code,
// the left mouse button and the sideways mouse moves among them, does
// nothing.
constexpr std::array kPagerKeys = {
    PagerKey{{key::kEsc, 'Q', 'q', key::kRightButton}, Leave, "Quit              -   Q", "<Q>uit"},
    PagerKey{{key::kUp, key::kMouseUp}, LineUp, "Scroll            -   \x18\x19 PgUp PgDn Home End", "\x18"},
    PagerKey{{key::kDown, key::kMouseDown}, LineDown, "", "\x19"},
    PagerKey{{key::kPgUp}, PageUp, "", "PgUp"},
    PagerKey{{key::kPgDn}, PageDown, "", "PgDn"},
    PagerKey{{key::kHome}, FirstPage, "", ""},
    PagerKey{{key::kEnd}, LastPage, "", ""},
    PagerKey{{'H', 'h'}, Hypertext, "HyperText         -   H      [if visible]", "<H>yperT"},
    PagerKey{{'G', 'g'}, GoTo, "Goto Line#        -   G", "<G>oto"},
    PagerKey{{'F', 'f'}, Find, "Find              -   F", "<F>ind"},
    PagerKey{{'N', 'n'}, FindAgain, "Find Next         -   N", "<N>ext"},
    PagerKey{{'P', 'p'}, PrintScreen, "Print Screen      -   P      [if enabled]", "<P>rintScreen"},
    PagerKey{{key::kAltP}, PrintAll, "Print All         -   Alt-P  [if enabled]", "<Alt-P>rint All"},
    PagerKey{{key::kAltD}, PrintToDisk, "Print to Disk     -   Alt-D  [if enabled]", "<Alt-D>isk"},
    PagerKey{{'M', 'm'}, NextStatus, "More Information  -   M", "<M>ore"},
    PagerKey{{key::kF1}, Help, "", "F1-Help"},
    // The help window and the status texts keep their rows as they are: "/"
    // is told of in the handbook.
    PagerKey{{'/'}, FindInBook, "", ""},
};

// A key's hint that no status text shows is a key the reader is not told
// about: the build stops on it.
constexpr bool EveryHintShown() {
  for (const PagerKey& k : kPagerKeys) {
    if (k.hint.empty()) continue;
    bool shown = false;
    for (std::string_view status : {kStatusPlain, kStatusPrinting, kStatusMore}) {
      if (status.find(k.hint) != std::string_view::npos) shown = true;
    }
    if (!shown) return false;
  }
  return true;
}
static_assert(EveryHintShown());

constexpr int HelpRowCount() {
  int count = 0;
  for (const PagerKey& k : kPagerKeys) count += k.helpRow.empty() ? 0 : 1;
  return count;
}

// The help window's frame: its rows start at row 8 and column 19.
constexpr int kHelpLeft = 17, kHelpTop = 7, kHelpRight = 63;
constexpr int kHelpBottom = kHelpTop + HelpRowCount() + 1;
static_assert(kHelpBottom <= kStatusRow);

const PagerKey* FindPagerKey(uint8_t code) {
  for (const PagerKey& k : kPagerKeys) {
    if (k.codes.Has(code)) return &k;
  }
  return nullptr;
}

// Entry: the page size is fixed for the visit, the reader may resume at
// the stored position, and the screen is cleared in the text colours under
// the first status text. Every other field starts at its PagerState default.
void EnterPager(PagerVisit& v, std::string_view statusOne, const ChapterPlace* at) {
  Toolkit& tk = v.c.tk;
  const ChapterRecord& cs = v.c.chapter.record;
  const int chapter = v.c.chapter.number;
  v.state.pageSize = static_cast<int16_t>(std::min(kMaxPageSize, v.lineCount));
  if (at != nullptr) {
    // As F would have found the text there: the hit's line on top, the
    // found text shown once, and N going on from it.
    v.state.searchText = at->findText;
    v.state.topLine = at->line;
    v.state.searchLine = at->line;
    FindNext(v.c.chapter, v.state);
  } else if (v.c.positions.Bookmark(chapter) > 1) {
    AskResume(tk, v.c.positions, chapter, v.state);
  }
  HideCursor(tk);
  ClearScreen(tk);
  SetColours(tk, cs.TextFg, cs.TextBg);
  ClearScreen(tk);
  WriteAt(tk, 1, kStatusRow, cs.StatusFg, cs.StatusBg, statusOne);
}

// Turns the top line the keys asked for into a page that lies within the
// chapter.
void ClampPage(PagerState& state, int lineCount) {
  // The requested top line, before clamping: after a hit it is the hit's
  // line, which the overlay and the next search start from.
  state.searchLine = state.topLine;
  int top = state.topLine;
  if (top < 1) top = 1;
  if (top + state.pageSize - 1 > lineCount) top = lineCount - state.pageSize + 1;
  state.topLine = static_cast<int16_t>(top);
  state.bottomLine = static_cast<int16_t>(top + state.pageSize - 1);
}

// Draws the page when it moved or a key asked for it, then the status line
// on every pass.
void ShowPage(PagerVisit& v, std::string_view statusOne) {
  Toolkit& tk = v.c.tk;
  const ChapterRecord& cs = v.c.chapter.record;
  PagerState& state = v.state;
  if (state.topLine != state.previousTop || state.redrawRequested) {
    state.wordCount = 0;
    // A short chapter does not cover every row; a full page does.
    if (v.lineCount < kMaxPageSize) ClearScreen(tk);
    for (int line = state.topLine; line <= state.bottomLine; ++line) DrawLine(tk, v.c.chapter, line, state);
  }
  WriteAt(tk, 1, kStatusRow, cs.StatusFg, cs.StatusBg, state.statusMode == 2 ? kStatusMore : statusOne);
  WriteAt(tk, kLineNumberColumn, kStatusRow, cs.StatusFg, cs.StatusBg,
          LineNumberText(state.topLine, v.lineCount));
}

// Leaving: the top line of the last page is the chapter's reading position.
void LeavePager(PagerVisit& v) {
  v.c.positions.openChapter = 0;
  if (v.c.chapter.record.PositionsEnabled == 0) return;
  v.c.positions.SetBookmark(v.c.chapter.number, v.state.topLine);
  SaveReadingPositions(v.c.positions, v.c.arena);
}

// A hang-up (the window closed) or a termination while a page is shown
// ends the run; the chapter's position is kept first, as leaving would keep
// it: the top line of the page shown. The run ends with the signal's code
// whatever the save meets. Ctrl-Break keeps nothing, as it always did.
void LeaveOnTheWayOut(PagerVisit& v) {
  const int signalNumber = PendingTermination();
  if ((signalNumber != SIGHUP && signalNumber != SIGTERM) || v.state.previousTop < 1) return;
  v.state.topLine = v.state.previousTop;
  try {
    LeavePager(v);
  } catch (const RunError&) {
  }
}

}  // namespace

void ShowHelp(Toolkit& tk, int fg, int bg) {
  OpenWindow(tk, kHelpLeft, kHelpTop, kHelpRight, kHelpBottom, fg, bg, 2);
  int row = kHelpTop + 1;
  for (const PagerKey& k : kPagerKeys) {
    if (!k.helpRow.empty()) WriteAt(tk, kHelpLeft + 2, row++, fg, bg, k.helpRow);
  }
  WaitKey(tk);
  CloseWindow(tk);
}

PagerExit RunPager(const PagerContext& pager, const ChapterPlace* at) {
  const ChapterRecord& cs = pager.chapter.record;
  PagerState state;
  PagerVisit visit{pager, state, pager.chapter.lineCount, cs.PrintEnabled != 0, {}};
  const std::string_view statusOne = visit.printing ? kStatusPrinting : kStatusPlain;
  EnterPager(visit, statusOne, at);
  try {
    while (!state.leaving) {
      SetColours(pager.tk, cs.TextFg, cs.TextBg);
      ClampPage(state, visit.lineCount);
      ShowPage(visit, statusOne);
      state.foundColumn = 0;
      state.redrawRequested = false;
      state.previousTop = state.topLine;
      if (cs.PositionsEnabled != 0) {
        pager.positions.openChapter = pager.chapter.number;
        pager.positions.openTopLine = state.topLine;
      }
      if (const PagerKey* k = FindPagerKey(ReadKey(pager.tk))) k->action(visit);
    }
  } catch (const ProgramHalt&) {
    LeaveOnTheWayOut(visit);
    pager.positions.openChapter = 0;
    throw;
  }
  LeavePager(visit);
  return visit.exit;
}

}  // namespace quire
