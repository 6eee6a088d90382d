// The terminal's character set from the locale; see terminal_charset.h. The
// conversions are the C library's own (the wide-character functions under
// the locale asked for), used on a locale object of this unit's, so that
// the rest of the process keeps the C locale. A locale the system lacks
// counts by its name, as less takes it: UTF-8 when the name says so, else
// ASCII.
#include "platform/terminal_charset.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <climits>
#include <cwchar>
#include <optional>

#include "platform/cp437.h"
#include "platform/process.h"

namespace quire {
namespace {

// The ASCII forms, by ranges of code points.
struct AsciiRange {
  char32_t first, last;
  char form;
};
constexpr AsciiRange kAsciiForms[] = {
    {0x00A0, 0x00A0, ' '},                         // the no-break space
    {0x2500, 0x2501, '-'}, {0x2550, 0x2550, '-'},  // frame lines across
    {0x2502, 0x2503, '|'}, {0x2551, 0x2551, '|'},  // and down
    {0x2500, 0x257F, '+'},                         // corners, joints and crossings
    {0x2580, 0x2593, '#'}, {0x25A0, 0x25A0, '#'},  // blocks and shading
    {0x2191, 0x2191, '^'}, {0x25B2, 0x25B2, '^'},  // arrows up
    {0x2193, 0x2193, 'v'}, {0x25BC, 0x25BC, 'v'},  // down
    {0x2192, 0x2192, '>'}, {0x25BA, 0x25BA, '>'},  // right
    {0x2190, 0x2190, '<'}, {0x25C4, 0x25C4, '<'},  // left
    {0x2195, 0x2195, '|'}, {0x21A8, 0x21A8, '|'}, {0x2194, 0x2194, '-'}, {0x2022, 0x2022, '*'},
    {0x2219, 0x2219, '.'}, {0x00B7, 0x00B7, '.'}, {0x25CB, 0x25CB, 'o'}, {0x25D8, 0x25D9, '#'},
    {0x263A, 0x263B, 'o'}, {0x2302, 0x2302, '^'}, {0x00AB, 0x00AB, '<'}, {0x00BB, 0x00BB, '>'},
};

// The name the locale variables give the character type: LC_ALL, else
// LC_CTYPE, else LANG.
std::string LocaleName(const char* asked) {
  if (*asked != 0) return asked;
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (std::string value = EnvironmentValue(variable); !value.empty()) return value;
  return {};
}

// Whether a locale's name says UTF-8 ("en_US.UTF-8", "C.utf8").
bool NamesUtf8(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// The character in the set, if it has it in one column.
std::string InSet(char32_t codePoint) {
  const auto wide = static_cast<wchar_t>(codePoint);
  if (::wcwidth(wide) != 1) return {};
  char bytes[MB_LEN_MAX];
  std::mbstate_t state{};
  const size_t n = std::wcrtomb(bytes, wide, &state);
  return n == static_cast<size_t>(-1) || n == 0 ? std::string() : std::string(bytes, n);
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
    if (glyph.empty()) glyph = std::string(1, AsciiForm(u));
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

char AsciiForm(char32_t codePoint) {
  for (const AsciiRange& r : kAsciiForms)
    if (codePoint >= r.first && codePoint <= r.last) return r.form;
  return '?';
}

TerminalCharset CharsetOfLocale(const char* name) {
  TerminalCharset set;
  locale_t locale = ::newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr));
  if (locale == static_cast<locale_t>(nullptr)) {
    // A locale the system lacks: UTF-8 where its name says so (as the user
    // meant it, and as the terminal most likely is), else the C locale's
    // ASCII.
    if (NamesUtf8(LocaleName(name))) {
      set.name = "UTF-8";
      FillTables(set);
      return set;
    }
    locale = ::newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
  }
  if (locale == static_cast<locale_t>(nullptr)) {
    set.name = "UTF-8";
    FillTables(set);
    return set;
  }
  set.name = ::nl_langinfo_l(CODESET, locale);
  set.utf8 = set.name == "UTF-8" || set.name == "utf8";
  const locale_t before = ::uselocale(locale);
  FillTables(set);
  ::uselocale(before);
  ::freelocale(locale);
  return set;
}

}  // namespace quire
