// A file opened through POSIX calls, failing the run-time way: every open,
// seek, read, write and close that does not succeed throws IoError with its
// code. ReadExact treats a short read as code 100, as the run time does for a
// record that cannot be read whole; ReadSome returns what it got.
//
// Every file opened this way is one the program keeps for its own use (the
// book, a saved chapter, a file of the authoring tool), so it must be a
// regular file: the open never blocks on a FIFO or a device, and anything
// but a regular file is refused with NotRegularFile (code 5, access denied,
// as for a name the system will not let be written or read as a file). A
// call cut short by a signal while a termination is pending ends the run
// (ProgramHalt) instead of being tried again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "system/io_error.h"

namespace quire {

// Writes the count bytes at data to a descriptor, in as many writes as it
// takes; a write that a signal interrupted is made again. Before every
// write but the first (after an interrupted or a partial one, which is how
// a signal shows), goOn, when given, is asked whether to go on; it may also
// end the run. Returns the bytes written: count when all went out, fewer
// when a write failed (errno tells why), took nothing (errno 0), or goOn
// said stop (errno EINTR). Files, the printer, swap files and the
// terminal are all written through it.
size_t WriteAll(int fd, const void* data, size_t count, bool (*goOn)() = nullptr);

// A step of WriteReplacing that failed: "create", "write", "mode", "sync",
// "close" or "rename", and the errno it failed with.
struct WriteFailure {
  const char* step;
  int error;
};

// Writes the count bytes at data to a new file beside `path` (in the same
// folder, so that the rename stays on one file system), gives it `mode`,
// flushes it to the disk and renames it over `path` only then: a disk that
// fills up, or any other failure, leaves what `path` held as it was and no
// temporary file behind. The tools write their outputs through it.
std::optional<WriteFailure> WriteReplacing(const std::string& path, const void* data, size_t count,
                                           unsigned mode);

class NotRegularFile : public IoError {
 public:
  explicit NotRegularFile(const std::string& path);
};

class OsFile {
 public:
  enum class Mode { Read, ReadWrite, CreateTruncate };

  OsFile() = default;
  OsFile(const std::string& path, Mode mode);
  ~OsFile();
  OsFile(OsFile&& other) noexcept;
  OsFile& operator=(OsFile&& other) noexcept;
  OsFile(const OsFile&) = delete;
  OsFile& operator=(const OsFile&) = delete;

  void Open(const std::string& path, Mode mode);
  bool IsOpen() const { return fd_ >= 0; }
  void Seek(int64_t offset);
  int64_t Size();
  void ReadExact(void* buffer, size_t count);    // short read: IoError 100
  size_t ReadSome(void* buffer, size_t count);   // returns the bytes read
  void Write(const void* buffer, size_t count);  // short write: IoError 101
  void Close();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// Reads a whole file into a byte string (IoError on failure).
std::string ReadWholeFile(const std::string& path);

}  // namespace quire
