// The canvas as a font console; see canvas_font_device.h. The glyphs cross
// to the page as the book's 4096-byte block of 256 patterns of 16 rows.
#include "web/canvas_font_device.h"

#include <emscripten.h>

#include <array>
#include <cstdint>

EM_JS(void, quire_js_get_font, (uint8_t * patterns), { HEAPU8.set(Module.quireHost.getFont(), patterns); });
EM_JS(void, quire_js_set_font, (const uint8_t* patterns),
      { Module.quireHost.setFont(HEAPU8.slice(patterns, patterns + 4096)); });

namespace quire {

namespace {

constexpr unsigned kGlyphs = 256;
constexpr unsigned kWidth = 8;
constexpr unsigned kHeight = 16;
constexpr size_t kPatternBytes = kGlyphs * kHeight;

}  // namespace

bool CanvasFontDevice::CanTakeFont(unsigned count, unsigned width, unsigned height) {
  return count == kGlyphs && width == kWidth && height == kHeight;
}

bool CanvasFontDevice::GetFont(ConsoleFont& font) {
  std::array<uint8_t, kPatternBytes> patterns{};
  quire_js_get_font(patterns.data());
  font = FontFromPatterns(patterns.data());
  return true;
}

bool CanvasFontDevice::SetFont(const ConsoleFont& font) {
  std::array<uint8_t, kPatternBytes> patterns{};
  if (!PatternsFromFont(font, patterns.data())) return false;
  quire_js_set_font(patterns.data());
  return true;
}

bool CanvasFontDevice::GetUnicodeMap(std::vector<UnicodePair>& map) {
  // The canvas draws byte n with glyph n: the map is the code page's own.
  map = Cp437UnicodeMap();
  return true;
}

bool CanvasFontDevice::SetUnicodeMap(const std::vector<UnicodePair>&) { return true; }

}  // namespace quire
