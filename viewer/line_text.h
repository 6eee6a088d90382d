// The stored text of one chapter line as a string, for the units of the
// viewer that read lines (line drawing and find).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "book/unpack_text.h"

namespace quire {

// A length byte beyond the record's room counts as the room.
inline std::string_view LineView(const LineRecord& record) {
  const size_t length = std::min<size_t>(record.length, kMaxLineLength);
  return {reinterpret_cast<const char*>(record.text), length};
}

inline std::string LineText(const LineRecord& record) { return std::string(LineView(record)); }

}  // namespace quire
