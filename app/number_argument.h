// The chapter number on the command line, read the way the run time's number
// conversion reads a whole number: leading blanks, an optional sign, then
// decimal digits or "$" and hexadecimal digits, within the signed 32-bit
// range. Start-up uses it for its first argument.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quire {

// The number the text stands for, or nothing when any character is out of
// place or the value leaves the signed 32-bit range.
std::optional<int32_t> ConvertNumber(std::string_view text);

}  // namespace quire
