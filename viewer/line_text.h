// The stored text of one chapter line as a string, for the units of the
// viewer that read lines (line drawing and find).
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "book/unpack_text.h"

namespace quire {

// A length byte beyond the record's room counts as the room.
inline std::string LineText(const LineRecord& record) {
  const size_t length = std::min<size_t>(record.length, kMaxLineLength);
  return std::string(reinterpret_cast<const char*>(record.text), length);
}

}  // namespace quire
