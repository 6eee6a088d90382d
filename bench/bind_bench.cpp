// Time of a whole bind (reading and checking the manifest and every file it
// names, packing, laying out, writing) of a book at the format's limits: 250
// chapters of 790 lines and 1,500 definitions, the definitions in files of
// their own or written inside the manifest. The argument is the share of
// the limits, in percent, so that the figures show the time growing in step
// with the book. On the build machine (RelWithDebInfo, shared with other
// work): at the limits 227 ms with the definitions in files and 267 ms with
// them inside the manifest, 43 ms and 50 ms at a fifth of them; before the
// strings of the manifest were placed from their own lines, the second was
// 2.5 s and grew with the square of the book.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/bind_runs.h"
#include "support/scratch_dir.h"
#include "tools/bind/bind_tool.h"

namespace quire {
namespace {

// A chapter line of 76 characters, its words varied by the line's number.
std::string ChapterLine(size_t n) {
  std::string line;
  for (size_t w = 0; line.size() < 70; ++w) line += "word" + std::to_string((n * 7 + w * 13) % 997) + " ";
  line.resize(76, 'x');
  return line;
}

// Writes a book of percent/100 of the limits into dir; definitions inside
// the manifest or in files.
std::string WriteBook(const test::ScratchDir& dir, int percent, bool inlineDefinitions) {
  const size_t chapters = 250 * static_cast<size_t>(percent) / 100,
               entries = 1500 * static_cast<size_t>(percent) / 100;
  std::string manifest;
  for (size_t c = 1; c <= chapters; ++c) {
    // Each chapter marks six of the words, so that every definition is reached.
    std::string text;
    for (size_t n = 0; n < 790; ++n) {
      std::string line = ChapterLine(n);
      if (n < 6) line.replace(0, 8, ("|w" + std::to_string((c - 1) * 6 + n + 1) + "|        ").substr(0, 8));
      text += line + "\n";
    }
    const std::string name = "c" + std::to_string(c) + ".txt";
    test::WriteFileText(dir.File(name), text);
    manifest += "[[chapter]]\ntitle = \"Chapter " + std::to_string(c) + "\"\nfile = \"" + name + "\"\n";
  }
  manifest += "[dictionary]\n";
  std::string definition;
  for (int n = 0; n < 19; ++n) definition += ChapterLine(static_cast<size_t>(n)).substr(0, 70) + "\n";
  for (size_t e = 1; e <= entries; ++e) {
    manifest += "[[dictionary.entry]]\nword = \"w" + std::to_string(e) + "\"\n";
    if (inlineDefinitions) {
      manifest += "text = \"\"\"\n" + definition + "\"\"\"\n";
    } else {
      const std::string name = "d" + std::to_string(e) + ".txt";
      test::WriteFileText(dir.File(name), definition);
      manifest += "file = \"" + name + "\"\n";
    }
  }
  test::WriteFileText(dir.File("book.toml"), manifest);
  return dir.File("book.toml");
}

void BM_BindBook(benchmark::State& state, bool inlineDefinitions) {
  const test::ScratchDir dir;
  const std::string manifest = WriteBook(dir, static_cast<int>(state.range(0)), inlineDefinitions);
  test::WriteFileBytes(dir.File("reader"), test::FakeReader(2 * 1024 * 1024, 100));
  const std::string out = dir.File("out"), reader = dir.File("reader");
  const char* argv[] = {"quire-bind", manifest.c_str(), "-o", out.c_str(), "--reader", reader.c_str()};
  for (auto _ : state) {
    std::ostringstream sink, err;
    if (bind::RunBindTool(6, argv, sink, err) != 0 || !err.str().empty())
      state.SkipWithError(err.str().c_str());
  }
  state.counters["chapters"] = static_cast<double>(250 * state.range(0) / 100);
}

BENCHMARK_CAPTURE(BM_BindBook, DefinitionsInFiles, false)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BindBook, DefinitionsInTheManifest, true)
    ->Arg(20)
    ->Arg(50)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quire
