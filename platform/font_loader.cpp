// The book's screen font on the console: loaded at start-up when the
// console can take 256 glyphs of 8x16, shown again after command chapters
// and definitions, and the console's own font put back at the end. Called by
// start-up, by chapter opening after a command chapter and by the hypertext
// lookup after a definition. Every console that cannot take a font (any
// terminal but the Linux virtual console) declines, silently.
#include "platform/font_loader.h"

#include "app/program.h"

namespace quire {

namespace {

constexpr unsigned kGlyphs = 256;
constexpr unsigned kGlyphWidth = 8;
constexpr unsigned kGlyphHeight = 16;
// The terminal the reader is shown on.
constexpr char kConsolePath[] = "/dev/tty";

}  // namespace

void LoadScreenFont(Program& p) {
  p.reader.fontLoaded = false;
  FontState& f = p.font;
  if (!f.console) f.console = OpenConsoleFontDevice(kConsolePath);
  if (!f.console || !f.console->CanTakeFont(kGlyphs, kGlyphWidth, kGlyphHeight)) return;
  // The console's own font is kept first: a font that could not be put back
  // is not loaded.
  if (!f.consoleSaved) {
    if (!f.console->GetFont(f.savedFont) || !f.console->GetUnicodeMap(f.savedMap)) return;
    f.consoleSaved = true;
    p.exits.Install([&p](ExitState&) { RestoreConsoleFont(p); });
  }
  f.buffer = ArenaBlock(p.arena, kFontSize, ArenaBlock::Contents::kUncleared);
  p.book.file.Seek(p.book.FontOffset);
  p.book.file.ReadExact(f.buffer.data(), kFontSize);
  p.reader.fontLoaded = true;
  ReapplyScreenFont(p);
}

void ReapplyScreenFont(Program& p) {
  FontState& f = p.font;
  if (!f.console || !f.buffer) return;
  if (f.console->SetFont(FontFromPatterns(f.buffer.data()))) f.console->SetUnicodeMap(Cp437UnicodeMap());
}

void RestoreConsoleFont(Program& p) {
  FontState& f = p.font;
  if (!f.console || !f.consoleSaved) return;
  f.console->SetFont(f.savedFont);
  f.console->SetUnicodeMap(f.savedMap);
  f.consoleSaved = false;
}

}  // namespace quire
