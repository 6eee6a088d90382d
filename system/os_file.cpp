// POSIX file access with run-time error codes; see os_file.h.
#include "system/os_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "system/io_error.h"
#include "system/quoted_name.h"
#include "system/signals.h"

namespace quire {

size_t WriteAll(int fd, const void* data, size_t count, bool (*goOn)()) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  size_t done = 0;
  bool first = true;
  while (done < count) {
    if (!first && goOn != nullptr && !goOn()) {
      errno = EINTR;
      return done;
    }
    first = false;
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return done;
    if (n == 0) {
      errno = 0;
      return done;
    }
    done += static_cast<size_t>(n);
  }
  return done;
}

namespace {

// The code for a name that is not a regular file: the system's "access
// denied", which is also what a directory opened as a file gives.
constexpr int kNotRegularCode = 5;

// True when a name is there and is not a regular file (links followed).
bool ThereAndNotRegular(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

}  // namespace

std::optional<WriteFailure> WriteReplacing(const std::string& path, const void* data, size_t count,
                                           unsigned mode) {
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return WriteFailure{"create", errno};
  const auto fail = [&](const char* step, bool open) {
    const int err = errno;
    if (open) ::close(fd);
    ::unlink(temp.c_str());
    return WriteFailure{step, err};
  };
  if (WriteAll(fd, data, count) < count) return fail("write", true);
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return fail("mode", true);
  if (::fsync(fd) != 0) return fail("sync", true);
  if (::close(fd) != 0) return fail("close", false);
  if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", false);
  return std::nullopt;
}

NotRegularFile::NotRegularFile(const std::string& path)
    : IoError(kNotRegularCode, QuotedName(path) + ": not a regular file") {}

OsFile::OsFile(const std::string& path, Mode mode) { Open(path, mode); }

OsFile::~OsFile() {
  if (fd_ >= 0) ::close(fd_);
}

OsFile::OsFile(OsFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

OsFile& OsFile::operator=(OsFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

void OsFile::Open(const std::string& path, Mode mode) {
  if (fd_ >= 0) Close();
  // A device or FIFO is refused before it is opened, where that can be
  // seen: opening some devices is itself an action. The test after the open
  // holds for a name that was changed in between.
  if (ThereAndNotRegular(path)) throw NotRegularFile(path);
  int flags = O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    case Mode::ReadWrite: flags |= O_RDWR; break;
    case Mode::CreateTruncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
  }
  int fd;
  for (;;) {
    fd = ::open(path.c_str(), flags, 0644);
    if (fd >= 0 || errno != EINTR) break;
    CheckTermination();
  }
  if (fd < 0) {
    // A FIFO with no reader, or a device with no driver behind it.
    if (errno == ENXIO && ThereAndNotRegular(path)) throw NotRegularFile(path);
    ThrowErrno("open", path);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw NotRegularFile(path);
  }
  // Reads and writes of a regular file are plain ones from here.
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  fd_ = fd;
  path_ = path;
}

void OsFile::Seek(int64_t offset) {
  if (fd_ < 0) throw IoError(103, "seek on a file that is not open");
  if (offset < 0) {
    errno = EINVAL;
    throw IoError(156, "seek before the start of " + QuotedName(path_));
  }
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) ThrowErrno("seek", path_);
}

int64_t OsFile::Size() {
  if (fd_ < 0) throw IoError(103, "size of a file that is not open");
  struct stat st {};
  if (::fstat(fd_, &st) != 0) ThrowErrno("stat", path_);
  return static_cast<int64_t>(st.st_size);
}

size_t OsFile::ReadSome(void* buffer, size_t count) {
  if (fd_ < 0) throw IoError(103, "read from a file that is not open");
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, out + done, count - done);
    if (n < 0) {
      if (errno == EINTR) {
        CheckTermination();
        continue;
      }
      ThrowErrno("read", path_);
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

void OsFile::ReadExact(void* buffer, size_t count) {
  if (ReadSome(buffer, count) != count) throw IoError(100, "short read from " + QuotedName(path_));
}

void OsFile::Write(const void* buffer, size_t count) {
  if (fd_ < 0) throw IoError(103, "write to a file that is not open");
  const auto goOn = [] {
    CheckTermination();
    return true;
  };
  if (WriteAll(fd_, buffer, count, goOn) == count) return;
  if (errno != 0) ThrowErrno("write", path_);
  throw IoError(101, "short write to " + QuotedName(path_));
}

void OsFile::Close() {
  if (fd_ < 0) return;
  const int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0 && errno != EINTR) ThrowErrno("close", path_);
}

std::string ReadWholeFile(const std::string& path) {
  OsFile file(path, OsFile::Mode::Read);
  std::string data;
  char chunk[65536];
  for (;;) {
    const size_t n = file.ReadSome(chunk, sizeof chunk);
    data.append(chunk, n);
    if (n < sizeof chunk) break;
  }
  file.Close();
  return data;
}

}  // namespace quire
