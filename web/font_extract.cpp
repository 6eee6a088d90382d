// A build step of the web edition: the page's built-in font, all 256 code
// page 437 glyphs of 8x16 pixels, taken from PSF console fonts (version 1 or
// 2) through their Unicode tables, written as the book's 4096-byte font
// block. Usage: font_extract OUT.bin FONT.psf... (the fonts uncompressed).
// Each character comes from the first font that has it; the pointers right
// and left (16 and 17) may come from their look-alike triangles, which the
// console fonts carry instead. Fails when a font is not 8x16 or a character
// of the code page has no glyph in any of them.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/cp437.h"

namespace {

struct PsfFont {
  unsigned glyphCount = 0;
  unsigned glyphBytes = 0;
  unsigned height = 0;
  unsigned width = 0;
  size_t glyphsAt = 0;
  std::map<char32_t, unsigned> glyphOf;  // code point -> glyph
};

uint32_t Le32(const std::vector<uint8_t>& f, size_t at) {
  return uint32_t{f[at]} | uint32_t{f[at + 1]} << 8 | uint32_t{f[at + 2]} << 16 | uint32_t{f[at + 3]} << 24;
}

// The Unicode table of a version 2 font: per glyph UTF-8 code points, 0xFE
// before sequences (skipped), 0xFF at the end.
void ReadTable2(const std::vector<uint8_t>& f, size_t at, PsfFont& font) {
  const std::string_view bytes(reinterpret_cast<const char*>(f.data()), f.size());
  for (unsigned glyph = 0; glyph < font.glyphCount && at < f.size(); ++glyph) {
    bool inSequence = false;
    while (at < f.size() && f[at] != 0xFF) {
      if (f[at] == 0xFE) {
        inSequence = true;
        ++at;
        continue;
      }
      const std::optional<char32_t> cp = quire::DecodeUtf8(bytes, at);
      if (cp && !inSequence) font.glyphOf.emplace(*cp, glyph);
    }
    ++at;
  }
}

// The Unicode table of a version 1 font: per glyph 16-bit code points,
// 0xFFFE before sequences, 0xFFFF at the end.
void ReadTable1(const std::vector<uint8_t>& f, size_t at, PsfFont& font) {
  for (unsigned glyph = 0; glyph < font.glyphCount && at + 1 < f.size(); ++glyph) {
    bool inSequence = false;
    for (; at + 1 < f.size(); at += 2) {
      const unsigned v = f[at] | unsigned{f[at + 1]} << 8;
      if (v == 0xFFFF) break;
      if (v == 0xFFFE) inSequence = true;
      else if (!inSequence) font.glyphOf.emplace(static_cast<char32_t>(v), glyph);
    }
    at += 2;
  }
}

std::optional<PsfFont> ReadPsf(const std::vector<uint8_t>& f) {
  PsfFont font;
  if (f.size() >= 32 && Le32(f, 0) == 0x864AB572u) {
    const uint32_t headerSize = Le32(f, 8);
    const uint32_t flags = Le32(f, 12);
    font.glyphCount = Le32(f, 16);
    font.glyphBytes = Le32(f, 20);
    font.height = Le32(f, 24);
    font.width = Le32(f, 28);
    font.glyphsAt = headerSize;
    if (font.glyphsAt + size_t{font.glyphCount} * font.glyphBytes > f.size()) return std::nullopt;
    if (flags & 1u) ReadTable2(f, font.glyphsAt + size_t{font.glyphCount} * font.glyphBytes, font);
    return font;
  }
  if (f.size() >= 4 && f[0] == 0x36 && f[1] == 0x04) {
    font.glyphCount = (f[2] & 1u) ? 512 : 256;
    font.glyphBytes = f[3];
    font.height = f[3];
    font.width = 8;
    font.glyphsAt = 4;
    if (font.glyphsAt + size_t{font.glyphCount} * font.glyphBytes > f.size()) return std::nullopt;
    if (f[2] & 2u) ReadTable1(f, font.glyphsAt + size_t{font.glyphCount} * font.glyphBytes, font);
    return font;
  }
  return std::nullopt;
}

// Code points a font may carry in place of the code page's own.
char32_t LookAlike(char32_t cp) {
  switch (cp) {
    case 0x25BA: return 0x25B6;  // black right-pointing pointer: triangle
    case 0x25C4: return 0x25C0;  // black left-pointing pointer: triangle
    default: return cp;
  }
}

std::vector<uint8_t> ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: font_extract OUT.bin FONT.psf...\n";
    return 2;
  }
  std::vector<std::vector<uint8_t>> files;
  std::vector<PsfFont> fonts;
  for (int i = 2; i < argc; ++i) {
    files.push_back(ReadFile(argv[i]));
    const std::optional<PsfFont> font = ReadPsf(files.back());
    if (!font || font->width != 8 || font->height != 16 || font->glyphBytes != 16) {
      std::cerr << argv[i] << ": not a PSF font of 8x16 glyphs\n";
      return 1;
    }
    fonts.push_back(*font);
  }
  std::vector<uint8_t> block(256 * 16, 0);
  for (unsigned byte = 1; byte < 256; ++byte) {
    const char32_t cp = quire::Cp437ToUnicode(static_cast<uint8_t>(byte));
    bool found = false;
    for (size_t f = 0; f < fonts.size() && !found; ++f) {
      for (const char32_t wanted : {cp, LookAlike(cp)}) {
        const auto it = fonts[f].glyphOf.find(wanted);
        if (it == fonts[f].glyphOf.end()) continue;
        const auto from = static_cast<std::ptrdiff_t>(fonts[f].glyphsAt + size_t{it->second} * 16);
        std::copy(files[f].begin() + from, files[f].begin() + from + 16, block.begin() + byte * 16);
        found = true;
        break;
      }
    }
    if (!found) {
      std::cerr << "no font has a glyph for code page character " << byte << "\n";
      return 1;
    }
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
  return out ? 0 : 1;
}
