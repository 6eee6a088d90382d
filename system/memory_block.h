// The reader's memory block while an external program runs: the arena's
// pages given back to the system and closed to every access while the swap
// image is out, opened again before it is loaded back. The swap-out executor
// calls it.
#pragma once

#include "system/arena.h"

namespace quire {

// Closes the whole arena to access and gives its pages back, so that the
// reader's resident memory falls by what they held. False, with the arena
// untouched, when the system refuses to close it.
bool ShrinkArena(Arena& arena);
// Opens the arena again; its pages read as zero until the image is loaded
// back. False when the system refuses.
bool GrowArena(Arena& arena);

}  // namespace quire
