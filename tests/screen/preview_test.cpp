// quire-bind preview draws a chapter as the reader does: each line's cells
// against the reader's own line drawing on the toolkit's screen, and the
// preview command on a manifest and on the book bound from it.
#include "tools/bind/preview.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "screen/toolkit.h"
#include "support/bind_runs.h"
#include "support/chapter_fixture.h"
#include "support/scratch_dir.h"
#include "tools/bind/bind_tool.h"
#include "viewer/draw_line.h"
#include "viewer/pager_state.h"

namespace quire {
namespace {

using test::ChapterFixture;

TEST(Preview, DrawsEachLineAsTheReaderDoes) {
  // The cases mix paired and unpaired back-quotes and bars, doubled back-quotes, a 30-character
  // run between bars and a leading tilde. The last line is 81 characters, one more than the 80
  // columns compared.
  const std::vector<std::string> lines = {
      "plain",
      "a `bold` word and `the rest",
      "see|green tea|now",
      "two ``quotes`` |before| the word",
      "|" + std::string(30, 'b') + "| not a word",
      "one |bar only",
      "~literal a b",
      "~x",
      std::string(81, 'x'),
  };
  ChapterFixture f;
  f.SetLines(lines);
  // None of the lines contains a dot, so a dot still on the screen after drawing marks a column
  // the reader left unwritten.
  FillArea(f.p.tk, 1, 1, 80, 24, 0, 7, '.');
  PagerState state;
  // With the top line at 1, chapter line n falls on screen row n, so lines[i] is checked on row i
  // + 1.
  state.topLine = 1;
  state.wordCount = 0;
  ChapterRecord colours;
  colours.TextFg = ChapterFixture::kTextFg;
  colours.TextBg = ChapterFixture::kTextBg;
  colours.HighlightFg = ChapterFixture::kHighlightFg;
  colours.HyperFg = ChapterFixture::kHyperFg;
  colours.HyperBg = ChapterFixture::kHyperBg;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i) + 1;
    DrawLine(f.p.tk, f.p.chapter, row, state);
    const bind::PreviewRow cells = bind::DrawPreviewLine(lines[i], colours);
    // Fatal on purpose: the loop below indexes up to cells[79].
    ASSERT_EQ(cells.size(), 80u);
    const std::string screen = f.Row(row);
    for (int column = 1; column <= 80; ++column) {
      const bind::PreviewCell& cell = cells[static_cast<size_t>(column) - 1];
      const uint8_t attr = f.Attr(column, row);
      // An unwritten cell is checked only for the surviving dot. A blank that was written is a
      // different case and must match in byte and colours.
      if (!cell.written) {
        EXPECT_EQ(screen[static_cast<size_t>(column) - 1], '.') << lines[i] << " column " << column;
        continue;
      }
      EXPECT_EQ(static_cast<uint8_t>(screen[static_cast<size_t>(column) - 1]), cell.byte)
          << lines[i] << " column " << column;
      // The attribute packs the background above the low four bits: foreground 7 on background 1
      // gives 1 * 16 + 7 = 23.
      EXPECT_EQ(int{attr}, cell.bg * 16 + cell.fg) << lines[i] << " column " << column;
    }
  }
}

TEST(Preview, TheCommandShowsAChapterOfAManifestOrABoundBook) {
  test::ScratchDir dir;
  test::WriteFileBytes(dir.File("reader"), test::FakeReader(2000, 10));
  // The doubled backslashes leave \n escapes for TOML to decode, so chapter B has three lines.
  test::WriteFileText(
      dir.File("book.toml"),
      "[[chapter]]\ntitle = \"A\"\ntext = \"first\"\n[[chapter]]\ntitle = \"B\"\n"
      "text = \"a `bold`\\nsee|tea|now\\n~lit a\"\n[[chapter]]\ntitle = \"C\"\ntext = \"#!ls -l\"\n"
      "[dictionary]\n[[dictionary.entry]]\nword = \"tea\"\ntext = \"t\"\n");
  // The bound book must exist before the loop, which expects the same answers from it as from the
  // manifest.
  ASSERT_EQ(
      test::RunBindInProcess({dir.File("book.toml"), "-o", dir.File("book"), "--reader", dir.File("reader")})
          .code,
      0);
  for (const std::string& book : {dir.File("book.toml"), dir.File("book")}) {
    test::ToolRun run = test::RunBindInProcess({"preview", book, "2"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "a bold\nsee tea now\nlit  a\n") << book;
    // Without a chapter number the preview shows chapter 1.
    run = test::RunBindInProcess({"preview", book});
    EXPECT_EQ(run.out, "first\n");
    run = test::RunBindInProcess({"preview", book, "3"});
    EXPECT_EQ(run.out, "chapter 3 is a command chapter: choosing it runs 'ls -l'\n");
    run = test::RunBindInProcess({"preview", book, "4"});
    EXPECT_EQ(run.code, 1);
    const std::string refusal = book + ": error: has no chapter 4: its chapters are 1 to 3\n";
    // Only the end of the error text is compared. Taking the smaller size keeps the subtraction
    // from wrapping when the text is shorter than the refusal.
    EXPECT_EQ(run.err.substr(run.err.size() - std::min(run.err.size(), refusal.size())), refusal);
  }
  // On a terminal, in the chapter's colours: light grey on blue, the
  // highlight yellow, the word white on cyan; the two columns the
  // back-quotes leave unwritten are not drawn.
  const char* argv[] = {"quire-bind", "preview", nullptr, "2"};
  // A named string keeps the pointer stored in argv valid during the call.
  const std::string manifest = dir.File("book.toml");
  argv[2] = manifest.c_str();
  std::ostringstream out, err;
  ASSERT_EQ(bind::RunBindTool(4, argv, out, err, {true, false}), 0) << err.str();
  // The first row has 2 + 4 + 72 = 78 characters: 80 columns less the two unwritten ones.
  EXPECT_EQ(out.str().substr(0, out.str().find('\n')),
            "\x1B[37;44ma \x1B[93;44mbold\x1B[37;44m" + std::string(72, ' ') + "\x1B[0m");
  // The bars become blanks that carry the word's colours, so the colour changes fall outside them.
  EXPECT_NE(out.str().find("see\x1B[97;46m tea \x1B[37;44mnow"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace quire
