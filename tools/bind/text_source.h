// Book texts between UTF-8 and code page 437. quire-bind reads chapter texts,
// definitions and every string of the manifest through here, with errors that
// name the file, line and column; extract writes them back the same way, so
// that a text read back gives the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quire::bind {

// Where a text comes from, for messages: a file name and the line and column
// of its first character there (1 and 1 for a text file of its own).
struct TextOrigin {
  std::string name;
  long line = 1;
  long column = 1;
};

struct TextLimits {
  size_t maxLines;       // more lines: an error at the first line too many
  size_t maxLineLength;  // a longer line: an error at its first column too many
  const char* what;      // "a chapter", "a definition": for the messages
};

// Splits a UTF-8 text into lines (at line feeds; a carriage return just
// before one belongs to the line end; a last line needs no line feed; a
// leading byte-order mark is skipped) and converts each to code page 437;
// a tab becomes blanks up to the next stop of every 8 characters.
// Refused, with the place: ill-formed UTF-8, a character without a code
// page 437 form, the character whose byte is 234, and the limits.
std::vector<std::string> TextToLines(std::string_view utf8, const TextOrigin& origin, const TextLimits& limits);

// One string of the manifest (a title, a command, a word), at most maxLength
// characters. allowLineEnd: whether the byte 234 may stand in it (it may in
// strings that are stored, not packed).
std::string StringToCp437(std::string_view utf8, const TextOrigin& origin, size_t maxLength, const char* what,
                          bool allowLineEnd);

// Code page 437 bytes as UTF-8, each byte as its glyph, byte 0 as U+0000, so
// that converting back gives the same bytes.
std::string Cp437BytesToUtf8(std::string_view bytes);

// Lines as a UTF-8 text file: every line followed by a line feed.
std::string LinesToUtf8(const std::vector<std::string>& lines);

}  // namespace quire::bind
