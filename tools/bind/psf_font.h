// The book's screen font from a PSF file (version 1 or 2) of 256 glyphs of
// 8x16 pixels, as the 4096-byte font block; and the block written back as a
// PSF file by extract.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quire::bind {

// The 4096-byte block: glyph n's 16 rows at n * 16, top row first, the
// leftmost pixel in the most significant bit; the file may be gzipped
// (".psf.gz"). Anything else: BindError naming the file.
std::vector<uint8_t> FontFromPsf(const std::vector<uint8_t>& file, const std::string& name);

// A version 1 PSF file holding the block's 256 glyphs.
std::vector<uint8_t> PsfFromFont(const std::vector<uint8_t>& font);

}  // namespace quire::bind
