// Paragraph filling: the lines a chapter written with `fill = true` is
// filled into, and such a chapter bound, read back through the reader's own
// unpacker and drawn by its line drawing, marks and all: every word shown
// whole, in order, the hypertext words recorded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/toolkit.h"
#include "support/bind_runs.h"
#include "support/chapter_fixture.h"
#include "support/scratch_dir.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/fill.h"
#include "viewer/draw_line.h"
#include "viewer/pager_state.h"

namespace quire {
namespace {

struct FillCase {
  const char* name;
  std::vector<std::string> lines;
  std::vector<std::string> filled;
};

TEST(FillParagraphs, FillsEachParagraphAndKeepsWhatIsWrittenAsItIs) {
  const std::string w39(39, 'w'), w40(40, 'x');
  const std::vector<FillCase> cases = {
      {"joined", {"one", "two  three", "four"}, {"one two three four"}},
      {"79 fit, 81 do not", {w39, w39, w39, w40, w40}, {w39 + " " + w39, w39 + " " + w40, w40}},
      {"80 fit", {w39, w40}, {w39 + " " + w40}},
      {"paragraphs", {"a", "b", "", "c"}, {"a b", "", "c"}},
      {"kept lines",
       {"a", "  indented", "b", "~literal  a", "c", "x#cmd"},
       {"a", "  indented", "b", "~literal  a", "c", "x#cmd"}},
      {"a word between bars is one word", {"see |green", "tea| now"}, {"see |green tea| now"}},
      {"one hypertext word a line", {"|tea| and |milk| and `more`"}, {"|tea| and", "|milk| and `more`"}},
      {"a word longer than a line", {"a", std::string(85, 'l'), "b"}, {"a", std::string(85, 'l'), "b"}},
      {"a highlight broken across lines",
       {w39 + " `" + std::string(38, 'h'), "and more` after"},
       {w39 + " `" + std::string(38, 'h') + "`", "`and more` after"}},
      {"room kept for the closing back-quote",
       {w39 + " `" + std::string(39, 'h'), "x`"},
       {w39, "`" + std::string(39, 'h') + " x`"}},
  };
  for (const FillCase& c : cases) {
    std::vector<bind::SourcePoint> starts;
    for (size_t i = 0; i < c.lines.size(); ++i) starts.push_back({static_cast<long>(i) + 1, 1});
    const bind::FilledText filled = bind::FillParagraphs(c.lines, starts);
    EXPECT_EQ(filled.lines, c.filled) << c.name;
    EXPECT_EQ(filled.lineStarts.size(), filled.lines.size()) << c.name;
  }
}

// A filled chapter as the reader shows it: bound, unpacked as the reader
// unpacks it, drawn line by line.
TEST(FilledChapter, ReadsBackWholeThroughTheReadersOwnDrawing) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir.File("reader"), test::FakeReader(2000, 10));
  std::string paragraph;
  std::vector<std::string> words;
  for (int i = 1; i <= 60; ++i) {
    words.push_back("word" + std::to_string(i));
    paragraph += words.back() + (i % 7 == 0 ? "\n" : " ");
  }
  test::WriteFileText(dir.File("a.txt"), paragraph + "and |green\ntea| and `a highlight` to end.\n\nNext.\n");
  test::WriteFileText(
      dir.File("book.toml"),
      "[chapter_defaults]\nfill = true\n[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n[[chapter]]\n"
      "title = \"B\"\ntext = \"|milk|\"\nfill = false\n[dictionary]\n[[dictionary.entry]]\n"
      "word = \"green tea\"\ntext = \"g\"\n[[dictionary.entry]]\nword = \"milk\"\ntext = \"m\"\n");
  const test::ToolRun run = test::RunBindInProcess(
      {dir.File("book.toml"), "-o", dir.File("book"), "--reader", dir.File("reader"), "--werror"});
  ASSERT_EQ(run.code, 0) << run.err;
  const bind::BoundBook book = bind::ReadBoundBook(dir.File("book"));
  const std::vector<std::string>& lines = book.chapters[0].lines;
  // 410 characters of words, then the marked sentence: filled to six full
  // lines, the empty line and the next paragraph.
  ASSERT_EQ(lines.size(), 8u);
  for (size_t i = 0; i + 3 < lines.size(); ++i) EXPECT_GE(lines[i].size(), 72u) << lines[i];
  for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "Next.");

  test::ChapterFixture f;
  f.SetLines(lines);
  PagerState state;
  state.topLine = 1;
  state.wordCount = 0;
  std::string shown;
  for (int line = 1; line <= static_cast<int>(lines.size()); ++line) {
    DrawLine(f.p.tk, f.p.chapter, line, state);
    shown += f.Row(line) + "\n";
  }
  EXPECT_NE(shown.find("word1 word2 word3"), std::string::npos) << shown;
  for (const std::string& w : words) EXPECT_NE(shown.find(w + " "), std::string::npos) << w << "\n" << shown;
  EXPECT_NE(shown.find(" green tea  and a highlight to end."), std::string::npos) << shown;
  ASSERT_EQ(state.wordCount, 1);
  EXPECT_EQ(state.pageWords[1], "green tea");
  EXPECT_EQ(book.chapters[1].lines, std::vector<std::string>{"|milk|"});

  // extract writes the filled lines and a manifest without fill, which binds
  // to the same file.
  const test::ToolRun extract = test::RunBindInProcess({"extract", dir.File("book"), "-d", dir.File("out")});
  ASSERT_EQ(extract.code, 0) << extract.err;
  EXPECT_EQ(extract.err, "");
  EXPECT_EQ(test::ReadFileText(dir.File("out/book.toml")).find("\nfill ="), std::string::npos);
  EXPECT_EQ(test::ReadFileText(dir.File("out/chapters/01.txt")).substr(0, 12), lines[0].substr(0, 12));
}

}  // namespace
}  // namespace quire
