// The terminal's character set from a locale: UTF-8 writes every glyph as
// Unicode; a set of ASCII writes letters without their accents, the frame
// lines, shading and arrows in their ASCII forms and '?' for what has no
// form of one letter, one byte a cell; a locale the system lacks counts as
// ASCII, unless its name says UTF-8.
#include "term/terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
      {0x10, "\u25BA", ">"}, {0x11, "\u25C4", "<"}, {0x82, "\u00E9", "e"}, {0xFF, "\u00A0", " "},
      {0x00, " ", " "},      {0xE1, "\u00DF", "?"}, {0xAB, "\u00BD", "?"},  // no one-letter form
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

// A locale the system lacks whose name says UTF-8 (LANG=en_US.UTF-8 where
// it was never made) is taken as UTF-8, as the user meant it; the name is
// the one the locale variables give, LC_ALL first.
TEST(TerminalCharset, AMissingLocaleNamedUtf8IsUtf8) {
  struct Case {
    const char* lcAll;
    const char* lang;
    bool utf8;
  } cases[] = {
      {nullptr, "xx_NOWHERE.UTF-8", true},
      {nullptr, "xx_NOWHERE.utf8", true},
      {"xx_NOWHERE.ISO-8859-1", "xx_NOWHERE.UTF-8", false},
      {nullptr, "xx_NOWHERE", false},
  };
  const char* lcAllFound = std::getenv("LC_ALL");
  const std::string lcAllBefore = lcAllFound != nullptr ? lcAllFound : "";
  const char* langFound = std::getenv("LANG");
  const std::string langBefore = langFound != nullptr ? langFound : "";
  const char* ctypeFound = std::getenv("LC_CTYPE");
  const std::string ctypeBefore = ctypeFound != nullptr ? ctypeFound : "";
  unsetenv("LC_CTYPE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    if (c.lcAll != nullptr) setenv("LC_ALL", c.lcAll, 1);
    else unsetenv("LC_ALL");
    setenv("LANG", c.lang, 1);
    const TerminalCharset set = CharsetOfLocale("");
    EXPECT_EQ(set.utf8, c.utf8);
    EXPECT_EQ(set.glyphs[0xC9], c.utf8 ? "\u2554" : "+");
  }
  if (lcAllFound != nullptr) setenv("LC_ALL", lcAllBefore.c_str(), 1);
  else unsetenv("LC_ALL");
  if (langFound != nullptr) setenv("LANG", langBefore.c_str(), 1);
  else unsetenv("LANG");
  if (ctypeFound != nullptr) setenv("LC_CTYPE", ctypeBefore.c_str(), 1);
}

}  // namespace
}  // namespace quire
