// The text unpacker against hand-made nibble streams: the worked example from
// the format's description, its edge cases, and an array smaller than the
// text. Every record is checked whole, and the records behind the capacity
// must keep their guard bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "book/unpack_text.h"
#include "support/case_name.h"

namespace quire {
namespace {

// Packs a list of nibbles, high nibble first; an odd count gets a final 15.
std::vector<uint8_t> Nibbles(std::vector<uint8_t> nibbles) {
  if (nibbles.size() % 2 != 0) nibbles.push_back(15);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < nibbles.size(); i += 2) {
    bytes.push_back(static_cast<uint8_t>(nibbles[i] << 4 | nibbles[i + 1]));
  }
  return bytes;
}

std::vector<uint8_t> Repeat(uint8_t nibble, size_t count, std::vector<uint8_t> tail) {
  std::vector<uint8_t> n(count, nibble);
  n.insert(n.end(), tail.begin(), tail.end());
  return n;
}

// Table positions 0, 1 and 2 hold a, b and the line end.
const CodeTable kAbTable = {'a', 'b', kLineEnd, 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n'};

struct UnpackCase {
  const char* name;
  std::vector<uint8_t> packed;
  int capacity;
  std::vector<std::string> lines;
};

void PrintTo(const UnpackCase& c, std::ostream* os) { *os << c.name; }


class UnpackTextTest : public ::testing::TestWithParam<UnpackCase> {};

TEST_P(UnpackTextTest, GivesTheLines) {
  const UnpackCase& c = GetParam();
  // The caller's zero-filled array of `capacity` records, then guard records.
  constexpr int kGuards = 2;
  std::vector<LineRecord> array(static_cast<size_t>(c.capacity + kGuards));
  std::memset(array.data(), 0, array.size() * sizeof(LineRecord));
  std::memset(array.data() + c.capacity, 0xCC, kGuards * sizeof(LineRecord));

  uint16_t lineCount = 999;
  UnpackText(array.data(), c.capacity, lineCount, c.packed.data(), static_cast<uint16_t>(c.packed.size()),
             kAbTable);

  ASSERT_EQ(lineCount, c.lines.size());
  for (int n = 0; n < c.capacity; ++n) {
    const LineRecord& record = array[static_cast<size_t>(n)];
    const std::string expected = n < lineCount ? c.lines[static_cast<size_t>(n)] : std::string();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record.text), record.length), expected) << "line " << n + 1;
    for (size_t i = record.length; i < kMaxLineLength; ++i) EXPECT_EQ(record.text[i], 0) << "line " << n + 1;
  }
  const auto* guard = reinterpret_cast<const uint8_t*>(array.data() + c.capacity);
  for (size_t i = 0; i < kGuards * sizeof(LineRecord); ++i) ASSERT_EQ(guard[i], 0xCC) << "written past the array";
}

const std::string k81(81, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, UnpackTextTest,
    ::testing::Values(
        UnpackCase{"WorkedExample", {0x01, 0x2F, 0x41, 0x22}, 8, {"ab", "A", ""}},
        UnpackCase{"SizeZero", {}, 8, {}},
        UnpackCase{"NoClosingLineEnd", Nibbles({0, 1}), 8, {}},
        UnpackCase{"LastLineWithoutLineEndIsDropped", Nibbles({0, 2, 1, 1}), 8, {"a"}},
        UnpackCase{"TwoLineEndsInARow", Nibbles({1, 2, 2, 0, 2}), 8, {"b", "", "a"}},
        UnpackCase{"LineOf81Kept", Nibbles(Repeat(0, 81, {2})), 8, {k81}},
        UnpackCase{"LineOver81Cut", Nibbles(Repeat(0, 81, Repeat(1, 40, {2, 1, 2}))), 8, {k81, "b"}},
        // Escapes: a byte that is in the table, byte 0, byte 255, byte 15.
        UnpackCase{"EscapesGiveAnyByte", Nibbles({15, 6, 1, 15, 0, 0, 15, 15, 15, 15, 0, 15, 2}), 8,
                   {std::string("a\0\xFF\x0F", 4)}},
        UnpackCase{"EscapedLineEndEndsTheLine", Nibbles({0, 15, 14, 10, 1, 15, 14, 10}), 8, {"a", "b"}},
        UnpackCase{"EscapeHighNibbleFirst", Nibbles({15, 4, 2, 15, 2, 4, 2}), 8, {"B$"}},
        UnpackCase{"FinalNibble15EmitsNothing", {0x02, 0x0F}, 8, {"a"}},
        UnpackCase{"OpenEscapeAtTheEndIsDropped", {0x02, 0x00, 0xF4}, 8, {"a"}},
        UnpackCase{"ExactlyTheCapacity", Nibbles({0, 2, 1, 2, 2}), 3, {"a", "b", ""}},
        UnpackCase{"MoreLinesThanTheCapacity", Nibbles({0, 2, 1, 2, 2, 0, 2, 2, 2}), 3, {"a", "b", ""}},
        UnpackCase{"CapacityZeroStoresNothing", Nibbles({0, 2}), 0, {}}),
    test::CaseName{});

}  // namespace
}  // namespace quire
