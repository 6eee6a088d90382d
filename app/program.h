// The one Program object: every module's program-wide state, owned by the
// module that fills it and gathered here, and the run's settings, which the
// entry reads once and hands in. The units of the reader take only
// the state they use; the two main loops (the chapter menu and the pager),
// the lookup and the command runner take a small context of references that
// Program builds. A test builds a fresh Program on a headless terminal.
#pragma once

#include "app/reader_state.h"
#include "book/open_book.h"
#include "external/command_consent.h"
#include "external/command_hooks.h"
#include "external/command_runner.h"
#include "external/swap_executor_state.h"
#include "hypertext/dictionary_state.h"
#include "hypertext/lookup_context.h"
#include "nav/chapter_menu.h"
#include "nav/pick_list_settings.h"
#include "screen/toolkit.h"
#include "system/arena.h"
#include "system/exit_chain.h"
#include "system/font_state.h"
#include "system/printer.h"
#include "system/settings.h"
#include "viewer/book_search.h"
#include "viewer/chapter_state.h"
#include "viewer/pager.h"
#include "viewer/print_save.h"
#include "viewer/reading_positions.h"

namespace quire {

struct Program {
  // A reader as if no setting were given (the tests' reader).
  Program() = default;
  // The reader of a run with these settings; expanded memory is there or
  // not, and as large, as they say.
  explicit Program(const Settings& runSettings);
  // A reader with an arena of its own size (tests of the memory check).
  explicit Program(size_t arenaSize) : arena(arenaSize) {}
  // The contexts hold references into it, and the swap hooks capture it.
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  Settings settings;
  Arena arena;
  Toolkit tk;
  ExitChain exits;
  BookContext book;
  ReaderState reader;
  ChapterState chapter;
  ReadingPositions positions;
  PickListSettings pickList;
  PrinterState printer;
  TextOutput text;
  SwapState swap;
  CommandHooks hooks;
  CommandConsent consent;
  FontState font;
  DictionaryState dictionary;
  BookSearchScratch bookSearch;

  CommandRunner Commands();
  LookupContext Lookup();
  // The pager's hooks reach the lookup over this Program.
  PagerContext Pager();
  MenuContext Menu();
};

}  // namespace quire
