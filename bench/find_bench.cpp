// Time of one find over a whole 790-line chapter that misses: every line is
// compared with the searched text, letter case ignored, and none holds it.
// The cost per line is what a user waits for on a long chapter.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/chapter_fixture.h"
#include "viewer/find_text.h"
#include "viewer/pager_state.h"

namespace quire {
namespace {

void BM_FindMissesFullChapter(benchmark::State& st) {
  test::ChapterFixture f;
  std::vector<std::string> lines;
  for (int i = 1; i <= kMaxChapterLines; ++i) {
    lines.push_back("Line " + std::to_string(i) + " of a chapter that goes on, with words and more words.");
  }
  f.SetLines(lines);
  PagerState state;
  state.searchText = "needle";
  for (auto _ : st) {
    state.searchLine = 1;
    state.topLine = 1;
    FindNext(f.p.chapter, state);
    benchmark::DoNotOptimize(state.topLine);
  }
  st.SetItemsProcessed(st.iterations() * kMaxChapterLines);
}
BENCHMARK(BM_FindMissesFullChapter);

}  // namespace
}  // namespace quire
