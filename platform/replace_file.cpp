// Rewriting a file whole through a fresh file and a rename; see
// replace_file.h.
#include "platform/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/io_error.h"

namespace quire {

namespace {

// Names tried for the fresh file before giving up on finding a free one.
constexpr int kTempAttempts = 100;

// A link is followed, so that the file it names is the one rewritten, as
// writing through the link would do.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

// The fresh file sits in the target's own directory, so that the rename
// stays on one file system; the leading dot keeps it out of listings.
std::string TempNameBeside(const std::string& target, int attempt) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  return dir + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt) + ".new";
}

void WriteAll(int fd, const void* data, size_t size, const std::string& path) {
  const auto* in = static_cast<const unsigned char*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("write", path);
    }
    if (n == 0) throw IoError(101, "short write to " + path);
    done += static_cast<size_t>(n);
  }
}

// The fallback for a file that may be written in a place where no new file
// may be made: rewritten in place, as it always was.
void RewriteInPlace(const std::string& target, const void* data, size_t size, const std::string& path) {
  int fd;
  do {
    fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) ThrowErrno("create", path);
  try {
    WriteAll(fd, data, size, path);
    if (::fsync(fd) != 0 && errno != EINVAL) ThrowErrno("write", path);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno("close", path);
}

void SyncDirectoryOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename has happened; a directory that cannot be flushed changes
  // nothing about what the name now holds.
  (void)::fsync(fd);
  ::close(fd);
}

}  // namespace

void ReplaceFileContents(const std::string& path, const void* data, size_t size) {
  const std::string target = ResolveTarget(path);

  // An existing file that may not be written is refused before anything
  // changes, as opening it for rewriting would be.
  struct stat old {};
  bool exists = false;
  if (::stat(target.c_str(), &old) == 0) {
    exists = true;
    if (S_ISDIR(old.st_mode)) {
      errno = EISDIR;
      ThrowErrno("create", path);
    }
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) ThrowErrno("create", path);
  } else if (errno != ENOENT) {
    ThrowErrno("create", path);
  }

  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0;) {
    temp = TempNameBeside(target, attempt);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) break;
    if (errno == EINTR) continue;
    if (errno == EEXIST && ++attempt < kTempAttempts) continue;
    if (exists && (errno == EACCES || errno == EPERM)) {
      RewriteInPlace(target, data, size, path);
      return;
    }
    ThrowErrno("create", path);
  }

  try {
    if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) ThrowErrno("create", path);
    WriteAll(fd, data, size, path);
    if (::fsync(fd) != 0 && errno != EINVAL) ThrowErrno("write", path);
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) ThrowErrno("close", path);
    if (::rename(temp.c_str(), target.c_str()) != 0) ThrowErrno("close", path);
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  SyncDirectoryOf(target);
}

}  // namespace quire
