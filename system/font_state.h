// The book's screen font once it is in memory (the 4096-byte buffer) and
// whether it was loaded and shown, the console device it is shown on, and the console's own font and Unicode
// map, kept to be put back at the end. A test puts its own device in `console`.
#pragma once

#include <memory>
#include <vector>

#include "system/arena.h"
#include "system/console_font.h"

namespace quire {

struct FontState {
  ArenaBlock buffer;    // 256 patterns of 16 bytes
  bool loaded = false;  // the book's font is loaded and on the console
  std::unique_ptr<ConsoleFontDevice> console;
  bool consoleSaved = false;
  ConsoleFont savedFont;
  std::vector<UnicodePair> savedMap;
};

}  // namespace quire
