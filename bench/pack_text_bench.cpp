// Speed of the text unpacker on a full 50,000-byte packed chapter, and of the
// packer (table building and packing) on the text behind it, in MB/s of
// packed bytes read and of text bytes packed.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "book/pack_text.h"
#include "book/unpack_text.h"

namespace quire {
namespace {

// Words over a wide, mildly skewed alphabet in lines of about 75 characters,
// until the text packs to 50,000 bytes or more. Only a text that packs
// poorly like this one reaches 50,000 packed bytes within a chapter's 790
// lines; plain prose would need more lines than a chapter holds.
std::vector<std::string> ChapterText() {
  std::mt19937 rng(42);
  const std::string letters = "etaoinshrdlucmfwypvbgkjqxz ETAOINSHRDLU.,;:'`|0123456789-()";
  std::geometric_distribution<size_t> pick(0.02);
  std::uniform_int_distribution<int> wordLength(1, 9);
  std::vector<std::string> lines;
  for (;;) {
    std::string line = "  ";
    while (line.size() < 72) {
      const int n = wordLength(rng);
      for (int i = 0; i < n; ++i) line.push_back(letters[pick(rng) % letters.size()]);
      line.push_back(' ');
    }
    lines.push_back(line);
    if (lines.size() % 10 == 0 && PackText(lines, BuildCodeTable(lines)).size() >= kMaxPackedText) return lines;
    if (lines.size() >= static_cast<size_t>(kMaxChapterLines)) std::abort();
  }
}

const std::vector<std::string>& Text() {
  static const std::vector<std::string> text = ChapterText();
  return text;
}

void BM_UnpackChapter(benchmark::State& state) {
  const CodeTable table = BuildCodeTable(Text());
  std::vector<uint8_t> packed = PackText(Text(), table);
  packed.resize(kMaxPackedText);
  std::vector<LineRecord> lines(kMaxChapterLines);
  for (auto _ : state) {
    uint16_t count = 0;
    UnpackText(lines.data(), static_cast<int>(lines.size()), count, packed.data(),
               static_cast<uint16_t>(packed.size()), table);
    benchmark::DoNotOptimize(count);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(packed.size()));
}
BENCHMARK(BM_UnpackChapter);

void BM_PackChapter(benchmark::State& state) {
  size_t textBytes = 0;
  for (const std::string& line : Text()) textBytes += line.size() + 1;
  for (auto _ : state) {
    const CodeTable table = BuildCodeTable(Text());
    std::vector<uint8_t> packed = PackText(Text(), table);
    benchmark::DoNotOptimize(packed.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(textBytes));
}
BENCHMARK(BM_PackChapter);

}  // namespace
}  // namespace quire
