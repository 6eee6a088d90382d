// The start of every child the reader spawns (a book's program, a printer
// spooler): every signal at its default and none blocked, whatever the
// reader itself has set. Used inside system/ only.
#pragma once

#include <signal.h>
#include <spawn.h>

namespace quire {

// Initialises attr for a child with default signals; extraFlags adds further
// POSIX_SPAWN_* flags (their values set by the caller). False when the
// attributes cannot be made.
inline bool InitChildSpawnAttributes(posix_spawnattr_t& attr, short extraFlags = 0) {
  if (posix_spawnattr_init(&attr) != 0) return false;
  sigset_t all;
  sigset_t none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr,
                           static_cast<short>(POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | extraFlags));
  return true;
}

}  // namespace quire
