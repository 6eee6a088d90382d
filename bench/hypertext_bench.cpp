// Time of one H lookup in a full dictionary of 1,500 entries: the table read
// afresh from the book, the word found at the last entry and its definition
// shown and closed; and of one search over the full table.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "hypertext/hypertext_lookup.h"
#include "tests/support/hypertext_fixture.h"

namespace quire {
namespace {

using test::DictionaryFile;
using test::TestDictionary;

TestDictionary FullDictionary() {
  TestDictionary d;
  for (int i = 1; i <= kMaxDictionaryEntries; ++i) {
    const std::string word = "word" + std::to_string(i);
    d.entries.push_back({word, {"The meaning of " + word + ",", "on two lines."}});
  }
  return d;
}

void BM_HypertextLookup1500(benchmark::State& st) {
  DictionaryFile file(FullDictionary());
  HeadlessTerminal term;
  Program p;
  InitToolkit(p.tk, term);
  InitPickList(p.pickList, p.tk.ColourDisplay);
  file.OpenAsBook(p.book);
  PagerState state;
  state.wordCount = 1;
  state.pageWords[1] = "WORD1500";
  for (auto _ : st) {
    term.Key(' ');  // closes the definition window
    LookupHypertext(p.Lookup(), state);
    ReleaseEntryTable(p.dictionary);
  }
  if (state.entryNumber != kMaxDictionaryEntries) st.SkipWithError("the word was not found");
}
BENCHMARK(BM_HypertextLookup1500)->Unit(benchmark::kMicrosecond);

void BM_FindDictionaryWord1500(benchmark::State& st) {
  DictionaryFile file(FullDictionary());
  HeadlessTerminal term;
  Program p;
  InitToolkit(p.tk, term);
  InitPickList(p.pickList, p.tk.ColourDisplay);
  file.OpenAsBook(p.book);
  PagerState state;
  state.wordCount = 1;
  state.pageWords[1] = "not-a-word";
  term.Key(' ');  // closes the message
  LookupHypertext(p.Lookup(), state);
  for (auto _ : st) benchmark::DoNotOptimize(FindDictionaryWord(p.dictionary, "Word1500"));
}
BENCHMARK(BM_FindDictionaryWord1500)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quire
