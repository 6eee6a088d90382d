// PSF fonts to and from the font block; see psf_font.h. Version 1: a 4-byte
// header (magic 36 04, mode, bytes per glyph); version 2: a 32-byte header
// (magic 72 B5 4A 86, version, header size, flags, glyph count, bytes per
// glyph, height, width). Both are followed by the glyphs and, optionally, a
// Unicode table, which the book's font has no use for.
#include "tools/bind/psf_font.h"

#include <algorithm>

#include "book/records.h"
#include "tools/bind/bind_error.h"

namespace quire::bind {
namespace {

constexpr size_t kGlyphs = 256;
constexpr size_t kGlyphBytes = 16;  // 8 pixels wide, one byte per row
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr size_t kPsf2HeaderSize = 32;

}  // namespace

std::vector<uint8_t> FontFromPsf(const std::vector<uint8_t>& file, const std::string& name) {
  size_t glyphsAt = 0;
  if (file.size() >= 4 && file[0] == 0x36 && file[1] == 0x04) {
    if ((file[2] & kPsf1Mode512) != 0) Fail(name, 0, 0, "a font of 512 glyphs: the book's font has 256");
    if (file[3] != kGlyphBytes) {
      Fail(name, 0, 0, "glyphs of " + std::to_string(file[3]) + " rows: the book's font is 8x16");
    }
    glyphsAt = 4;
  } else if (file.size() >= kPsf2HeaderSize && file[0] == 0x72 && file[1] == 0xB5 && file[2] == 0x4A &&
             file[3] == 0x86) {
    const uint32_t headerSize = ReadU32(file.data() + 8);
    const uint32_t count = ReadU32(file.data() + 16);
    const uint32_t bytesPerGlyph = ReadU32(file.data() + 20);
    const uint32_t height = ReadU32(file.data() + 24);
    const uint32_t width = ReadU32(file.data() + 28);
    if (width != 8 || height != 16 || bytesPerGlyph != kGlyphBytes) {
      Fail(name, 0, 0,
           "glyphs of " + std::to_string(width) + "x" + std::to_string(height) + ": the book's font is 8x16");
    }
    if (count != kGlyphs) {
      Fail(name, 0, 0, "a font of " + std::to_string(count) + " glyphs: the book's font has 256");
    }
    glyphsAt = headerSize;
  } else {
    Fail(name, 0, 0, "not a PSF font (version 1 or 2)");
  }
  if (glyphsAt > file.size() || file.size() - glyphsAt < kFontSize)
    Fail(name, 0, 0, "the font file is cut short");
  return std::vector<uint8_t>(file.begin() + static_cast<long>(glyphsAt),
                              file.begin() + static_cast<long>(glyphsAt + kFontSize));
}

std::vector<uint8_t> PsfFromFont(const std::vector<uint8_t>& font) {
  std::vector<uint8_t> file(4 + font.size());
  file[0] = 0x36;
  file[1] = 0x04;
  file[2] = 0x00;  // mode: 256 glyphs, no Unicode table
  file[3] = static_cast<uint8_t>(kGlyphBytes);
  std::copy(font.begin(), font.end(), file.begin() + 4);
  return file;
}

}  // namespace quire::bind
