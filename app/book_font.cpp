// Connects the console font loader to the reader: hands it the arena, the
// book's file and font offset, the font state and the exit chain, and keeps
// the font state's loaded flag. Called by start-up when the book has a font.
#include "app/book_font.h"

#include "app/program.h"
#include "book/records.h"
#include "system/font_loader.h"

namespace quire {

static_assert(kFontSize == kScreenFontSize, "the book's font record is one console font");

void LoadBookFont(Program& p) {
  p.font.loaded = false;
  p.font.loaded = LoadScreenFont(p.font, p.arena, p.book.file, p.book.FontOffset, p.exits);
}

}  // namespace quire
