// Closing and reopening the arena around an external program; see
// memory_block.h.
#include "system/memory_block.h"

#include <sys/mman.h>

namespace quire {

bool ShrinkArena(Arena& arena) {
  if (::mprotect(arena.base(), arena.size(), PROT_NONE) != 0) return false;
  // The contents are saved already; if the pages cannot be dropped they
  // merely stay resident.
  ::madvise(arena.base(), arena.size(), MADV_DONTNEED);
  return true;
}

bool GrowArena(Arena& arena) { return ::mprotect(arena.base(), arena.size(), PROT_READ | PROT_WRITE) == 0; }

}  // namespace quire
