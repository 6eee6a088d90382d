// The run time's whole-number conversion: leading blanks, an optional sign,
// then decimal digits or "$" and hexadecimal digits, within the signed 32-bit
// range. Start-up reads its chapter argument with it, go to line the typed
// line number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quire {

// The number the text stands for, or nothing when any character is out of
// place or the value leaves the signed 32-bit range.
std::optional<int32_t> ConvertNumber(std::string_view text);

}  // namespace quire
