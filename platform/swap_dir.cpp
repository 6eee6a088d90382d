// The private swap directory and the swap file; see swap_dir.h.
#include "platform/swap_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace quire {

namespace {

std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// A directory fit for swap files: a real directory of this user that no
// one else may enter.
bool OwnPrivateDirectory(const struct stat& st) {
  // The mask picks the group and other bits: 0700 passes, while 0750 leaves 050 and fails.
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

// "a" gives ".", "/a" gives "/" and "/a/b" gives "/a".
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string LeafOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string SwapDirectory() {
  std::string dir = Setting("QUIRE_SWAP_DIR");
  if (dir.empty()) {
    const std::string runtime = Setting("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
      dir = runtime + "/quire";
    } else {
      std::string tmp = Setting("TMPDIR");
      if (tmp.empty()) tmp = "/tmp";
      while (tmp.size() > 1 && tmp.back() == '/') tmp.pop_back();
      dir = tmp + "/quire-" + std::to_string(::geteuid());
    }
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Only the last component is made, so a missing parent fails. A name that already exists is let
  // through here and judged by the check below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::string();
  struct stat st {};
  // lstat looks at the name itself, so a symbolic link fails the directory test. A trailing slash
  // would make it follow the link, which is why slashes were stripped above.
  if (::lstat(dir.c_str(), &st) != 0 || !OwnPrivateDirectory(st)) return std::string();
  return dir;
}

std::optional<uint64_t> FreeDiskSpace(const std::string& directory) {
  struct statvfs vfs {};
  if (::statvfs(directory.c_str(), &vfs) != 0) return std::nullopt;
  // f_bavail counts blocks of f_frsize bytes; both are widened first so that the product is formed
  // in 64 bits.
  return static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
}

int CreateSwapFile(const std::string& path) {
  const std::string leaf = LeafOf(path);
  if (leaf.empty()) return -1;
  // The directory is checked and then used through this one descriptor, so renaming or replacing
  // it in between cannot send the file elsewhere.
  const int dirFd = ::open(ParentOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (dirFd < 0) return -1;
  struct stat st {};
  int fd = -1;
  if (::fstat(dirFd, &st) == 0 && OwnPrivateDirectory(st)) {
    fd = ::openat(dirFd, leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  ::close(dirFd);
  return fd;
}

bool RewindSwapFile(int fd) { return ::lseek(fd, 0, SEEK_SET) == 0; }

// A write may take fewer bytes than asked, so the loop goes on from where it stopped; a count of 0
// succeeds at once.
bool WriteSwapFile(int fd, const uint8_t* data, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadSwapFile(int fd, uint8_t* data, size_t count) {
  while (count > 0) {
    const ssize_t n = ::read(fd, data, count);
    if (n < 0 && errno == EINTR) continue;
    // Zero means the file ended before count bytes were read, which is a failure here.
    if (n <= 0) return false;
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

// EINVAL and EROFS mean the descriptor does not support syncing, which is not counted as a
// failure.
bool CommitSwapFile(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

// The two steps are independent: with fd -1 the name is still removed, and with an empty path the
// file is only closed.
void RemoveSwapFile(int fd, const std::string& path) {
  if (fd >= 0) ::close(fd);
  if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace quire
