// Time of one search of the whole book with "/" in a book at the format's
// limits: 250 chapters of 790 lines, each packed text close to the 50,000
// bytes a chapter may hold. Every chapter is read from the file, unpacked
// and searched line by line; the reader waits this long between Enter at
// the prompt and the list. A text no line holds compares every line; a
// common one also fills the list to its 500 hits.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "book/format.h"
#include "book/open_book.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/arena.h"
#include "viewer/book_search.h"

namespace quire {
namespace {

// Words of the letters the test packer's table holds and of others, so that
// each line of up to 80 characters packs to about 62 bytes and a chapter to
// nearly the 50,000 a chapter may hold.
const char* const kWords[] = {"the",    "reader", "turned", "my",     "page",  "of",    "this",   "quaint",
                              "book",   "and",    "read",   "slowly", "while", "rain",  "fell",   "outside",
                              "by",     "quiet",  "street", "below",  "its",   "dark",  "window", "glass",
                              "gravel", "works",  "flock",  "jumpy",  "vexed", "brief", "mighty", "wax"};

std::vector<std::string> ChapterLines(int chapter) {
  std::vector<std::string> lines;
  size_t w = static_cast<size_t>(chapter);
  for (int i = 0; i < kMaxChapterLines; ++i) {
    std::string line;
    for (;;) {
      const std::string word = kWords[w % std::size(kWords)];
      if (line.size() + word.size() > 80) break;
      line += word + ' ';
      ++w;
    }
    lines.push_back(line);
  }
  return lines;
}

struct LimitsBook {
  test::InScratchDir dir;
  Arena arena;
  BookContext book;
  BookSearchScratch scratch;
  size_t packedBytes = 0;
  LimitsBook() {
    test::TestBook source;
    source.header = test::TestHeader();
    for (int n = 1; n <= kMaxChapters; ++n) {
      test::TestChapter chapter;
      chapter.title = "Chapter " + std::to_string(n);
      chapter.lines = ChapterLines(n);
      packedBytes += test::PackTestLines(chapter.lines).size();
      source.chapters.push_back(std::move(chapter));
    }
    if (packedBytes > static_cast<size_t>(kMaxChapters) * kMaxPackedText) throw std::length_error("too long");
    const test::WrittenBook written = test::WriteTestBook(dir.File("limits"), source);
    OpenBook(book, arena, written.path, written.bookStart);
  }
};

void Search(benchmark::State& st, const char* wanted) {
  LimitsBook limits;
  int lines = 0;
  for (auto _ : st) {
    const BookSearchResult result = SearchBook(limits.book, wanted, limits.scratch);
    lines = result.lineCount;
    benchmark::DoNotOptimize(result.hits.data());
  }
  st.counters["lines_found"] = lines;
  st.counters["packed_MB"] = static_cast<double>(limits.packedBytes) / 1e6;
  st.counters["unreadable"] =
      static_cast<double>(SearchBook(limits.book, wanted, limits.scratch).unreadable.size());
  st.SetItemsProcessed(st.iterations() * kMaxChapters * kMaxChapterLines);
}

void BM_SearchBookAtTheLimitsMisses(benchmark::State& st) { Search(st, "needle"); }
void BM_SearchBookAtTheLimitsCommonWord(benchmark::State& st) { Search(st, "Rain"); }
BENCHMARK(BM_SearchBookAtTheLimitsMisses)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchBookAtTheLimitsCommonWord)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quire
