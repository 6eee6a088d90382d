// The bound file's rules: where the book starts (a stamp, a DOS header's
// load-image end, or nowhere), read whole or piece by piece, and the trailing
// sum, right and wrong.
#include "book/bound_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <vector>

#include "book/records.h"
#include "support/case_name.h"

namespace quire {
namespace {

using From = BookStart::From;

// The bytes with a stamp holding `offset` written at `at`.
std::vector<uint8_t> Stamped(std::vector<uint8_t> bytes, size_t at, uint32_t offset) {
  std::copy(kStampMarkerBytes.begin(), kStampMarkerBytes.end(), bytes.begin() + static_cast<long>(at));
  PutU32(bytes.data() + at + kStampOffsetAt, offset);
  return bytes;
}

std::vector<uint8_t> Filler(size_t size) { return std::vector<uint8_t>(size, 0x41); }

// A stamp whose offset field the end of the file cuts off.
std::vector<uint8_t> CutStamp() {
  std::vector<uint8_t> bytes = Stamped(Filler(3000), 3000 - kStampSize, 1234);
  bytes.resize(bytes.size() - 5);
  return bytes;
}

std::vector<uint8_t> WithDosHeader(std::vector<uint8_t> bytes, uint16_t lastPageBytes, uint16_t pages) {
  bytes[0] = 'M';
  bytes[1] = 'Z';
  PutU16(bytes.data() + 2, lastPageBytes);
  PutU16(bytes.data() + 4, pages);
  return bytes;
}

struct StartCase {
  const char* name;
  std::vector<uint8_t> bytes;
  From from;
  int64_t at;
  std::optional<size_t> stampAt;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase kStartCases[] = {
    {"Stamp", Stamped(Filler(5000), 1000, 4200), From::Stamp, 4200, 1000},
    {"FirstOfTwoStamps", Stamped(Stamped(Filler(5000), 3000, 99), 1000, 4200), From::Stamp, 4200, 1000},
    {"StampAcrossTwoPiecesOfTheRead", Stamped(Filler(200000), 65536 - 9, 150000), From::Stamp, 150000,
     65536 - 9},
    {"StampInTheLastBytes", Stamped(Filler(3000), 3000 - kStampSize, 10), From::Stamp, 10, 3000 - kStampSize},
    // A start past the end is still the stamp's: only the reader's search
    // of a file refuses it.
    {"StampPastTheEnd", Stamped(Filler(3000), 100, 9000), From::Stamp, 9000, 100},
    {"StampBeforeADosHeader", WithDosHeader(Stamped(Filler(4000), 2000, 777), 100, 3), From::Stamp, 777,
     2000},
    {"DosHeaderLastPagePart", WithDosHeader(Filler(3000), 100, 3), From::DosHeader, 2 * 512 + 100,
     std::nullopt},
    {"DosHeaderLastPageFull", WithDosHeader(Filler(3000), 0, 4), From::DosHeader, 4 * 512, std::nullopt},
    {"UnboundStampThenDosHeader", WithDosHeader(Stamped(Filler(4000), 2000, 0), 0, 2), From::DosHeader, 1024,
     2000},
    {"UnboundStamp", Stamped(Filler(3000), 100, 0), From::UnboundStamp, 0, 100},
    {"StampCutByTheEnd", CutStamp(), From::Nothing, 0, std::nullopt},
    {"DosHeaderNoPages", WithDosHeader(Filler(3000), 100, 0), From::Nothing, 0, std::nullopt},
    {"DosHeaderCutShort", {'M', 'Z', 0, 0, 1}, From::Nothing, 0, std::nullopt},
    {"Neither", std::vector<uint8_t>(3000, 'M'), From::Nothing, 0, std::nullopt},
    {"Empty", {}, From::Nothing, 0, std::nullopt},
};

class BookStartTest : public ::testing::TestWithParam<StartCase> {
 protected:
  void Expect(const BookStart& start) const {
    EXPECT_EQ(start.from, GetParam().from);
    EXPECT_EQ(start.at, GetParam().at);
    EXPECT_EQ(start.stampAt, GetParam().stampAt);
    EXPECT_EQ(start.found(), GetParam().from == From::Stamp || GetParam().from == From::DosHeader);
  }
};

TEST_P(BookStartTest, FromTheWholeFile) { Expect(LocateBook(GetParam().bytes, kStampMarkerBytes)); }

// The same file given to the search seven bytes at a time.
TEST_P(BookStartTest, FromAFileReadInSmallPieces) {
  const std::vector<uint8_t>& bytes = GetParam().bytes;
  size_t at = 0;
  const ReadPiece read = [&](uint8_t* buffer, size_t n) {
    const size_t count = std::min({n, size_t{7}, bytes.size() - at});
    std::copy_n(bytes.begin() + static_cast<long>(at), count, buffer);
    at += count;
    return count;
  };
  Expect(LocateBook(read, kStampMarkerBytes));
}

INSTANTIATE_TEST_SUITE_P(Files, BookStartTest, ::testing::ValuesIn(kStartCases), test::CaseName{});

TEST(BookStart, TheMarkerIsTheCallers) {
  const std::vector<uint8_t> file = Stamped(Filler(3000), 100, 2000);
  std::array<uint8_t, kStampMarkerSize> other = kStampMarkerBytes;
  other[0] = 'X';
  EXPECT_EQ(LocateBook(file, other).from, From::Nothing);
  EXPECT_EQ(FindStampMarkers(file, other), std::vector<size_t>{});
  EXPECT_EQ(FindStampMarkers(file, kStampMarkerBytes), std::vector<size_t>{100});
}

// A file of varied bytes sealed with the sum of its summed blocks, which
// the test adds up itself.
std::vector<uint8_t> Sealed(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
  uint32_t sum = 0;
  for (size_t i = 0; i < 512; ++i) sum += bytes[i] + bytes[size - 517 + i];
  PutU32(bytes.data() + size - 4, sum);
  return bytes;
}

std::vector<uint8_t> Changed(std::vector<uint8_t> bytes, size_t fromEnd, bool front = false) {
  bytes[front ? fromEnd : bytes.size() - fromEnd] ^= 0x5A;
  return bytes;
}

struct SumCase {
  const char* name;
  std::vector<uint8_t> file;
  bool matches;
};

void PrintTo(const SumCase& c, std::ostream* os) { *os << c.name; }

const SumCase kSumCases[] = {
    {"Sealed", Sealed(2000), true},
    {"SealedAtTheShortestLength", Sealed(517), true},
    {"FirstBlockChanged", Changed(Sealed(2000), 511, true), false},
    {"AfterTheFirstBlockChanged", Changed(Sealed(2000), 512, true), true},
    {"TailBlockChanged", Changed(Sealed(2000), 517), false},
    {"LastSummedByteChanged", Changed(Sealed(2000), 6), false},
    {"ByteBeforeTheSumChanged", Changed(Sealed(2000), 5), true},
    {"StoredSumChanged", Changed(Sealed(2000), 4), false},
    {"ShorterThanTheSummedTail", std::vector<uint8_t>(516, 0), false},
};

class TrailingSumTest : public ::testing::TestWithParam<SumCase> {};

TEST_P(TrailingSumTest, MatchesOnlyWhatTheSelfCheckPasses) {
  const std::vector<uint8_t>& file = GetParam().file;
  EXPECT_EQ(TrailingSumMatches(file), GetParam().matches);
  if (file.size() < kMinimumBoundSize) return;
  // The sum of the two blocks read apart, as the reader reads them, is the
  // sum of the whole file.
  std::array<uint8_t, kSumBlockSize> head{};
  std::array<uint8_t, kSumBlockSize> tail{};
  std::copy_n(file.begin(), kSumBlockSize, head.begin());
  std::copy_n(file.end() - kSumTailStart, kSumBlockSize, tail.begin());
  EXPECT_EQ(SelfCheckSum(head, tail), SelfCheckSum(file));
  EXPECT_EQ(SelfCheckSum(file) == StoredSum(file), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Files, TrailingSumTest, ::testing::ValuesIn(kSumCases), test::CaseName{});

}  // namespace
}  // namespace quire
