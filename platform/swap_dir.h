// The private directory the reader's swap files live in, and the swap file
// itself: created only when no file of that name is there, readable by this
// user alone, never through a symbolic link. The command runner looks for a
// free name in the directory; the swap-out executor creates, writes, reads
// and removes the file. None of these calls throws: the executor must be able
// to go on, or to end at once, with the reader's image out of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quire {

// QUIRE_SWAP_DIR, else $XDG_RUNTIME_DIR/quire, else $TMPDIR (or /tmp) +
// /quire-<uid>; made with mode 0700 when missing. Empty when the directory
// cannot be made, is not a directory of its own (a symbolic link), belongs
// to another user or is open to other users.
std::string SwapDirectory();

// Bytes free for an unprivileged user on the file system holding the
// directory; nothing when the system cannot say.
std::optional<uint64_t> FreeDiskSpace(const std::string& directory);

// Creates a new file, mode 0600, in a directory that is the user's own and
// closed to others; -1 when the name exists already (even as a link), the
// directory is not fit, or the system refuses.
int CreateSwapFile(const std::string& path);

bool RewindSwapFile(int fd);
// Writes or reads exactly `count` bytes; false on any failure or shortfall.
bool WriteSwapFile(int fd, const uint8_t* data, size_t count);
bool ReadSwapFile(int fd, uint8_t* data, size_t count);
// Puts what was written on the disk.
bool CommitSwapFile(int fd);
// Closes the file and removes it.
void RemoveSwapFile(int fd, const std::string& path);

}  // namespace quire
