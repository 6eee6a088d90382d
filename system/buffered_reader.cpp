// A read buffer over OsFile; see buffered_reader.h.
#include "system/buffered_reader.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "system/io_error.h"
#include "system/quoted_name.h"

namespace quire {

// Serves small reads from one arena buffer and goes to the file only when that buffer runs out or
// a seek leaves it. ReadExact needs a Seek first, then alternates copying with Refill until the
// count is met.
BufferedReader::BufferedReader(OsFile& file, Arena& arena, size_t bufferSize)
    : file_(file), buffer_(arena, bufferSize, ArenaBlock::Contents::kUncleared) {}

void BufferedReader::Seek(int64_t offset) {
  // The end offset counts as a hit: with bufferStart_ 1000 and filled_ 512, offset 1512 sets
  // cursor_ to 512, and the next read refills from there.
  if (positioned_ && offset >= bufferStart_ && offset <= bufferStart_ + static_cast<int64_t>(filled_)) {
    cursor_ = static_cast<size_t>(offset - bufferStart_);
    return;
  }
  file_.Seek(offset);
  positioned_ = true;
  bufferStart_ = offset;
  filled_ = 0;
  cursor_ = 0;
  atEnd_ = false;
}

void BufferedReader::Refill() {
  // Stepping past the old bytes first keeps bufferStart_ equal to the file position.
  bufferStart_ += static_cast<int64_t>(filled_);
  filled_ = 0;
  cursor_ = 0;
  if (atEnd_) return;
  filled_ = file_.ReadSome(buffer_.data(), buffer_.size());
  atEnd_ = filled_ < buffer_.size();
}

void BufferedReader::ReadExact(void* out, size_t count) {
  if (!positioned_) throw std::logic_error("buffered read before the reader was positioned");
  auto* to = static_cast<uint8_t*>(out);
  while (count > 0) {
    if (cursor_ == filled_) {
      Refill();
      if (filled_ == 0) throw IoError(100, "short read from " + QuotedName(file_.path()));
    }
    const size_t take = std::min(count, filled_ - cursor_);
    std::memcpy(to, buffer_.data() + cursor_, take);
    cursor_ += take;
    to += take;
    count -= take;
  }
}

}  // namespace quire
