// What the pager calls in other features without naming them: the H key's
// hypertext lookup and the release of the entry table it leaves allocated.
// The reader's owner of the state connects them, so the viewer does not
// include the hypertext folder.
#pragma once

#include <functional>

namespace quire {

struct PagerState;

struct PagerHooks {
  // Offers the page's words and shows the chosen one's definition.
  std::function<void(PagerState& state)> lookupHypertext;
  // Gives the lookup's entry table back to the arena.
  std::function<void()> releaseEntryTable;
};

}  // namespace quire
