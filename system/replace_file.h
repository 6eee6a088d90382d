// The reader's own small files (the reading positions): read and rewritten
// whole, never through a symbolic link and never unless the name holds a
// regular file, so that a link, a FIFO or a device planted under the name
// is neither followed nor opened nor blocked on.
//
// A rewrite is never seen half written and leaves nothing behind: the new
// contents go to an unnamed file in the target's directory, are flushed to
// the disk and linked into place (under the name itself when it is new,
// else under a temporary name renamed over it in one step). Where the file
// system has no unnamed files, a named temporary file is written instead.
// Temporary files that a killed run left are removed by the next rewrite in
// the same directory. A run killed at any moment leaves the old contents or
// the new ones under the name, never a short file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quire {

enum class FileKind { Absent, Regular, Other };

// Whose regular file counts as one: anyone's, or only this user's (a file of
// the reader's own, which another user's file in a shared folder is not).
enum class FileOwner { Anyone, Self };

// What the name holds, the name itself and not what a link at it points to;
// with FileOwner::Self, another user's regular file is Other.
FileKind KindOfFile(const std::string& path, FileOwner owner = FileOwner::Anyone);

// Reads the first `size` bytes of the regular file at `path`. False, with
// nothing read, when the name holds no regular file (missing, a link, a
// FIFO, a device, a directory). A file shorter than `size` throws IoError
// 100; any other failure IoError with its code.
bool ReadRegularFile(const std::string& path, void* data, size_t size);

// Whether a new file can be made in the directory now. Leaves nothing in it.
bool DirectoryTakesNewFile(const std::string& directory);

// An advisory lock on a directory, held while it lives: the reader reads a
// file of its own again and replaces it under it, so that two readers'
// changes to one file come one after the other and neither is lost. It
// waits up to two seconds for another holder (a reader's save takes far
// less; a holder that keeps it longer is not one) and then goes on without
// it, as it does where the directory cannot be locked.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::string& directory);
  ~DirectoryLock();
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

enum class ReplaceOutcome {
  Written,          // the name now holds the new contents
  NotRegular,       // the name holds something other than a regular file: left alone
  DirectoryClosed,  // no such file, and the directory takes no new file
  KeptFile,         // the name holds the file that must be kept: left alone
};

// A file by its device and inode, whatever names it has.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool known = false;

  // Whether the file st describes is this one (never, when not known).
  bool Is(const struct stat& st) const { return known && st.st_dev == device && st.st_ino == inode; }
};

// The identity of the file open as fd; not known when it cannot be asked.
FileIdentity IdentityOfOpenFile(int fd);

// Gives `path` exactly `size` bytes from `data`. An existing regular file
// that may not be written keeps its contents and the call fails as
// rewriting it in place would (IoError 5 for a read-only file, 150 on a
// read-only file system); every other failure throws IoError with its code
// as well (2 for a directory that does not exist). The new file keeps an
// existing file's permission bits. A writable file in a directory where no
// file may be made is rewritten in place, never made shorter than it was
// on the way. The new file takes the old one's owner and group where the
// user may give them. A name that holds the file `keep` (under any of its names)
// is left alone, and with FileOwner::Self so is another user's file
// (NotRegular).
ReplaceOutcome ReplaceFileContents(const std::string& path, const void* data, size_t size,
                                   const FileIdentity& keep = {}, FileOwner owner = FileOwner::Anyone);

}  // namespace quire
