// Names quoted for messages; see quoted_name.h.
#include "system/quoted_name.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

namespace quire {
namespace {

// The escapes a shell's $'...' reads with a letter; every other byte that
// needs one is written as three octal digits.
constexpr std::array<std::pair<char, char>, 7> kLetterEscapes = {{
    {'\a', 'a'},
    {'\b', 'b'},
    {'\t', 't'},
    {'\n', 'n'},
    {'\v', 'v'},
    {'\f', 'f'},
    {'\r', 'r'},
}};

// The length of the valid UTF-8 sequence of a printable character that
// starts at `at`, or 0 when the bytes there must be escaped: ASCII control
// characters and DEL, the C1 controls (U+0080 to U+009F, which some terminals
// obey), and bytes that are no part of a well-formed sequence (stray
// continuation bytes, overlong forms, surrogates, values past U+10FFFF).
size_t PrintableLength(std::string_view name, size_t at) {
  const auto lead = static_cast<uint8_t>(name[at]);
  if (lead < 0x80) return (lead >= 0x20 && lead != 0x7F) ? 1 : 0;
  size_t length = 0;
  uint32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07u;
  } else {
    return 0;
  }
  if (at + length > name.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<uint8_t>(name[at + i]);
    if ((next & 0xC0u) != 0x80u) return 0;
    code = (code << 6) | (next & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  const bool c1 = code >= 0x80 && code <= 0x9F;
  if (overlong || surrogate || c1 || code > 0x10FFFF) return 0;
  return length;
}

void AppendEscape(std::string& out, uint8_t byte) {
  out += '\\';
  for (const auto& [raw, letter] : kLetterEscapes) {
    if (static_cast<uint8_t>(raw) == byte) {
      out += letter;
      return;
    }
  }
  out += static_cast<char>('0' + ((byte >> 6) & 7));
  out += static_cast<char>('0' + ((byte >> 3) & 7));
  out += static_cast<char>('0' + (byte & 7));
}

// Whether the name can stand in double quotes as it is: it holds a single
// quote, nothing to escape, and none of the characters a shell still reads
// inside double quotes.
bool FitsDoubleQuotes(std::string_view name) {
  bool quote = false;
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableLength(name, at);
    if (length == 0) return false;
    const char c = name[at];
    if (c == '"' || c == '$' || c == '`' || c == '\\' || c == '!') return false;
    quote = quote || c == '\'';
    at += length;
  }
  return quote;
}

}  // namespace

std::string QuotedName(std::string_view name) {
  if (FitsDoubleQuotes(name)) return "\"" + std::string(name) + "\"";
  std::string out = "'";
  bool escaping = false;  // inside a $'...' run
  for (size_t at = 0; at < name.size();) {
    const size_t length = PrintableLength(name, at);
    if (length == 0) {
      if (!escaping) out += "'$'";
      escaping = true;
      AppendEscape(out, static_cast<uint8_t>(name[at]));
      ++at;
      continue;
    }
    if (escaping) out += "''";
    escaping = false;
    if (name[at] == '\'') {
      out += "'\\''";
    } else {
      out.append(name.substr(at, length));
    }
    at += length;
  }
  out += '\'';
  return out;
}

std::string PlainOrQuotedName(std::string_view name) {
  static constexpr std::string_view kPlainMarks = "%+,-./:=@_";
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x80 && std::isalnum(byte) != 0) || kPlainMarks.find(c) != std::string_view::npos;
  });
  return plain ? std::string(name) : QuotedName(name);
}

}  // namespace quire
