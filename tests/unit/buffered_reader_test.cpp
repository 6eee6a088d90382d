// The buffered reader over a file: what it hands out is the file's bytes at
// every position, whatever the buffer holds, and it fails as the file does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "system/arena.h"
#include "system/buffered_reader.h"
#include "system/io_error.h"
#include "system/os_file.h"

namespace quire {
namespace {

// A scratch file of n bytes, byte i holding (i * 7 + i / 251) & 0xFF, so that
// no two neighbouring records look alike.
class PatternFile {
 public:
  explicit PatternFile(size_t n) {
    // mkstemp overwrites the X's in place, so the name must be a writable array and path_ is
    // copied from it only after the call.
    char name[] = "/tmp/quire-buffered-XXXXXX";
    const int fd = ::mkstemp(name);
    path_ = name;
    ::close(fd);
    // i * 7 alone repeats every 256 bytes in the low byte; the i / 251 term shifts it, so byte 0
    // is 0 but byte 256 is (1792 + 1) & 0xFF = 1, and data from the wrong block shows.
    for (size_t i = 0; i < n; ++i) bytes_.push_back(static_cast<uint8_t>((i * 7 + i / 251) & 0xFF));
    OsFile out(path_, OsFile::Mode::CreateTruncate);
    out.Write(bytes_.data(), bytes_.size());
    out.Close();
  }
  ~PatternFile() { ::unlink(path_.c_str()); }
  const std::string& path() const { return path_; }
  // Unchecked: at + count must not pass the file's size.
  std::vector<uint8_t> Slice(size_t at, size_t count) const {
    return {bytes_.begin() + static_cast<long>(at), bytes_.begin() + static_cast<long>(at + count)};
  }

 private:
  std::string path_;
  std::vector<uint8_t> bytes_;
};

TEST(BufferedReader, HandsOutTheFilesBytesAtEveryPosition) {
  // Each step seeks (when seek >= 0) and then reads count bytes.
  struct Step {
    int64_t seek;
    size_t count;
  };
  struct Case {
    const char* name;
    size_t bufferSize;
    // Reads run on from 100 to 127, 166, 205 and 244, ending at 283: 183 bytes in all, more than
    // the 64-byte buffer can hold at once.
    std::vector<Step> steps;
  } cases[] = {
      {"records across buffer ends", 64, {{100, 27}, {-1, 39}, {-1, 39}, {-1, 39}, {-1, 39}}},
      {"back inside the buffer", 64, {{1000, 10}, {1000, 10}, {1005, 20}}},
      {"forward past the buffer", 64, {{0, 5}, {4000, 39}, {-1, 39}}},
      {"a read larger than the buffer", 16, {{33, 100}, {-1, 3}}},
      {"to the last byte", 64, {{9990, 10}}},
      {"nothing read", 64, {{20, 0}, {-1, 1}}},
  };
  PatternFile file(10000);
  for (const Case& c : cases) {
    Arena arena(64 * 1024);
    OsFile in(file.path(), OsFile::Mode::Read);
    BufferedReader reader(in, arena, c.bufferSize);
    // Mirrors the position the reader should be at, so a step without a seek is compared with the
    // bytes right after the previous read.
    size_t at = 0;
    for (const Step& s : c.steps) {
      if (s.seek >= 0) {
        reader.Seek(s.seek);
        at = static_cast<size_t>(s.seek);
      }
      std::vector<uint8_t> got(s.count);
      reader.ReadExact(got.data(), got.size());
      EXPECT_EQ(got, file.Slice(at, s.count)) << c.name << " at " << at;
      at += s.count;
    }
  }
}

TEST(BufferedReader, FailsAsTheFileDoes) {
  struct Case {
    const char* name;
    // Unlike in the test above, -1 here is really passed to Seek.
    int64_t seek;
    size_t count;
    int code;
  } cases[] = {
      {"a record cut short by the end", 980, 39, 100},
      {"a record behind the end", 5000, 39, 100},
      {"a seek before the start", -1, 0, 156},
  };
  PatternFile file(1000);
  for (const Case& c : cases) {
    Arena arena(64 * 1024);
    OsFile in(file.path(), OsFile::Mode::Read);
    BufferedReader reader(in, arena, 256);
    // Seek and ReadExact share the try, so a case passes whichever of them throws, as long as the
    // code matches.
    try {
      reader.Seek(c.seek);
      std::vector<uint8_t> got(c.count);
      reader.ReadExact(got.data(), got.size());
      ADD_FAILURE() << c.name << ": no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, c.code) << c.name;
    }
  }
}

TEST(BufferedReader, TakesItsBufferFromTheArenaAndGivesItBack) {
  PatternFile file(100);
  Arena arena(64 * 1024);
  OsFile in(file.path(), OsFile::Mode::Read);
  {
    // The inner scope destroys the reader while the arena still lives, so its use can be checked
    // again afterwards.
    BufferedReader reader(in, arena, 16384);
    EXPECT_EQ(arena.InUse(), 16384u);
  }
  EXPECT_EQ(arena.InUse(), 0u);
}

}  // namespace
}  // namespace quire
