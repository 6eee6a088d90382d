// The reader's stamp and the search for a book start in another file: a
// stamp anywhere (across the search's read boundaries too), an unbound
// stamp, a DOS header's load-image end, and files holding neither.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/stamp.h"
#include "book/records.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "system/io_error.h"

namespace quire {
namespace {

using test::ScratchDir;
using test::WriteFileBytes;

// The test program has no book bound to it, so its own stamp reads 0, the same offset the
// UnboundStamp case below expects the search to reject.
TEST(Stamp, UnboundReaderHasOffsetZero) {
  EXPECT_EQ(BookStartOffset(), 0);
  const auto marker = StampMarker();
  EXPECT_EQ(std::string(marker.begin(), marker.end()), "QUIRE:BOOKSTART:");
}

// A file of `size` filler bytes with a stamp holding `offset` at `at`.
std::vector<uint8_t> WithStamp(size_t size, size_t at, uint32_t offset) {
  std::vector<uint8_t> bytes(size, 0x41);
  const auto marker = StampMarker();
  std::copy(marker.begin(), marker.end(), bytes.begin() + static_cast<long>(at));
  PutU32(bytes.data() + at + kStampOffsetAt, offset);
  // These four bytes end the 24-byte stamp and would otherwise hold the 0x41 filler. `at` + 24
  // must not exceed `size`, or the writes run past the vector.
  PutU32(bytes.data() + at + 20, 0);
  return bytes;
}

// A zeroed file with the signature, the bytes used in the last 512-byte page and the page count.
// With 100 and 3 the load image ends at 2 * 512 + 100 = 1124; 0 means a full last page.
std::vector<uint8_t> DosHeader(uint16_t lastPageBytes, uint16_t pages, size_t size) {
  std::vector<uint8_t> bytes(size, 0);
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutU16(bytes.data() + 2, lastPageBytes);
  PutU16(bytes.data() + 4, pages);
  return bytes;
}

struct FindCase {
  const char* name;
  std::vector<uint8_t> bytes;
  std::optional<int64_t> start;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in FindCase's namespace.
void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }


// The header puts the image's end at 1124 while the stamp at 2000 says 777, so the result shows
// which of the two is preferred.
std::vector<uint8_t> DosWithStamp() {
  std::vector<uint8_t> bytes = DosHeader(100, 3, 4000);
  const std::vector<uint8_t> stamp = WithStamp(24, 0, 777);
  std::copy(stamp.begin(), stamp.end(), bytes.begin() + 2000);
  return bytes;
}

// The stamp would span 2970 to 2993; the cut keeps the whole marker but loses the last four bytes.
std::vector<uint8_t> CutStamp() {
  std::vector<uint8_t> bytes = WithStamp(3000, 2970, 1234);
  bytes.resize(2990);
  return bytes;
}

class FindBookStartTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindBookStartTest, FindsTheStart) {
  ScratchDir dir;
  const std::string path = dir.File("file");
  WriteFileBytes(path, GetParam().bytes);
  EXPECT_EQ(FindBookStart(path), GetParam().start);
}

// The boundary case puts 9 marker bytes before 65536 and 7 after it. An offset equal to the file's
// size leaves nothing for a book and gives no start, as with 3000 in 3000 bytes. The 0x4D filler
// is 'M', so only the signature's second byte fails to match.
INSTANTIATE_TEST_SUITE_P(
    Files, FindBookStartTest,
    ::testing::Values(FindCase{"StampNearTheStart", WithStamp(5000, 10, 4200), 4200},
                      FindCase{"StampAcrossAReadBoundary", WithStamp(200000, 65536 - 9, 150000), 150000},
                      FindCase{"StampInTheLastBytes", WithStamp(70000, 70000 - 24, 69000), 69000},
                      FindCase{"UnboundStamp", WithStamp(3000, 100, 0), std::nullopt},
                      FindCase{"StampCutByTheEnd", CutStamp(), std::nullopt},
                      FindCase{"DosHeader", DosHeader(100, 3, 2000), 2 * 512 + 100},
                      FindCase{"DosHeaderFullLastPage", DosHeader(0, 4, 3000), 4 * 512},
                      FindCase{"StampPastTheEnd", WithStamp(3000, 100, 3000), std::nullopt},
                      FindCase{"DosHeaderWithNothingAppended", DosHeader(0, 4, 2048), std::nullopt},
                      FindCase{"DosHeaderNoPages", DosHeader(0, 0, 3000), std::nullopt},
                      FindCase{"StampBeforeDosHeader", DosWithStamp(), 777},
                      FindCase{"NeitherStampNorHeader", std::vector<uint8_t>(3000, 0x4D), std::nullopt},
                      FindCase{"EmptyFile", {}, std::nullopt}),
    test::CaseName{});

// A missing file must throw; nullopt is kept for a file that was read and holds no start.
TEST(Stamp, MissingFileIsAnIoError) {
  ScratchDir dir;
  try {
    FindBookStart(dir.File("absent"));
    ADD_FAILURE() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 2);
  }
}

}  // namespace
}  // namespace quire
