// The character set the terminal is written and typed in: the one of the
// user's locale (its LC_CTYPE, from LC_ALL, LC_CTYPE or LANG). In UTF-8
// every code page 437 glyph goes out as its Unicode character; in another
// set, as that set's character where it has one of one byte, and otherwise
// in an ASCII form of one character (letters without their accents, frame
// lines as + - |, shading as #, arrows as ^ v < >, '?' for the rest), so
// that every row keeps its 80 columns. Typed bytes of a set of
// one byte a character are taken through the same set. A locale whose name
// says UTF-8 is UTF-8, whether the system has it or not; another that the
// system lacks counts as ASCII. The curses back-end
// reads it once at start; the locale is looked at here only, never made the
// process's own.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quire {

struct TerminalCharset {
  std::string name;  // as the locale names it: "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968"
  bool utf8 = true;
  // Each code page 437 byte as it is written to the terminal.
  std::array<std::string, 256> glyphs;
  // In a set other than UTF-8: the code page 437 byte that each typed byte
  // 128..255 stands for, 0 where the code page has none.
  std::array<uint8_t, 128> typed{};
};

// The set of the locale of that name; "" for the user's.
TerminalCharset CharsetOfLocale(const char* locale);

}  // namespace quire
