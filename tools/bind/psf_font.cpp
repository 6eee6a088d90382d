// PSF fonts to and from the font block; see psf_font.h. Version 1: a 4-byte
// header (magic 36 04, mode, bytes per glyph); version 2: a 32-byte header
// (magic 72 B5 4A 86, version, header size, flags, glyph count, bytes per
// glyph, height, width). Both are followed by the glyphs and, optionally, a
// Unicode table, which the book's font has no use for. A font may come
// gzipped, as console fonts are shipped.
#include "tools/bind/psf_font.h"

#include <zlib.h>

#include <algorithm>

#include "book/records.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/source_file.h"

namespace quire::bind {
namespace {

constexpr size_t kGlyphs = 256;
constexpr size_t kGlyphBytes = 16;  // 8 pixels wide, one byte per row
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr size_t kPsf2HeaderSize = 32;

// The file named in the message; the caller tells where it was named.
[[noreturn]] void Refuse(const std::string& name, const std::string& message) {
  throw BindError(name + ": " + message);
}

// A gzip file's contents, at most kMaxFontFileBytes of them, as console
// fonts are shipped (".psf.gz").
std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& file, const std::string& name) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) Refuse(name, "cannot be unpacked (gzip): out of memory");
  std::vector<uint8_t> out(kMaxFontFileBytes + 1);
  stream.next_in = const_cast<Bytef*>(file.data());
  stream.avail_in = static_cast<uInt>(file.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&stream, Z_FINISH);
  const size_t size = out.size() - stream.avail_out;
  inflateEnd(&stream);
  if (result != Z_STREAM_END) {
    if (size > kMaxFontFileBytes) {
      Refuse(name, "unpacks to more than " + Thousands(kMaxFontFileBytes) +
                       " bytes, more than a PSF font of 256 glyphs of 8x16 and its Unicode table");
    }
    Refuse(name, std::string("cannot be unpacked (gzip): ") +
                     (stream.msg != nullptr ? stream.msg : "it is cut short"));
  }
  out.resize(size);
  return out;
}

}  // namespace

std::vector<uint8_t> FontFromPsf(const std::vector<uint8_t>& given, const std::string& name) {
  const bool gzipped = given.size() >= 2 && given[0] == 0x1F && given[1] == 0x8B;
  const std::vector<uint8_t> unpacked = gzipped ? Gunzip(given, name) : std::vector<uint8_t>();
  const std::vector<uint8_t>& file = gzipped ? unpacked : given;
  size_t glyphsAt = 0;
  if (file.size() >= 4 && file[0] == 0x36 && file[1] == 0x04) {
    if ((file[2] & kPsf1Mode512) != 0) Refuse(name, "a font of 512 glyphs: the book's font has 256");
    if (file[3] != kGlyphBytes) {
      Refuse(name, "glyphs of " + std::to_string(file[3]) + " rows: the book's font is 8x16");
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
      Refuse(name, "a font of " + std::to_string(count) + " glyphs: the book's font has 256");
    }
    glyphsAt = headerSize;
  } else {
    Refuse(name, "not a PSF font (version 1 or 2)");
  }
  if (glyphsAt > file.size() || file.size() - glyphsAt < kFontSize)
    Refuse(name, "the font file is cut short");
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
