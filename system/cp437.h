// The PC character set (code page 437) and Unicode. The terminal back-end
// shows every byte as its Unicode glyph (the graphic forms of 1..31 and 127
// included); the authoring tool turns UTF-8 texts into these bytes; text
// that leaves the reader for a file or a spooler goes out in the locale's
// character set.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quire {

// The glyph of a byte as the PC screen shows it. Byte 0 shows as a blank.
char32_t Cp437ToUnicode(uint8_t byte);

// The byte whose glyph is the code point, if there is one. Both the control
// characters 1..31 and their graphic forms map to the byte.
std::optional<uint8_t> UnicodeToCp437(char32_t codePoint);

// Appends the UTF-8 form of a code point.
void AppendUtf8(std::string& out, char32_t codePoint);

// Decodes one UTF-8 sequence at text[pos], advancing pos; an ill-formed
// sequence gives std::nullopt and advances by one byte.
std::optional<char32_t> DecodeUtf8(std::string_view text, size_t& pos);

// A code page 437 byte string shown as UTF-8.
std::string Cp437ToUtf8(std::string_view bytes);

// The ASCII form of a byte's glyph, for a character set that lacks it: box
// lines as "+", "-" and "|", shading and blocks as "#", arrows as "^", "v",
// "<" and ">", letters without their accents. A printable ASCII byte is
// itself.
std::string_view Cp437AsciiForm(uint8_t byte);

// A code page 437 byte string in a character set of the system (as iconv and
// nl_langinfo name it: "UTF-8", "ISO-8859-1", ...): each glyph as that set
// writes it where it has it, else its ASCII form. A set the system does not
// know gets ASCII forms for everything beyond ASCII.
std::string Cp437ToCharset(std::string_view bytes, const std::string& codeset);

// The name of the user's locale for character types: the first of LC_ALL,
// LC_CTYPE and LANG that is set and not empty; "" when none is.
std::string UserLocaleName();

// The character set of the user's locale (LC_ALL, else LC_CTYPE, else LANG):
// the one its name gives ("UTF-8" of "en_US.UTF-8", even where the system
// lacks the locale, as the user's terminal uses it), else the one
// nl_langinfo names for it ("ANSI_X3.4-1968" for the C locale).
std::string LocaleCharset();

}  // namespace quire
