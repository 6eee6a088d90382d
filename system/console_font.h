// The console's character set: its font and the map from Unicode to the
// font's glyphs, read and set through a device. The Linux virtual console is
// the one device that can take a font; tests give the loader a device of
// their own. The screen font loader calls it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quire {

// A font as the console carries it: `charcount` glyphs, each 32 rows of
// (width + 7) / 8 bytes, of which the first `height` rows are shown.
struct ConsoleFont {
  static constexpr unsigned kRowsPerGlyph = 32;
  unsigned width = 0;
  unsigned height = 0;
  unsigned charcount = 0;
  std::vector<uint8_t> data;
  bool operator==(const ConsoleFont&) const = default;
};

struct UnicodePair {
  uint16_t unicode;
  uint16_t glyph;
  bool operator==(const UnicodePair&) const = default;
};

class ConsoleFontDevice {
 public:
  virtual ~ConsoleFontDevice() = default;
  // Whether the console is showing text and can take a font of `count`
  // glyphs of width by height.
  virtual bool CanTakeFont(unsigned count, unsigned width, unsigned height) = 0;
  virtual bool GetFont(ConsoleFont& font) = 0;
  virtual bool SetFont(const ConsoleFont& font) = 0;
  virtual bool GetUnicodeMap(std::vector<UnicodePair>& map) = 0;
  // Clears the console's map and sets this one.
  virtual bool SetUnicodeMap(const std::vector<UnicodePair>& map) = 0;
};

// The virtual console at `path` (e.g. /dev/tty); nothing when the path does
// not open or is not a virtual console.
std::unique_ptr<ConsoleFontDevice> OpenConsoleFontDevice(const std::string& path);

// The book's 256 patterns of 16 bytes as an 8x16 console font, and back; the
// way back fails for any font but 256 glyphs of 8x16.
ConsoleFont FontFromPatterns(const uint8_t* patterns);
bool PatternsFromFont(const ConsoleFont& font, uint8_t* patterns);

// Every code page 437 character as the terminal back-end writes it, mapped
// to the glyph of its byte.
std::vector<UnicodePair> Cp437UnicodeMap();

}  // namespace quire
