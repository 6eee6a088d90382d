// Reading and rewriting the reader's own small files without following a
// link or opening anything but a regular file; see replace_file.h. Called
// by the reading positions.
#include "system/replace_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <string>
#include <string_view>

#include "system/file_names.h"
#include "system/io_error.h"
#include "system/signals.h"

namespace quire {

namespace {

// Names tried for a temporary file before giving up on finding a free one.
constexpr int kTempAttempts = 100;
// How long a directory lock is waited for, in steps of kLockStepMs.
constexpr int kLockWaitMs = 2000;
constexpr int kLockStepMs = 10;

// Repeats a call that a signal interrupted; a termination signal that is
// pending ends the run instead (the caller's clean-up runs on the way out).
template <typename Call>
auto Retry(Call call) {
  for (;;) {
    const auto result = call();
    if (result >= 0 || errno != EINTR) return result;
    if (PendingTermination() != 0) CheckSignals();
  }
}

struct PathParts {
  std::string directory;  // "." for a bare name
  std::string name;
};

PathParts Split(const std::string& path) { return {DirName(path), BaseName(path)}; }

// Closes a descriptor when it goes out of scope.
class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

int OpenDirectory(const std::string& directory) {
  return Retry([&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
}

// Temporary files are named ".NAME.<pid>.<attempt>.new" beside NAME: the
// leading dot keeps them out of listings, the process id tells whose they
// are.
std::string TempName(const std::string& name, int attempt) {
  return "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".new";
}

// The process id in a temporary file name of NAME, 0 for any other name.
pid_t TempOwner(std::string_view entry, const std::string& name) {
  const std::string prefix = "." + name + ".";
  constexpr std::string_view kSuffix = ".new";
  if (entry.size() <= prefix.size() + kSuffix.size() || entry.substr(0, prefix.size()) != prefix ||
      entry.substr(entry.size() - kSuffix.size()) != kSuffix) {
    return 0;
  }
  const std::string_view middle = entry.substr(prefix.size(), entry.size() - prefix.size() - kSuffix.size());
  const size_t dot = middle.find('.');
  if (dot == std::string_view::npos || dot == 0 || dot + 1 == middle.size()) return 0;
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(middle.data(), middle.data() + dot, pid);
  if (error != std::errc() || end != middle.data() + dot || pid <= 0) return 0;
  for (const char c : middle.substr(dot + 1)) {
    if (c < '0' || c > '9') return 0;
  }
  return pid;
}

// Removes this user's temporary files of NAME whose process no longer
// runs: what a save killed between linking its file and renaming it left.
// Nothing here may fail the save.
void RemoveStaleTemporaries(int dirFd, const std::string& name) {
  const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (dir == nullptr) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const pid_t owner = TempOwner(entry->d_name, name);
    if (owner == 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlinkat(dirFd, entry->d_name, 0);
  }
  ::closedir(dir);
}

// The file system cannot make unnamed files (or the kernel is too old).
bool UnnamedFilesUnsupported(int err) { return err == EOPNOTSUPP || err == EISDIR || err == EINVAL; }

// The directory exists but takes no new file.
bool ClosedDirectoryError(int err) {
  return err == EACCES || err == EPERM || err == EROFS || err == ENOENT || err == EOPNOTSUPP;
}

int OpenUnnamed(int dirFd, mode_t mode) {
  return Retry([&] { return ::openat(dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode); });
}

// A new named temporary file beside NAME; -1 with errno set when none can
// be made.
int CreateNamedTemp(int dirFd, const std::string& name, std::string& temp) {
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp = TempName(name, attempt);
    const int fd = Retry([&] {
      return ::openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    });
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

void WriteAllAt(int fd, const void* data, size_t size, const std::string& path) {
  const auto* in = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = Retry([&] { return ::pwrite(fd, in + done, size - done, static_cast<off_t>(done)); });
    if (n < 0) ThrowErrno("write", path);
    if (n == 0) throw IoError(101, "short write to " + path);
    done += static_cast<size_t>(n);
  }
}

void Flush(int fd, const std::string& path) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EINTR) ThrowErrno("write", path);
}

// The fallback for a writable file in a directory where no new file may be
// made: rewritten in place. The old bytes are overwritten from the start
// and the file cut to its new length only after, so that it is never
// shorter than it was while the write goes on.
ReplaceOutcome RewriteInPlace(int dirFd, const std::string& name, const void* data, size_t size,
                              const std::string& path) {
  const int fd = Retry([&] {
    return ::openat(dirFd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO) return ReplaceOutcome::NotRegular;
    ThrowErrno("create", path);
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno("create", path);
  if (!S_ISREG(st.st_mode)) return ReplaceOutcome::NotRegular;
  WriteAllAt(fd, data, size, path);
  if (Retry([&] { return ::ftruncate(fd, static_cast<off_t>(size)); }) != 0) ThrowErrno("write", path);
  Flush(fd, path);
  return ReplaceOutcome::Written;
}

// Gives the unnamed file behind fd the name NAME: directly when the name
// is free, else under a temporary name renamed over it. False when the
// system cannot link an unnamed file (no /proc), with nothing changed.
bool LinkIntoPlace(int fd, int dirFd, const std::string& name, bool exists, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  auto link = [&](const std::string& to) {
    return Retry([&] { return ::linkat(AT_FDCWD, self.c_str(), dirFd, to.c_str(), AT_SYMLINK_FOLLOW); });
  };
  if (!exists) {
    if (link(name) == 0) return true;
    if (errno != EEXIST) {
      if (errno == ENOENT) return false;
      ThrowErrno("create", path);
    }
  }
  std::string temp;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kTempAttempts) ThrowErrno("create", path);
    temp = TempName(name, attempt);
    if (link(temp) == 0) break;
    if (errno == EEXIST) continue;
    if (errno == ENOENT) return false;
    ThrowErrno("create", path);
  }
  if (::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(dirFd, temp.c_str(), 0);
    errno = err;
    ThrowErrno("close", path);
  }
  return true;
}

// The new file takes the old one's owner and group where this user may give
// them (root both, a member of the file's group the group), so that a file
// shared through its group stays writable to the group; where it may not,
// the new file is this user's, as a file made anew is.
void KeepOwnership(int fd, const struct stat& old) {
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return;
  (void)::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

void WriteFresh(int fd, const struct stat* old, const void* data, size_t size, const std::string& path) {
  if (old != nullptr) KeepOwnership(fd, *old);
  if (old != nullptr && ::fchmod(fd, old->st_mode & 07777) != 0) ThrowErrno("create", path);
  WriteAllAt(fd, data, size, path);
  Flush(fd, path);
}

// No new file could be made beside the name (err says why): a file that
// exists is rewritten where it stands when only the directory is closed to
// this user, a directory closed to new files is reported, anything else is
// an error.
ReplaceOutcome WithoutNewFile(int err, bool exists, int dirFd, const std::string& name, const void* data,
                              size_t size, const std::string& path) {
  if (exists && (err == EACCES || err == EPERM)) return RewriteInPlace(dirFd, name, data, size, path);
  if (!exists && ClosedDirectoryError(err)) return ReplaceOutcome::DirectoryClosed;
  errno = err;
  ThrowErrno("create", path);
}

// Where unnamed files are not supported: a named temporary file renamed
// over the name, removed again if anything fails before the rename. keepMode
// is the file the name holds now, or null when there is none.
ReplaceOutcome ReplaceThroughNamedTemp(int dirFd, const std::string& name, const struct stat* keepMode,
                                       const void* data, size_t size, const std::string& path) {
  std::string temp;
  const int fd = CreateNamedTemp(dirFd, name, temp);
  if (fd < 0) return WithoutNewFile(errno, keepMode != nullptr, dirFd, name, data, size, path);
  try {
    {
      FdCloser closer(fd);
      WriteFresh(fd, keepMode, data, size, path);
    }
    if (::renameat(dirFd, temp.c_str(), dirFd, name.c_str()) != 0) ThrowErrno("close", path);
  } catch (...) {
    ::unlinkat(dirFd, temp.c_str(), 0);
    throw;
  }
  // The rename has happened; a directory that cannot be flushed changes
  // nothing about what the name now holds.
  (void)::fsync(dirFd);
  return ReplaceOutcome::Written;
}

}  // namespace

FileKind KindOfFile(const std::string& path, FileOwner owner) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return FileKind::Absent;
  if (owner == FileOwner::Self && st.st_uid != ::geteuid()) return FileKind::Other;
  return S_ISREG(st.st_mode) ? FileKind::Regular : FileKind::Other;
}

bool ReadRegularFile(const std::string& path, void* data, size_t size) {
  // The name is looked at before it is opened, so that a device or a FIFO
  // is never opened at all; the open itself neither follows a link nor
  // waits, and what it opened is looked at again.
  if (KindOfFile(path) != FileKind::Regular) return false;
  const int fd =
      Retry([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC); });
  if (fd < 0) {
    if (errno == ELOOP || errno == ENXIO || errno == ENOENT) return false;
    ThrowErrno("open", path);
  }
  FdCloser closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) ThrowErrno("open", path);
  if (!S_ISREG(st.st_mode)) return false;
  auto* out = static_cast<unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = Retry([&] { return ::read(fd, out + done, size - done); });
    if (n < 0) ThrowErrno("read", path);
    if (n == 0) throw IoError(100, "short read from " + path);
    done += static_cast<size_t>(n);
  }
  return true;
}

bool DirectoryTakesNewFile(const std::string& path) {
  const PathParts parts = Split(path);
  const int dirFd = OpenDirectory(parts.directory);
  if (dirFd < 0) return false;
  FdCloser closer(dirFd);
  int fd = OpenUnnamed(dirFd, 0600);
  if (fd >= 0) {
    ::close(fd);
    return true;
  }
  if (!UnnamedFilesUnsupported(errno)) return false;
  std::string temp;
  fd = CreateNamedTemp(dirFd, parts.name, temp);
  if (fd < 0) return false;
  ::close(fd);
  ::unlinkat(dirFd, temp.c_str(), 0);
  return true;
}

DirectoryLock::DirectoryLock(const std::string& directory) {
  fd_ = OpenDirectory(directory);
  if (fd_ < 0) return;
  for (int waited = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited += kLockStepMs) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kLockWaitMs) {
      ::close(fd_);
      fd_ = -1;
      return;
    }
    const timespec step{0, kLockStepMs * 1000000L};
    ::nanosleep(&step, nullptr);
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // gives the lock up
}

FileIdentity IdentityOfOpenFile(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) return {};
  return {st.st_dev, st.st_ino, true};
}

ReplaceOutcome ReplaceFileContents(const std::string& path, const void* data, size_t size,
                                   const FileIdentity& keep, FileOwner owner) {
  const PathParts parts = Split(path);
  const std::string& name = parts.name;
  const int dirFd = OpenDirectory(parts.directory);
  if (dirFd < 0) ThrowErrno("create", path);
  FdCloser dirCloser(dirFd);

  // What the name holds now, without following a link. An existing file
  // that may not be written is refused before anything changes, as
  // opening it for rewriting would be.
  struct stat old {};
  bool exists = false;
  if (name.empty()) return ReplaceOutcome::NotRegular;  // a name ending in "/" can only be a directory
  if (::fstatat(dirFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(old.st_mode)) return ReplaceOutcome::NotRegular;
    if (owner == FileOwner::Self && old.st_uid != ::geteuid()) return ReplaceOutcome::NotRegular;
    if (keep.Is(old)) return ReplaceOutcome::KeptFile;
    exists = true;
    if (::faccessat(dirFd, name.c_str(), W_OK, AT_EACCESS) != 0) ThrowErrno("create", path);
  } else if (errno != ENOENT) {
    ThrowErrno("create", path);
  }

  RemoveStaleTemporaries(dirFd, name);
  const struct stat* keepMode = exists ? &old : nullptr;

  // First choice: an unnamed file, which no kill can leave behind.
  const int fd = OpenUnnamed(dirFd, 0644);
  if (fd >= 0) {
    bool linked = false;
    {
      FdCloser closer(fd);
      WriteFresh(fd, keepMode, data, size, path);
      linked = LinkIntoPlace(fd, dirFd, name, exists, path);
    }
    if (linked) {
      (void)::fsync(dirFd);
      return ReplaceOutcome::Written;
    }
  } else if (!UnnamedFilesUnsupported(errno)) {
    return WithoutNewFile(errno, exists, dirFd, name, data, size, path);
  }
  return ReplaceThroughNamedTemp(dirFd, name, keepMode, data, size, path);
}

}  // namespace quire
