// Reads one file's records through a single buffer taken from the arena, so
// that many small reads at neighbouring offsets cost a few system calls. The
// hypertext lookup reads the dictionary header and its entry records through
// it at every H key. Positioning and reading fail as OsFile does (IoError):
// a seek before the start of the file, or a read that finds fewer bytes than
// asked for (code 100). Nothing else may move the file while a reader is in
// use.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/arena.h"
#include "system/os_file.h"

namespace quire {

class BufferedReader {
 public:
  BufferedReader(OsFile& file, Arena& arena, size_t bufferSize);

  // Positions the reader at an absolute offset. An offset inside what the
  // buffer holds costs no system call.
  void Seek(int64_t offset);
  // Reads exactly count bytes from the current position.
  void ReadExact(void* out, size_t count);

 private:
  void Refill();

  OsFile& file_;
  ArenaBlock buffer_;
  bool positioned_ = false;
  int64_t bufferStart_ = 0;  // file offset of the buffer's first byte
  size_t filled_ = 0;        // bytes of the buffer that hold file data
  size_t cursor_ = 0;        // the next byte to hand out
  bool atEnd_ = false;       // the last fill met the end of the file
};

}  // namespace quire
