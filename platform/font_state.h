// The book's screen font once it is in memory: the 4096-byte buffer.
#pragma once

#include "platform/arena.h"

namespace quire {

struct FontState {
  ArenaBlock buffer;  // 256 patterns of 16 bytes
};

}  // namespace quire
