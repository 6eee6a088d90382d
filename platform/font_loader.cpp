// The book's screen font. Called by start-up, by chapter opening after a
// command chapter and by the hypertext lookup after a definition.
#include "platform/font_loader.h"

#include "app/program.h"

namespace quire {

// Interim: every display declines the font, so the flag stays clear.
void LoadScreenFont(Program& p) { p.reader.fontLoaded = false; }
void ReapplyScreenFont(Program& /*p*/) {}
void RestoreConsoleFont(Program& /*p*/) {}

}  // namespace quire
