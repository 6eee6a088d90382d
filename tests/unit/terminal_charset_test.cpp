// The terminal's character set from a locale: UTF-8 writes every glyph as
// Unicode; a set of ASCII writes the frame lines, shading and arrows in
// their ASCII forms and '?' for what has none, one byte a cell; a locale the
// system lacks counts as ASCII, as the C library takes it.
#include "platform/terminal_charset.h"

#include <gtest/gtest.h>

#include <string>

namespace quire {
namespace {

struct GlyphCase {
  uint8_t byte;
  const char* utf8;
  const char* ascii;
};

TEST(TerminalCharset, GlyphsInUtf8AndInAscii) {
  const GlyphCase cases[] = {
      {'A', "A", "A"},       {0xC9, "\u2554", "+"}, {0xCD, "\u2550", "-"}, {0xBA, "\u2551", "|"},
      {0xC4, "\u2500", "-"}, {0xB3, "\u2502", "|"}, {0xC5, "\u253C", "+"}, {0xB0, "\u2591", "#"},
      {0xB2, "\u2593", "#"}, {0xDB, "\u2588", "#"}, {0x18, "\u2191", "^"}, {0x19, "\u2193", "v"},
      {0x10, "\u25BA", ">"}, {0x11, "\u25C4", "<"}, {0x82, "\u00E9", "?"}, {0xFF, "\u00A0", " "},
      {0x00, " ", " "},
  };
  const TerminalCharset utf8 = CharsetOfLocale("C.UTF-8");
  const TerminalCharset ascii = CharsetOfLocale("C");
  const TerminalCharset missing = CharsetOfLocale("xx_NOWHERE.ISO-8859-1");
  EXPECT_TRUE(utf8.utf8);
  EXPECT_FALSE(ascii.utf8);
  EXPECT_EQ(ascii.name, "ANSI_X3.4-1968");
  for (const GlyphCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(utf8.glyphs[c.byte], c.utf8);
    EXPECT_EQ(ascii.glyphs[c.byte], c.ascii);
    EXPECT_EQ(missing.glyphs[c.byte], c.ascii);
  }
  // Nothing typed above 127 is a character of ASCII.
  for (const uint8_t byte : ascii.typed) EXPECT_EQ(byte, 0);
}

}  // namespace
}  // namespace quire
