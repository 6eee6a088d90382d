// The private swap directory and the swap file; see swap_dir.h.
#include "system/swap_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "system/file_names.h"
#include "system/os_file.h"
#include "system/private_dir.h"
#include "system/signals.h"

namespace quire {

namespace {

// A directory fit for swap files.
bool OwnPrivateDirectory(const struct stat& st) { return PrivateDirectoryRefusal(st) == nullptr; }

bool OwnRegularFile(const struct stat& st) { return S_ISREG(st.st_mode) && st.st_uid == ::geteuid(); }

// Takes the lock a reader holds on the swap file it uses; false at once when
// a live reader holds it.
bool LockSwapFile(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Opens a swap file that is already there, for taking over or for the test
// of its lock: never through a link, never blocking, only a regular file of
// this user. -1 otherwise.
int OpenExistingSwapFile(int dirFd, const std::string& leaf, int access) {
  const int fd = ::openat(dirFd, leaf.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !OwnRegularFile(st)) {
    ::close(fd);
    errno = EPERM;
    return -1;
  }
  return fd;
}

// Whether the file open as `fd` is still the one at `leaf`: a file removed
// by its reader between our open and our lock is not taken over.
bool StillAtName(int dirFd, const std::string& leaf, int fd) {
  struct stat atName {};
  struct stat opened {};
  return ::fstatat(dirFd, leaf.c_str(), &atName, AT_SYMLINK_NOFOLLOW) == 0 && ::fstat(fd, &opened) == 0 &&
         atName.st_dev == opened.st_dev && atName.st_ino == opened.st_ino;
}

}  // namespace

std::string SwapDirectory(const Settings& settings) {
  std::string dir = settings.swapDirectory;
  if (dir.empty()) {
    const std::string& runtime = settings.runtimeDirectory;
    if (!runtime.empty()) {
      dir = runtime + "/quire";
    } else {
      std::string tmp = settings.temporaryDirectory;
      if (tmp.empty()) tmp = "/tmp";
      while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
      dir = tmp + "/quire-" + std::to_string(::geteuid());
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !OwnPrivateDirectory(st)) return std::string();
  return dir;
}

std::optional<uint64_t> FreeDiskSpace(const std::string& directory) {
  struct statvfs vfs {};
  if (::statvfs(directory.c_str(), &vfs) != 0) return std::nullopt;
  return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

bool SwapFileNameFree(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!OwnRegularFile(st)) return false;
  const int dirFd = ::open(DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return false;
  const int fd = OpenExistingSwapFile(dirFd, BaseName(path), O_RDONLY);
  ::close(dirFd);
  if (fd < 0) return errno == ENOENT;  // gone meanwhile: free
  // A lock we can take is held by no one: the reader that made the file has
  // ended. Closing gives it up again at once.
  const bool free = LockSwapFile(fd);
  ::close(fd);
  return free;
}

int CreateSwapFile(const std::string& path) {
  const std::string leaf = BaseName(path);
  if (leaf.empty()) return -1;
  const int dirFd = ::open(DirName(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return -1;
  struct stat st {};
  int fd = -1;
  if (::fstat(dirFd, &st) == 0 && OwnPrivateDirectory(st)) {
    fd = ::openat(dirFd, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Another reader that found the new file before its lock was taken
      // may have taken it over as stale: then it is that reader's.
      if (!LockSwapFile(fd)) {
        ::close(fd);
        fd = -1;
      }
    } else if (errno == EEXIST) {
      // A file left by a reader that has ended: emptied and taken over.
      fd = OpenExistingSwapFile(dirFd, leaf, O_RDWR);
      if (fd >= 0 && (!LockSwapFile(fd) || !StillAtName(dirFd, leaf, fd) || ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        fd = -1;
      }
    }
  }
  ::close(dirFd);
  return fd;
}

bool RewindSwapFile(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

bool WriteSwapFile(int fd, const uint8_t* data, size_t count) {
  const FileSizeSignalIgnored fileSizeLimitFails;
  return WriteAll(fd, data, count, [] { return PendingTermination() == 0; }) == count;
}

bool ReadSwapFile(int fd, uint8_t* data, size_t count) {
  // A pending termination waits until the image is back: the run can end
  // in order only from there.
  while (count > 0) {
    const ssize_t n = ::read(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

void RemoveSwapFile(int fd, const std::string& path) {
  // Removed while still locked, so that no other reader takes over a file
  // on its way out.
  if (!path.empty()) ::unlink(path.c_str());
  if (fd >= 0) ::close(fd);
}

}  // namespace quire
