// Packing texts into nibble streams; see pack_text.h. Used by quire-bind and
// by the tests and benchmarks that check packing against unpacking.
#include "book/pack_text.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include "book/format.h"

namespace quire {
namespace {

constexpr int kNoCode = -1;

class NibbleWriter {
 public:
  explicit NibbleWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint8_t nibble) {
    if (high_) {
      out_.push_back(static_cast<uint8_t>(nibble << 4));
    } else {
      out_.back() = static_cast<uint8_t>(out_.back() | nibble);
    }
    high_ = !high_;
  }
  // An odd count leaves a low nibble open: the escape nibble fills it.
  void Finish() {
    if (!high_) Put(kEscapeNibble);
  }

 private:
  std::vector<uint8_t>& out_;
  bool high_ = true;
};

}  // namespace

void CountBytes(const std::vector<std::string>& lines, ByteCounts& counts) {
  for (const std::string& line : lines) {
    for (const char c : line) ++counts[static_cast<uint8_t>(c)];
    ++counts[kLineEnd];
  }
}

CodeTable BuildCodeTable(const ByteCounts& counts) {
  std::array<int, 256> order;
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
  CodeTable table{};
  for (size_t i = 0; i < kCodeTableSize && counts[order[i]] > 0; ++i)
    table[i] = static_cast<uint8_t>(order[i]);
  return table;
}

CodeTable BuildCodeTable(const std::vector<std::string>& lines) {
  ByteCounts counts{};
  CountBytes(lines, counts);
  return BuildCodeTable(counts);
}

std::vector<uint8_t> PackText(const std::vector<std::string>& lines, const CodeTable& table) {
  // The code of each byte: its first position in the table. Positions that
  // repeat a byte (the unused ones) are never chosen.
  std::array<int, 256> code;
  code.fill(kNoCode);
  for (size_t i = kCodeTableSize; i-- > 0;) code[table[i]] = static_cast<int>(i);

  std::vector<uint8_t> out;
  size_t characters = 0;
  for (const std::string& line : lines) characters += line.size() + 1;
  out.reserve(characters / 2 + 1);  // most bytes take one nibble
  NibbleWriter writer(out);
  auto put = [&](uint8_t byte) {
    if (code[byte] != kNoCode) {
      writer.Put(static_cast<uint8_t>(code[byte]));
    } else {
      writer.Put(kEscapeNibble);
      writer.Put(static_cast<uint8_t>(byte >> 4));
      writer.Put(static_cast<uint8_t>(byte & 0x0F));
    }
  };
  for (const std::string& line : lines) {
    for (const char c : line) {
      const auto byte = static_cast<uint8_t>(c);
      if (byte == kLineEnd) throw std::invalid_argument("a line holds the line-end byte 234");
      put(byte);
    }
    put(kLineEnd);
  }
  writer.Finish();
  return out;
}

}  // namespace quire
