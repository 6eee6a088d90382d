// The contexts Program hands the reader's main loops: each names the parts
// of the one Program its loop may use, and the pager's hooks connect the
// pager to the hypertext lookup, which the viewer does not know.
#include "app/program.h"

#include "hypertext/hypertext_lookup.h"

namespace quire {

CommandRunner Program::Commands() { return CommandRunner{tk, arena, consent, hooks}; }

LookupContext Program::Lookup() {
  return LookupContext{tk, arena, book, dictionary, pickList, font, Commands()};
}

PagerContext Program::Pager() {
  PagerHooks pagerHooks{[this](PagerState& state) { LookupHypertext(Lookup(), state); },
                        [this]() { ReleaseEntryTable(dictionary); }};
  return PagerContext{tk, chapter, book, positions, arena, printer, text, std::move(pagerHooks)};
}

MenuContext Program::Menu() {
  return MenuContext{tk,
                     arena,
                     book,
                     chapter,
                     pickList,
                     font,
                     Commands(),
                     Pager(),
                     reader.openDirectly,
                     reader.StartChapter};
}

}  // namespace quire
