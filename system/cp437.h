// The PC character set (code page 437) and Unicode. The terminal back-end
// shows every byte as its Unicode glyph (the graphic forms of 1..31 and 127
// included); the authoring tool turns UTF-8 texts into these bytes.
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

}  // namespace quire
