// What the pager calls in other features without naming them: the H key's
// hypertext lookup and the release of the entry table it leaves allocated,
// and the "/" key's search of the whole book. The reader's owner of the
// state connects them, so the viewer does not include the hypertext or the
// navigation folder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quire {

struct PagerState;

// A place in a chapter to open it at: the line a search found its text on,
// and the text, which the pager then shows as find shows a hit.
struct ChapterPlace {
  int chapter = 0;
  int16_t line = 0;
  std::string findText;
};

struct PagerHooks {
  // Offers the page's words and shows the chosen one's definition.
  std::function<void(PagerState& state)> lookupHypertext;
  // Gives the lookup's entry table back to the arena.
  std::function<void()> releaseEntryTable;
  // Asks for a text on row 25 in these colours, searches the whole book and
  // lists the hits; the place chosen, or none with the screen as it was.
  std::function<std::optional<ChapterPlace>(int fg, int bg)> findInBook;
};

}  // namespace quire
