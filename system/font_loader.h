// The book's screen font on the console: loaded from the book's file when
// the console can take it, applied again after external programs and
// definitions, the console's own font put back at the end. The units take
// the font state and what loading reads (the arena, the file and the font's
// offset in it, the exit chain); app/book_font.h connects them to the reader.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/arena.h"
#include "system/exit_chain.h"
#include "system/font_state.h"
#include "system/os_file.h"

namespace quire {

// The font a console takes: 256 glyphs of 8x16, one byte a glyph row.
inline constexpr unsigned kScreenFontGlyphs = 256;
inline constexpr unsigned kScreenFontWidth = 8;
inline constexpr unsigned kScreenFontHeight = 16;
inline constexpr size_t kScreenFontSize = size_t{kScreenFontGlyphs} * kScreenFontHeight;

// Keeps the console's own font (and puts it back through exits at the end
// of the run), reads the font at fontOffset in file into an arena block and
// shows it. Returns whether it was loaded: false on a console that cannot
// take it or cannot give its own. A font cut short throws IoError.
bool LoadScreenFont(FontState& font, Arena& arena, OsFile& file, int64_t fontOffset, ExitChain& exits);
void ReapplyScreenFont(FontState& font);
void RestoreConsoleFont(FontState& font);

}  // namespace quire
