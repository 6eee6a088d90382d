// The one Program object: every module's program-wide state, owned by the
// module that fills it and gathered here, passed by reference to the
// operations of the reader. A test builds a fresh Program on a headless
// terminal.
#pragma once

#include "app/reader_state.h"
#include "book/open_book.h"
#include "external/command_consent.h"
#include "external/command_hooks.h"
#include "external/swap_executor_state.h"
#include "hypertext/dictionary_state.h"
#include "hypertext/hypertext_lookup.h"
#include "nav/chapter_state.h"
#include "nav/pick_list_settings.h"
#include "platform/arena.h"
#include "platform/exit_chain.h"
#include "platform/font_state.h"
#include "platform/printer.h"
#include "platform/toolkit.h"
#include "viewer/pager_hooks.h"

namespace quire {

struct Program {
  Program() = default;
  // A reader with an arena of its own size (tests of the memory check).
  explicit Program(size_t arenaSize) : arena(arenaSize) {}

  Arena arena;
  Toolkit tk;
  ExitChain exits;
  BookContext book;
  ReaderState reader;
  ChapterState chapter;
  PickListSettings pickList;
  PrinterState printer;
  SwapState swap;
  CommandHooks hooks;
  CommandConsent consent;
  FontState font;
  DictionaryState dictionary;
  // The pager reaches the hypertext lookup only through these.
  PagerHooks pagerHooks{&LookupHypertext, &ReleaseEntryTable};
};

}  // namespace quire
