// The web edition's console for fonts: the page's canvas, which draws every
// cell from a 256-glyph 8x16 font. It starts with the page's built-in font;
// the screen font loader sets the book's own font on it and puts the
// built-in one back at the end, as it does on the Linux console. The web
// entry puts one into the reader's font state.
#pragma once

#include <vector>

#include "system/console_font.h"

namespace quire {

class CanvasFontDevice : public ConsoleFontDevice {
 public:
  bool CanTakeFont(unsigned count, unsigned width, unsigned height) override;
  bool GetFont(ConsoleFont& font) override;
  bool SetFont(const ConsoleFont& font) override;
  bool GetUnicodeMap(std::vector<UnicodePair>& map) override;
  bool SetUnicodeMap(const std::vector<UnicodePair>& map) override;
};

}  // namespace quire
