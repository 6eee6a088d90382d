// Packing against unpacking: random texts and the sample handbook pack to
// bytes that unpack to exactly their lines, and to the smallest size the
// format allows, found independently: by a formula over the byte counts,
// and by trying every other choice of table on texts of few distinct bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <toml++/toml.h>
#include <vector>

#include "app/stamp.h"
#include "book/open_book.h"
#include "book/pack_text.h"
#include "book/unpack_text.h"
#include "support/scratch_dir.h"
#include "system/os_file.h"
#include "tools/bind/book_image.h"
#include "tools/bind/manifest.h"
#include "tools/bind/text_source.h"

namespace quire {
namespace {

std::vector<std::string> Unpacked(const std::vector<uint8_t>& packed, const CodeTable& table, int capacity) {
  std::vector<LineRecord> records(static_cast<size_t>(capacity));
  uint16_t count = 0;
  UnpackText(records.data(), capacity, count, packed.data(), static_cast<uint16_t>(packed.size()), table);
  std::vector<std::string> lines;
  for (uint16_t i = 0; i < count; ++i) lines.emplace_back(reinterpret_cast<const char*>(records[i].text), records[i].length);
  return lines;
}

// The smallest packed size: each byte costs one nibble when it is among
// the 15 most frequent (line ends included), three otherwise; the nibbles
// are rounded up to whole bytes.
size_t OptimalSize(const std::vector<std::string>& lines) {
  std::vector<uint64_t> counts(256, 0);
  for (const std::string& line : lines) {
    for (const char c : line) ++counts[static_cast<uint8_t>(c)];
    ++counts[234];
  }
  std::sort(counts.begin(), counts.end(), std::greater<>());
  uint64_t nibbles = 0;
  for (size_t i = 0; i < counts.size(); ++i) nibbles += counts[i] * (i < 15 ? 1 : 3);
  return static_cast<size_t>((nibbles + 1) / 2);
}

// Random lines over an alphabet whose bytes occur with skewed frequencies.
std::vector<std::string> RandomText(std::mt19937& rng, const std::vector<uint8_t>& alphabet, size_t lineCount) {
  std::uniform_int_distribution<int> length(0, kMaxLineLength);
  std::geometric_distribution<size_t> pick(0.15);
  std::vector<std::string> lines;
  for (size_t n = 0; n < lineCount; ++n) {
    std::string line;
    const int len = length(rng);
    for (int i = 0; i < len; ++i) line.push_back(static_cast<char>(alphabet[pick(rng) % alphabet.size()]));
    lines.push_back(line);
  }
  return lines;
}

std::vector<uint8_t> ShuffledBytes(std::mt19937& rng, size_t count) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b) {
    if (b != kLineEnd) all.push_back(static_cast<uint8_t>(b));
  }
  std::shuffle(all.begin(), all.end(), rng);
  all.resize(count);
  return all;
}

TEST(PackText, RandomTextsRoundTripAtTheOptimalSize) {
  std::mt19937 rng(20240601);
  for (int round = 0; round < 60; ++round) {
    const size_t distinct = 1 + static_cast<size_t>(round * 4) % 255;
    const std::vector<std::string> lines =
        RandomText(rng, ShuffledBytes(rng, distinct), static_cast<size_t>(round * 13) % kMaxChapterLines);
    const CodeTable table = BuildCodeTable(lines);
    const std::vector<uint8_t> packed = PackText(lines, table);
    EXPECT_EQ(Unpacked(packed, table, kMaxChapterLines), lines) << "round " << round;
    EXPECT_EQ(packed.size(), OptimalSize(lines)) << "round " << round;
  }
}

TEST(PackText, NoOtherTableIsSmaller) {
  // With 17 distinct bytes (the line end among them) there are 136 ways to
  // choose 15 for the table; none packs smaller than the table built.
  std::mt19937 rng(7);
  for (int round = 0; round < 5; ++round) {
    const std::vector<std::string> lines = RandomText(rng, ShuffledBytes(rng, 16), 40);
    std::set<uint8_t> used = {kLineEnd};
    for (const std::string& line : lines) used.insert(line.begin(), line.end());
    ASSERT_EQ(used.size(), 17u);
    const std::vector<uint8_t> bytes(used.begin(), used.end());
    const size_t built = PackText(lines, BuildCodeTable(lines)).size();
    size_t smallest = SIZE_MAX;
    for (size_t left1 = 0; left1 < bytes.size(); ++left1) {
      for (size_t left2 = left1 + 1; left2 < bytes.size(); ++left2) {
        CodeTable table{};
        size_t at = 0;
        for (size_t i = 0; i < bytes.size(); ++i) {
          if (i != left1 && i != left2) table[at++] = bytes[i];
        }
        const std::vector<uint8_t> packed = PackText(lines, table);
        ASSERT_EQ(Unpacked(packed, table, 100), lines);
        smallest = std::min(smallest, packed.size());
      }
    }
    EXPECT_EQ(built, smallest) << "round " << round;
  }
}

// The table is the fifteen most frequent bytes, most frequent first, and
// among bytes counted alike the lower byte first: a book's bytes do not
// depend on how a sort breaks ties, so that extracting and binding again
// gives the same file. Slots no byte needs stay 0.
TEST(PackText, CodeTableBreaksTiesByTheLowerByte) {
  ByteCounts counts{};
  for (int b = 200; b >= 180; --b) counts[static_cast<size_t>(b)] = 5;  // 21 bytes counted alike
  counts['z'] = 9;
  counts['a'] = 9;
  const CodeTable table = BuildCodeTable(counts);
  const CodeTable expected = {'a', 'z', 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192};
  EXPECT_EQ(table, expected);
  ByteCounts few{};
  few['q'] = 2;
  few['b'] = 2;
  EXPECT_EQ(BuildCodeTable(few), (CodeTable{'b', 'q'}));
}

TEST(PackText, EdgeTexts) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<uint8_t> packed;
  };
  const std::vector<Case> cases = {
      {{}, {}},
      {{""}, {0x0F}},                                   // one line end, padded
      {{"", ""}, {0x00}},                               // two line ends
      {{"ab"}, {0x01, 0x2F}},                           // ties go to the smaller byte: a, b, then the line end
      {{std::string(1, '\0')}, {0x01}},                 // byte 0 in the text is coded like any other byte
  };
  for (const Case& c : cases) {
    const CodeTable table = BuildCodeTable(c.lines);
    const std::vector<uint8_t> packed = PackText(c.lines, table);
    EXPECT_EQ(Unpacked(packed, table, 10), c.lines);
    EXPECT_EQ(packed, c.packed);
  }
  EXPECT_THROW(PackText({"a\xEA"}, BuildCodeTable(std::vector<std::string>{"a"})), std::invalid_argument);
}

TEST(PackText, SampleHandbookRoundTrips) {
  using namespace bind;
  test::ScratchDir dir;
  const std::string manifestPath = std::string(QUIRE_SOURCE_DIR) + "/samples/handbook/book.toml";
  const BookSource source = LoadManifest(manifestPath);
  ASSERT_GE(source.chapters.size(), 6u);
  ASSERT_TRUE(source.dictionary);

  // Bind to a stand-in reader and read the book back the reader's way.
  const auto marker = StampMarker();
  std::vector<uint8_t> readerBytes(3000, 0x90);
  std::copy(marker.begin(), marker.end(), readerBytes.begin() + 100);
  std::fill(readerBytes.begin() + 116, readerBytes.begin() + 124, 0);
  const ReaderImage reader = ReaderFromBytes(readerBytes, "reader");
  const std::string path = dir.File("handbook");
  test::WriteFileBytes(path, BindBook(reader, source));
  Arena arena;
  BookContext book;
  OpenBook(book, arena, path, static_cast<int64_t>(readerBytes.size()));
  ASSERT_EQ(book.ChapterCount, source.chapters.size());

  const toml::table manifest = toml::parse_file(manifestPath);
  const toml::array& chapters = *manifest["chapter"].as_array();
  for (int n = 1; n <= book.ChapterCount; ++n) {
    const ChapterRecord& record = book.chapterTable[n];
    std::vector<uint8_t> packed(record.PackedSize);
    book.file.Seek(record.TextOffset);
    book.file.ReadExact(packed.data(), packed.size());
    const std::vector<std::string> lines = Unpacked(packed, record.CodeTable, kMaxChapterLines);
    // The text file itself, line by line: the sample texts are plain ASCII.
    const std::string file = std::string(QUIRE_SOURCE_DIR) + "/samples/handbook/" +
                             chapters.get(static_cast<size_t>(n - 1))->as_table()->get("file")->value_or(std::string());
    std::string text = ReadWholeFile(file);
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    EXPECT_EQ(joined, text) << file;
    EXPECT_EQ(packed.size(), OptimalSize(lines)) << file;
  }

  // Every definition against the manifest's own text.
  uint8_t header[kDictionaryHeaderSize];
  book.file.Seek(book.DictionaryOffset);
  book.file.ReadExact(header, sizeof header);
  const DictionaryHeader dictionary = ParseDictionaryHeader(header);
  const toml::array& entries = *manifest["dictionary"]["entry"].as_array();
  ASSERT_EQ(static_cast<size_t>(dictionary.EntryCount), entries.size());
  for (int k = 0; k < dictionary.EntryCount; ++k) {
    uint8_t raw[kDictionaryEntrySize];
    book.file.Seek(book.DictionaryOffset + dictionary.EntriesOffset + k * 39);
    book.file.ReadExact(raw, sizeof raw);
    const DictionaryEntry entry = ParseDictionaryEntry(raw);
    const toml::table& expected = *entries.get(static_cast<size_t>(k))->as_table();
    EXPECT_EQ(entry.Word, expected["word"].value_or(std::string()));
    std::vector<uint8_t> packed(entry.PackedSize);
    book.file.Seek(book.DictionaryOffset + entry.DefinitionOffset);
    book.file.ReadExact(packed.data(), packed.size());
    const std::vector<std::string> lines = Unpacked(packed, dictionary.CodeTable, kMaxDefinitionLines);
    EXPECT_EQ(entry.LineCount, lines.size());
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) joined += (i > 0 ? "\n" : "") + Cp437BytesToUtf8(lines[i]);
    EXPECT_EQ(joined, expected["text"].value_or(std::string())) << entry.Word;
  }
}

}  // namespace
}  // namespace quire
