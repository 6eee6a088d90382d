// Finding in the whole book, the "/" key of the chapter menu and the pager:
// a prompt on row 25 drawn as the find prompt, the search of every chapter,
// and the hits in the pick list under a heading row, one row per line. The
// menu calls it, and the pager through its hooks.
#pragma once

#include <optional>

#include "nav/pick_list_settings.h"
#include "viewer/pager_hooks.h"

namespace quire {

struct BookContext;
struct BookSearchScratch;
struct Toolkit;

// What the search uses: the display, the open book, the search's own
// buffers, and the look of the list (the book's menu colours and frame).
struct FindInBookContext {
  Toolkit& tk;
  const BookContext& book;
  BookSearchScratch& scratch;
  PickListSettings look;
};

// Asks for a text on row 25 in fg on bg and lists the lines of the book
// that hold it. Returns the place of the hit chosen with Enter; none when
// the reader gave up (Esc, an empty text) or no chapter holds the text, the
// screen then as it was.
std::optional<ChapterPlace> FindInBook(const FindInBookContext& find, int fg, int bg);

}  // namespace quire
