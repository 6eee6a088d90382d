// UTF-8 texts into code page 437 lines and back; see text_source.h.
#include "tools/bind/text_source.h"

#include <cstdio>

#include "book/records.h"
#include "platform/cp437.h"
#include "tools/bind/bind_error.h"

namespace quire::bind {
namespace {

std::string CodePointName(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  std::string name;
  if (c >= 0x20 && c != 0x7F) {
    name = "'";
    AppendUtf8(name, c);
    name += "' ";
  }
  return name + "(" + hex + ")";
}

// Tab stops of a text line: every 8 characters.
constexpr size_t kTabWidth = 8;

// Converts one line's characters, checking each; column counts characters.
// In the lines of a text a tab becomes blanks up to the next tab stop, as an
// editor shows it (the byte 9 itself would show as its PC glyph).
std::string ConvertLine(std::string_view utf8, const TextOrigin& origin, long line, long firstColumn,
                        bool allowLineEnd, bool expandTabs = false) {
  std::string bytes;
  size_t pos = 0;
  long column = firstColumn;
  while (pos < utf8.size()) {
    const auto c = DecodeUtf8(utf8, pos);
    if (!c) Fail(origin.name, line, column, "not valid UTF-8");
    if (*c == U'\t' && expandTabs) {
      do bytes.push_back(' ');
      while (bytes.size() % kTabWidth != 0);
      ++column;
      continue;
    }
    std::optional<uint8_t> byte = *c == 0 ? std::optional<uint8_t>(0) : UnicodeToCp437(*c);
    if (!byte) Fail(origin.name, line, column, "character " + CodePointName(*c) + " has no code page 437 form");
    if (*byte == kLineEnd && !allowLineEnd) {
      Fail(origin.name, line, column,
           "character " + CodePointName(*c) + " is byte 234, which packed texts use as the line end");
    }
    bytes.push_back(static_cast<char>(*byte));
    ++column;
  }
  return bytes;
}

size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (size_t pos = 0; pos < utf8.size();) {
    DecodeUtf8(utf8, pos);
    ++count;
  }
  return count;
}

}  // namespace

std::vector<std::string> TextToLines(std::string_view utf8, const TextOrigin& origin, const TextLimits& limits) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) utf8.remove_prefix(kByteOrderMark.size());

  std::vector<std::string> lines;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    const size_t next = end == std::string_view::npos ? utf8.size() : end + 1;
    if (end == std::string_view::npos) end = utf8.size();
    if (end > start && utf8[end - 1] == '\r' && end < utf8.size()) --end;
    const std::string_view text = utf8.substr(start, end - start);

    const long line = origin.line + static_cast<long>(lines.size());
    const long column = lines.empty() ? origin.column : 1;
    if (lines.size() == limits.maxLines) {
      Fail(origin.name, line, 0,
           "line " + std::to_string(lines.size() + 1) + " is one too many: " + limits.what + " holds at most " +
               std::to_string(limits.maxLines) + " lines");
    }
    std::string bytes = ConvertLine(text, origin, line, column, false, true);
    if (bytes.size() > limits.maxLineLength) {
      Fail(origin.name, line, column + static_cast<long>(limits.maxLineLength),
           "line of " + std::to_string(bytes.size()) + " characters: a line of " + limits.what +
               " holds at most " + std::to_string(limits.maxLineLength));
    }
    lines.push_back(std::move(bytes));
    start = next;
  }
  return lines;
}

std::string StringToCp437(std::string_view utf8, const TextOrigin& origin, size_t maxLength, const char* what,
                          bool allowLineEnd) {
  const size_t length = CharacterCount(utf8);
  if (length > maxLength) {
    Fail(origin.name, origin.line, origin.column,
         std::string(what) + " of " + std::to_string(length) + " characters: at most " + std::to_string(maxLength));
  }
  return ConvertLine(utf8, origin, origin.line, origin.column, allowLineEnd);
}

std::string Cp437BytesToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto byte = static_cast<uint8_t>(b);
    AppendUtf8(out, byte == 0 ? U'\0' : Cp437ToUnicode(byte));
  }
  return out;
}

std::string LinesToUtf8(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += Cp437BytesToUtf8(line);
    out.push_back('\n');
  }
  return out;
}

}  // namespace quire::bind
