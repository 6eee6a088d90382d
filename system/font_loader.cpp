// The book's screen font on the console: loaded at start-up when the
// console can take 256 glyphs of 8x16, shown again after command chapters
// and definitions, and the console's own font put back at the end. Called by
// start-up, by chapter opening after a command chapter and by the hypertext
// lookup after a definition, each through app/book_font.h or with the font
// state alone. Every console that cannot take a font (any terminal but the
// Linux virtual console) declines, silently.
#include "system/font_loader.h"

namespace quire {

namespace {

// The terminal the reader is shown on.
constexpr char kConsolePath[] = "/dev/tty";

}  // namespace

bool LoadScreenFont(FontState& f, Arena& arena, OsFile& file, int64_t fontOffset, ExitChain& exits) {
  if (!f.console) f.console = OpenConsoleFontDevice(kConsolePath);
  if (!f.console) return false;
  if (!f.console->CanTakeFont(kScreenFontGlyphs, kScreenFontWidth, kScreenFontHeight)) return false;
  // The console's own font is kept first: a font that could not be put back
  // is not loaded.
  if (!f.consoleSaved) {
    if (!f.console->GetFont(f.savedFont) || !f.console->GetUnicodeMap(f.savedMap)) return false;
    f.consoleSaved = true;
    exits.Install([&f](ExitState&) { RestoreConsoleFont(f); });
  }
  f.buffer = ArenaBlock(arena, kScreenFontSize, ArenaBlock::Contents::kUncleared);
  file.Seek(fontOffset);
  file.ReadExact(f.buffer.data(), kScreenFontSize);
  ReapplyScreenFont(f);
  return true;
}

void ReapplyScreenFont(FontState& f) {
  if (!f.console || !f.buffer) return;
  if (f.console->SetFont(FontFromPatterns(f.buffer.data()))) f.console->SetUnicodeMap(Cp437UnicodeMap());
}

void RestoreConsoleFont(FontState& f) {
  if (!f.console || !f.consoleSaved) return;
  f.console->SetFont(f.savedFont);
  f.console->SetUnicodeMap(f.savedMap);
  f.consoleSaved = false;
}

}  // namespace quire
