// The private directory the reader's swap files live in, and the swap file
// itself: readable by this user alone, never through a symbolic link, and
// held under an advisory lock for as long as a reader uses it, so that a file
// left behind by a reader that was killed (no one holds its lock) is known
// for what it is and taken again. The command runner looks for a free name
// in the directory; the swap-out executor creates, writes, reads and removes
// the file. None of these calls throws: the executor must be able to go on,
// or to end at once, with the reader's image out of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "system/settings.h"

namespace quire {

// The swap directory of the settings, else their runtime directory +
// /quire, else their temporary directory (or /tmp) + /quire-<uid>; made
// with mode 0700 when missing. Empty when the directory
// cannot be made, is not a directory of its own (a symbolic link), belongs
// to another user or is open to other users.
std::string SwapDirectory(const Settings& settings);

// Bytes free for an unprivileged user on the file system holding the
// directory; nothing when the system cannot say.
std::optional<uint64_t> FreeDiskSpace(const std::string& directory);

// True when a swap file may be made at `path`: nothing is there, or a
// regular file of this user that no live reader holds locked (left by a
// reader that was killed). Anything else there (a live reader's file, a
// link, a directory, another user's file) keeps the name taken.
bool SwapFileNameFree(const std::string& path);

// Makes the swap file, mode 0600, in a directory that is the user's own and
// closed to others, and takes its lock; a stale file of that name (as
// SwapFileNameFree finds it) is emptied and taken over. -1 when the name is
// taken, the directory is not fit, or the system refuses.
int CreateSwapFile(const std::string& path);

bool RewindSwapFile(int fd);
// Writes or reads exactly `count` bytes; false on any failure or shortfall.
// A write beyond the file-size limit fails (it does not end the process),
// and so does a write cut short while a termination signal is pending: the
// image is still in memory, and the run ends after the command is given up.
// A read always goes on to the end: the image must come back first.
bool WriteSwapFile(int fd, const uint8_t* data, size_t count);
bool ReadSwapFile(int fd, uint8_t* data, size_t count);
// Removes the file and closes it, giving up its lock last.
void RemoveSwapFile(int fd, const std::string& path);

}  // namespace quire
