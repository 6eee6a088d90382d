// Code page 437 and Unicode; see cp437.h.
#include "system/cp437.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <array>
#include <cstdlib>

#include "system/text.h"

namespace quire {
namespace {

// Every byte, for the one-byte views of the ASCII forms of printable bytes.
constexpr std::array<char, 128> kAsciiBytes = [] {
  // Each entry equals its own index, so Cp437AsciiForm can hand out a one-character view of static
  // storage; a view of its byte parameter would dangle once it returned.
  std::array<char, 128> bytes{};
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i);
  return bytes;
}();

// The glyph of every byte, in byte order.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// The ASCII forms of bytes 0..31 (their graphic glyphs), of 127 and of
// 128..255, in byte order, sixteen to a row.
// clang-format off
constexpr std::array<std::string_view, 32> kLowForms = {
    " ", "o", "o", "*", "*", "*", "*", "*", "#", "o", "#", "*", "*", "*", "*", "*",
    ">", "<", "|", "!", "P", "S", "-", "|", "^", "v", ">", "<", "L", "-", "^", "v",
};
constexpr std::string_view kHouseForm = "^";
// Indexed by byte - 128. Some forms are longer than one character: byte 171 reads entry 43, "1/2",
// so a converted text can outgrow its input.
constexpr std::array<std::string_view, 128> kHighForms = {
    // 128..143: C cedilla .. A ring
    "C", "u", "e", "a", "a", "a", "a", "c", "e", "e", "e", "i", "i", "i", "A", "A",
    // 144..159: E acute .. f hook
    "E", "ae", "AE", "o", "o", "o", "u", "u", "y", "O", "U", "c", "L", "Y", "Pt", "f",
    // 160..175: a acute .. right guillemet
    "a", "i", "o", "u", "n", "N", "a", "o", "?", "-", "-", "1/2", "1/4", "!", "<<", ">>",
    // 176..191: shading, then box lines
    "#", "#", "#", "|", "+", "+", "+", "+", "+", "+", "|", "+", "+", "+", "+", "+",
    // 192..207
    "+", "+", "+", "+", "-", "+", "+", "+", "+", "+", "+", "+", "+", "-", "+", "+",
    // 208..223: box lines, then blocks
    "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "+", "#", "#", "#", "#", "#",
    // 224..239: Greek letters and signs
    "a", "ss", "G", "p", "S", "s", "u", "t", "F", "T", "O", "d", "oo", "f", "e", "n",
    // 240..255
    "=", "+-", ">=", "<=", "(", ")", "/", "~", "o", ".", ".", "v", "n", "2", "#", " ",
};
// clang-format on

bool IsUtf8(const std::string& codeset) {
  // Upper-cases the name and drops "-" and "_" before comparing, so "utf-8", "UTF_8" and "utf8"
  // all count as UTF-8.
  std::string name;
  for (const char c : codeset) {
    if (c != '-' && c != '_') name.push_back(UpperCase(c));
  }
  return name == "UTF8";
}

// Converts one glyph with an open converter; false when the set lacks it.
bool ConvertGlyph(iconv_t cd, char32_t glyph, std::string& out) {
  // The converter reads bytes, not code points, so the glyph is encoded first; this must match the
  // "UTF-8" source set that Cp437ToCharset opens the converter with.
  std::string utf8;
  AppendUtf8(utf8, glyph);
  char buffer[16];
  char* in = utf8.data();
  size_t inLeft = utf8.size();
  char* to = buffer;
  size_t toLeft = sizeof buffer;
  // The second call, without input, writes whatever a stateful set needs to return to its initial
  // state. Cp437ToCharset puts plain ASCII bytes straight behind this glyph, and they would be
  // misread if a shift were still in force.
  if (::iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1) ||
      ::iconv(cd, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) {
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the start state
    // Nothing has reached the output yet, since the conversion wrote to the local buffer, so the
    // caller can append the ASCII form instead.
    return false;
  }
  out.append(buffer, static_cast<size_t>(to - buffer));
  return true;
}

// The codeset part of a locale name: "ISO-8859-15" of "xx_YY.ISO-8859-15@euro".
std::string CodesetOfName(std::string_view name) {
  const size_t dot = name.find('.');
  // A name without a dot, such as "C" or "de_DE@euro", states no set; the empty result sends
  // LocaleCharset on to ask the system.
  if (dot == std::string_view::npos) return std::string();
  const std::string_view rest = name.substr(dot + 1);
  // Without an "@" the find gives npos and substr takes everything to the end: "en_US.UTF-8" gives
  // "UTF-8".
  return std::string(rest.substr(0, rest.find('@')));
}

}  // namespace

// The three tests leave 32..126 for the last line, and each table index stays in range: byte 255
// reads kHighForms[127]. The view points to static storage, so it may be kept.
std::string_view Cp437AsciiForm(uint8_t byte) {
  if (byte < 32) return kLowForms[byte];
  if (byte == 127) return kHouseForm;
  if (byte >= 128) return kHighForms[byte - 128];
  return std::string_view(&kAsciiBytes[byte], 1);
}

std::string Cp437ToCharset(std::string_view bytes, const std::string& codeset) {
  if (IsUtf8(codeset)) return Cp437ToUtf8(bytes);
  // An unknown set is no error here: the converter stays at -1 and the loop falls back to ASCII
  // forms.
  const iconv_t cd = ::iconv_open(codeset.c_str(), "UTF-8");
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    // Printable ASCII is copied without conversion. Byte 127 is left out because its glyph is
    // 0x2302, not an ASCII character.
    if (byte >= 32 && byte < 127) {
      out.push_back(c);
    } else if (cd == reinterpret_cast<iconv_t>(-1) || !ConvertGlyph(cd, Cp437ToUnicode(byte), out)) {
      // The test for -1 comes first, so a converter that failed to open is not used. Byte 196, for
      // example, has the glyph 0x2500; if that cannot be converted, kHighForms[68] gives "-".
      out += Cp437AsciiForm(byte);
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd);
  return out;
}

std::string UserLocaleName() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    // A variable set to the empty string counts as unset, and the search goes on to the next one.
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

std::string LocaleCharset() {
  // A name that says its set is taken at its word: the statically linked
  // reader cannot load every locale's data (it finds C.UTF-8 to be ASCII).
  if (std::string codeset = CodesetOfName(UserLocaleName()); !codeset.empty()) return codeset;
  // A separate locale object is asked, so the process's own locale stays as it is. The empty name
  // makes newlocale read the environment.
  if (const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    // Copied into a string before freelocale, because the text nl_langinfo_l returns belongs to
    // the locale object.
    std::string codeset = ::nl_langinfo_l(CODESET, locale);
    ::freelocale(locale);
    return codeset;
  }
  // Reached when the system cannot make the locale at all; the answer is then plain ASCII.
  return "ANSI_X3.4-1968";
}

char32_t Cp437ToUnicode(uint8_t byte) { return kGlyphs[byte]; }

std::optional<uint8_t> UnicodeToCp437(char32_t codePoint) {
  // Control characters are answered before the table search, which knows just their graphic forms.
  // Zero is excluded here and matches no glyph below, so it gives nothing.
  if (codePoint >= 1 && codePoint < 32) return static_cast<uint8_t>(codePoint);
  if (codePoint == 127) return static_cast<uint8_t>(127);
  if (codePoint >= 32 && codePoint < 127) return static_cast<uint8_t>(codePoint);
  // Finds the characters beyond ASCII and the graphic forms: 0x263A gives 1, 0x2302 gives 127 and
  // 0x00E9 gives 130.
  for (int b = 1; b < 256; ++b) {
    if (kGlyphs[b] == codePoint) return static_cast<uint8_t>(b);
  }
  return std::nullopt;
}

// Picks the shortest form by range and does not check the value, so the caller has to pass a valid
// code point.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // For example 0x2500: the top four bits give 0xE2, the middle six 0x94 and the low six 0x80.
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The caller must keep pos below text.size(), as the first byte is read unchecked. Every path
// advances pos by at least one, so a loop over a text comes to its end.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra;
  char32_t c;
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    ++pos;
    return std::nullopt;
  }
  // A sequence cut off by the end of the text is ill-formed: with pos 2, two further bytes needed
  // and a size of 4, the last would lie at index 4.
  if (pos + static_cast<size_t>(extra) >= text.size()) {
    ++pos;
    return std::nullopt;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + static_cast<size_t>(i)]);
    if ((b & 0xC0) != 0x80) {
      // Just the lead byte is skipped, so the byte that broke the sequence is decoded afresh: 0xC3
      // 0x41 gives nothing, then "A".
      ++pos;
      return std::nullopt;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // The smallest value that needs each count of further bytes. It refuses overlong forms: 0xC0
  // 0x80 decodes to 0, below the 0x80 required for one further byte.
  static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += static_cast<size_t>(extra) + 1;
  return c;
}

std::string Cp437ToUtf8(std::string_view bytes, ZeroByte zero) {
  std::string out;
  // A lower bound, since a byte yields one to three bytes of UTF-8; the string grows where glyphs
  // need more.
  out.reserve(bytes.size());
  for (unsigned char b : bytes) AppendUtf8(out, b == 0 && zero == ZeroByte::Nul ? U'\0' : Cp437ToUnicode(b));
  return out;
}

}  // namespace quire
