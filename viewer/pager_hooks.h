// What the pager calls in other features without naming them: the H key's
// hypertext lookup and the release of the entry table it leaves allocated.
// Program holds one PagerHooks, connected in app/program.h, so the viewer
// does not include the hypertext folder.
#pragma once

namespace quire {

struct Program;
struct PagerState;

struct PagerHooks {
  // Offers the page's words and shows the chosen one's definition.
  void (*lookupHypertext)(Program& p, PagerState& state) = nullptr;
  // Gives the lookup's entry table back to the arena.
  void (*releaseEntryTable)(Program& p) = nullptr;
};

}  // namespace quire
