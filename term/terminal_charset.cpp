// The terminal's character set from the locale; see terminal_charset.h. The
// conversions are the C library's own (the wide-character functions under
// the locale asked for), used on a locale object of this unit's, so that
// the rest of the process keeps the C locale. A locale named UTF-8 counts
// as UTF-8 by its name alone; one the system lacks otherwise, as ASCII.
#include "term/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <climits>
#include <cwchar>
#include <optional>

#include "system/cp437.h"

namespace quire {
namespace {

// Whether a locale's name says UTF-8 ("en_US.UTF-8", "C.utf8").
bool NamesUtf8(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// The character in the set, if it has it as one byte (a set other than
// UTF-8 may have a frame line or a letter only as a character of two
// columns).
std::string InSet(char32_t codePoint) {
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(codePoint), &state);
  return n == 1 ? std::string(1, bytes[0]) : std::string();
}

// The glyph's ASCII form where it is one character (letters without their
// accents, frame lines as + - |, shading as #, arrows as ^ v < >); else '?'.
std::string ScreenAsciiForm(uint8_t byte) {
  const std::string_view form = Cp437AsciiForm(byte);
  return form.size() == 1 ? std::string(form) : std::string("?");
}

// The glyphs and typed bytes under the locale now in use by this thread.
void FillTables(TerminalCharset& set) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t u = Cp437ToUnicode(static_cast<uint8_t>(byte));
    std::string& glyph = set.glyphs[static_cast<size_t>(byte)];
    if (set.utf8) {
      AppendUtf8(glyph, u);
      continue;
    }
    glyph = u < 128 ? std::string(1, static_cast<char>(u)) : InSet(u);
    if (glyph.empty()) glyph = ScreenAsciiForm(static_cast<uint8_t>(byte));
  }
  if (set.utf8) return;
  for (int byte = 128; byte < 256; ++byte) {
    const char typed = static_cast<char>(byte);
    wchar_t wide = 0;
    std::mbstate_t state{};
    const size_t n = std::mbrtowc(&wide, &typed, 1, &state);
    if (n != 1) continue;
    const std::optional<uint8_t> cp = UnicodeToCp437(static_cast<char32_t>(wide));
    set.typed[static_cast<size_t>(byte - 128)] = cp ? *cp : 0;
  }
}

}  // namespace

TerminalCharset CharsetOfLocale(const char* name) {
  TerminalCharset set;
  // A name that says UTF-8 is taken at its word, whether or not the
  // system has the locale (and the statically linked reader may find the
  // codeset of a UTF-8 locale it loads to be ASCII): as less takes it, and
  // as the user's terminal most likely is.
  if (NamesUtf8(*name != 0 ? std::string(name) : UserLocaleName())) {
    set.name = "UTF-8";
    FillTables(set);
    return set;
  }
  locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr))
    locale = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  set.name = ::nl_langinfo_l(CODESET, locale);
  set.utf8 = NamesUtf8(set.name);
  const locale_t before = ::uselocale(locale);
  FillTables(set);
  ::uselocale(before);
  ::freelocale(locale);
  return set;
}

}  // namespace quire
