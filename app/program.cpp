// The contexts Program hands the reader's main loops: each names the parts
// of the one Program its loop may use, and the pager's hooks connect the
// pager to the hypertext lookup and the whole-book search, which the viewer
// does not know.
#include "app/program.h"

#include "hypertext/hypertext_lookup.h"
#include "nav/find_in_book.h"

namespace quire {

Program::Program(const Settings& runSettings) : settings(runSettings) {
  swap.ems.Configure(settings.expandedMemory, settings.expandedMemoryPages);
}

CommandRunner Program::Commands() { return CommandRunner{tk, arena, consent, hooks, settings}; }

LookupContext Program::Lookup() {
  return LookupContext{tk, arena, book, dictionary, pickList, font, Commands()};
}

PagerContext Program::Pager() {
  // The list of hits takes the book's menu look; a book of one chapter
  // stores none and keeps the pick list's own.
  const auto findInBook = [this](int fg, int bg) {
    const PickListSettings look = book.ChapterCount >= 2 ? MenuLook(book.header) : pickList;
    return FindInBook(FindInBookContext{tk, book, bookSearch, look}, fg, bg);
  };
  PagerHooks pagerHooks{[this](PagerState& state) { LookupHypertext(Lookup(), state); },
                        [this]() { ReleaseEntryTable(dictionary); }, findInBook};
  return PagerContext{tk, chapter, book, positions, arena, printer, text, std::move(pagerHooks)};
}

MenuContext Program::Menu() {
  return MenuContext{tk,
                     arena,
                     book,
                     chapter,
                     pickList,
                     font,
                     bookSearch,
                     Commands(),
                     Pager(),
                     reader.openDirectly,
                     reader.StartChapter};
}

}  // namespace quire
