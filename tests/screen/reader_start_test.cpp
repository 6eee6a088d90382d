// Whole runs of the reader on a headless terminal: what the first argument
// opens, when the opening and closing commands run, the one-chapter book,
// the memory check, failed reads ending through the exit report, and the
// books the format leaves undefined (no chapters, more than the reader's
// capacities).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/reader_main.h"
#include "screen/toolkit.h"
#include "system/console_font.h"
#include "support/counting_console.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"

namespace quire {
namespace {

using test::CountingConsole;
using test::RecordingTerminal;

const char kMenuKeys[] = "to scroll.  Enter to Choose.  Esc to Quit.";

class ReaderStartTest : public ::testing::Test {
 protected:
  test::InScratchDir dir;
  RecordingTerminal term;
  std::unique_ptr<Program> p = std::make_unique<Program>();

  test::WrittenBook Write(const test::TestBook& book, const std::string& name = "reader") {
    return test::WriteTestBook(dir.File(name), book);
  }
  int Run(const test::WrittenBook& w, std::vector<std::string> args = {}) {
    return RunReader(*p, term, std::move(args), w.path, w.bookStart);
  }
  std::string Marks() const { return test::ReadFileText(dir.File("marks")); }
  std::string Status() const { return RecordingTerminal::RowText(term.frames.back(), 25); }
};

test::TestBook CommandBook() {
  test::TestBook book = test::BookOfChapters({"Alpha", "Beta", "Gamma"});
  book.header.OpeningCommand = "echo opening >> marks";
  book.header.ClosingCommand = "echo closing >> marks";
  return book;
}

TEST_F(ReaderStartTest, FirstArgumentDecidesWhatOpens) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    bool opening;  // the opening command runs
    int direct;    // the chapter opened at once, 0 for the menu
  };
  const std::vector<Case> cases = {
      {"no argument", {}, true, 0},
      {"an empty argument counts as none", {""}, true, 0},
      {"chapter 2", {"2"}, false, 2},
      {"$2 in hexadecimal", {"$2"}, false, 2},
      {"leading blanks", {"  3"}, false, 3},
      {"further arguments are ignored", {"3", "1"}, false, 3},
      {"0", {"0"}, false, 0},
      {"above the chapter count", {"99"}, false, 0},
      {"negative", {"-1"}, false, 0},
      {"not a number", {"x"}, false, 0},
      {"beyond 32 bits", {"4294967298"}, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::InScratchDir here;
    RecordingTerminal t;
    Program fresh;
    const test::WrittenBook w = test::WriteTestBook(here.File("reader"), CommandBook());
    t.Code(key::kEsc);  // leaves the menu, or the chapter opened at once
    EXPECT_EQ(RunReader(fresh, t, c.args, w.path, w.bookStart), 0);
    EXPECT_EQ(t.pending(), 0u);
    EXPECT_TRUE(t.shutDown());
    EXPECT_EQ(test::ReadFileText(here.File("marks")),
              std::string(c.opening ? "opening\n" : "") + "closing\n");
    const bool menuShown = t.FrameWith(kMenuKeys) != nullptr;
    EXPECT_EQ(menuShown, c.direct == 0);
    if (c.direct == 0) {
      EXPECT_NE(t.FrameWith("The Test Book"), nullptr);
      EXPECT_NE(t.FrameWith("  Alpha"), nullptr);
      EXPECT_EQ(t.FrameWith("Top="), nullptr);
    } else {
      ASSERT_FALSE(t.frames.empty());
      EXPECT_EQ(RecordingTerminal::RowText(t.frames.front(), 1).rfind(
                    "Chapter " + std::to_string(c.direct) + " line 1", 0),
                0u);
      EXPECT_EQ(t.FrameWith("The Test Book"), nullptr);
    }
  }
}

TEST_F(ReaderStartTest, OneChapterBookHasNoMenuAndItsStatusColoursForHelp) {
  test::TestBook book = test::BookOfChapters({"Only"});
  book.chapters[0].record.StatusFg = 4;
  book.chapters[0].record.StatusBg = 3;
  const test::WrittenBook w = Write(book);
  term.Code(key::kF1);
  term.Key('x');  // closes the help window
  term.Code(key::kEsc);
  EXPECT_EQ(Run(w, {"2"}), 0);  // the argument plays no part
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_EQ(term.FrameWith(kMenuKeys), nullptr);
  EXPECT_EQ(RecordingTerminal::RowText(term.frames.front(), 1).rfind("Chapter 1 line 1", 0), 0u);
  const Screen* help = term.FrameWith("Quit              -   Q");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->at(17, 7).ch, 201);
  EXPECT_EQ(help->at(17, 7).attr, MakeAttribute(4, 3));
  EXPECT_FALSE(std::filesystem::exists(dir.File("marks")));
}

TEST_F(ReaderStartTest, OneChapterBookIsReadBeforeItsFontIsLoaded) {
  struct Case {
    const char* name;
    std::optional<int32_t> textOffset;  // in place of the true one
    const char* shown;                  // a frame shows it
    int exitCode;
    int fontsLoaded;
  };
  const std::vector<Case> cases = {
      {"a sound book: its chapter, in its font", std::nullopt, "Chapter 1 line 1", 0, 1},
      // The seek to the text fails before the font is read.
      {"a text before the start of the file", -1, "Abnormal exit: - Error: 156 - Disk seek error", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::InScratchDir here;
    RecordingTerminal t;
    Program fresh;
    int loads = 0;
    fresh.font.console = std::make_unique<CountingConsole>(true, loads);
    test::TestBook book = test::BookOfChapters({"Only"});
    book.font.assign(4096, 0x5a);
    book.chapters[0].textOffsetOverride = c.textOffset;
    const test::WrittenBook w = test::WriteTestBook(here.File("reader"), book);
    t.Code(key::kEsc);
    EXPECT_EQ(RunReader(fresh, t, {}, w.path, w.bookStart), c.exitCode);
    EXPECT_NE(t.FrameWith(c.shown), nullptr);
    EXPECT_EQ(loads, c.fontsLoaded);
  }
}

// The smallest arena, to 16 bytes, that a book of one chapter with a font
// opened in when its text was unpacked after the font was loaded (the
// book's blocks, the reading positions, the record, the packed text, the
// font and the lines at once). Opened before the font, it needs no more.
constexpr size_t kOneChapterArena = 119872;

TEST_F(ReaderStartTest, OneChapterBookWithAFontFitsItsArena) {
  p = std::make_unique<Program>(kOneChapterArena);
  int loads = 0;
  p->font.console = std::make_unique<CountingConsole>(true, loads);
  test::TestBook book = test::BookOfChapters({"Only"});
  book.font.assign(4096, 0x5a);
  const test::WrittenBook w = Write(book);
  term.Code(key::kEsc);
  EXPECT_EQ(Run(w), 0);
  EXPECT_EQ(RecordingTerminal::RowText(term.frames.front(), 1).rfind("Chapter 1 line 1", 0), 0u);
  EXPECT_EQ(loads, 1);
}

TEST_F(ReaderStartTest, TooLittleMemoryStopsBeforeAnythingIsOpened) {
  // 62,984 bytes, 62,992 once rounded to the arena's alignment.
  p = std::make_unique<Program>(kMinimumFreeMemory - 16);
  const test::WrittenBook w = Write(CommandBook());
  term.Key('x');
  EXPECT_EQ(Run(w), 0);
  EXPECT_EQ(term.pending(), 0u);
  const Screen* bar = term.FrameWith("Insufficient Memory to Execute");
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(RecordingTerminal::RowText(*bar, 19).find("Insufficient Memory to Execute"), 25u);
  EXPECT_FALSE(p->book.headerBlock);  // the book file is open (the self-check read it), the book unread
  EXPECT_FALSE(p->positions.table);
  EXPECT_TRUE(Marks().empty());  // not even the opening command
  EXPECT_TRUE(p->tk.screen.cursor.visible);
}

TEST_F(ReaderStartTest, EnoughMemoryPassesTheCheck) {
  p = std::make_unique<Program>(200 * 1024);
  const test::WrittenBook w = Write(CommandBook());
  term.Code(key::kEsc);
  EXPECT_EQ(Run(w), 0);
  EXPECT_NE(term.FrameWith(kMenuKeys), nullptr);
}

TEST_F(ReaderStartTest, FailedReadsEndThroughTheExitReport) {
  struct Case {
    const char* name;
    size_t bmkBytes;             // a reading-position file of this size, 0 for none
    uint8_t chapterCount;        // the count stored, 0 for the true one
  };
  const std::vector<Case> cases = {
      {"a reading-position file of 10 bytes", 10, 0},
      // The table would run past the end of the file.
      {"a chapter table cut short", 0, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::InScratchDir here;
    RecordingTerminal t;
    Program fresh;
    test::TestBook book = CommandBook();
    if (c.chapterCount > 0) book.chapterCountOverride = c.chapterCount;
    const test::WrittenBook w = test::WriteTestBook(here.File("reader"), book);
    if (c.bmkBytes > 0) {
      std::ofstream(here.File("reader.BMK"), std::ios::binary) << std::string(c.bmkBytes, '\1');
    }
    t.Key('x');
    EXPECT_EQ(RunReader(fresh, t, {}, w.path, w.bookStart), 1);
    EXPECT_EQ(t.pending(), 0u);
    const Screen* bar = t.FrameWith("Abnormal exit: - Error: 100 - Disk read error (end of file?)");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->at(1, 18).ch, 201);
    EXPECT_TRUE(t.shutDown());
    // Nothing of the book ran: no opening command, no menu.
    EXPECT_TRUE(test::ReadFileText(here.File("marks")).empty());
    EXPECT_EQ(t.FrameWith(kMenuKeys), nullptr);
  }
}

TEST_F(ReaderStartTest, ReadingPositionsComeFromTheCurrentDirectory) {
  // Chapter 1 was left at line 5 by a reader in the book's own directory.
  std::filesystem::create_directory(dir.File("books"));
  test::TestBook book = test::BookOfChapters({"Alpha", "Beta"});
  const test::WrittenBook w = test::WriteTestBook(dir.File("books/reader.exe"), book);
  const std::string table = std::string("\5\0", 2) + std::string(498, '\0');
  std::ofstream(dir.File("books/reader.BMK"), std::ios::binary) << table;

  term.Code(key::kEsc);
  EXPECT_EQ(Run(w, {"1"}), 0);
  EXPECT_EQ(term.FrameWith("Resume (y/n)"), nullptr);

  // The same file in the current directory is read and asked about.
  std::ofstream(dir.File("reader.BMK"), std::ios::binary) << table;
  RecordingTerminal again;
  Program second;
  again.Key('y');
  again.Code(key::kEsc);
  EXPECT_EQ(RunReader(second, again, {"1"}, w.path, w.bookStart), 0);
  EXPECT_NE(again.FrameWith("You have already started this Chapter. Resume (y/n) ?"), nullptr);
  EXPECT_EQ(RecordingTerminal::RowText(again.frames.back(), 1).rfind("Chapter 1 line 5", 0), 0u);
}

TEST_F(ReaderStartTest, BookWithoutChaptersSaysSoAndEnds) {
  test::TestBook book = test::BookOfChapters({"Ignored"});
  book.chapterCountOverride = 0;
  const test::WrittenBook w = Write(book);
  term.Key('x');
  EXPECT_EQ(Run(w), 0);
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_NE(term.FrameWith("This book has no chapters."), nullptr);
  EXPECT_EQ(term.FrameWith(kMenuKeys), nullptr);
  EXPECT_EQ(term.FrameWith("Top="), nullptr);
  EXPECT_FALSE(p->book.file.IsOpen());
  EXPECT_FALSE(p->positions.table);
}

TEST_F(ReaderStartTest, BooksBeyondTheCapacitiesAreCutAtTheLimits) {
  // 255 chapters: the menu offers the 250 the table holds.
  {
    std::vector<std::string> titles;
    for (int i = 1; i <= 255; ++i) titles.push_back("Chapter " + std::to_string(i));
    const test::WrittenBook w = Write(test::BookOfChapters(titles, 1), "many");
    term.Code(key::kEnd);
    term.Code(key::kEsc);
    EXPECT_EQ(Run(w), 0);
    EXPECT_NE(RecordingTerminal::RowText(term.frames.back(), 18).find("\x10  Chapter 250"),
              std::string::npos);
  }
  // A packed text above 50,000 bytes is read to 50,000: 500 bytes a line
  // here, so 100 whole lines of the 120 stored.
  {
    test::InScratchDir here;
    RecordingTerminal t;
    Program fresh;
    test::TestBook book = test::BookOfChapters({"Long", "Short"});
    book.chapters[0].lines.assign(120, std::string(999, 'e'));
    const test::WrittenBook w = test::WriteTestBook(here.File("reader"), book);
    t.Code(key::kEsc);
    EXPECT_EQ(RunReader(fresh, t, {"1"}, w.path, w.bookStart), 0);
    EXPECT_EQ(RecordingTerminal::RowText(t.frames.back(), 25).substr(6, 5), "1/100");
  }
  // More than 790 lines: the first 790 are kept.
  {
    test::InScratchDir here;
    RecordingTerminal t;
    Program fresh;
    test::TestBook book = test::BookOfChapters({"Long", "Short"});
    book.chapters[0].lines = test::NumberedLines(800);
    const test::WrittenBook w = test::WriteTestBook(here.File("reader"), book);
    t.Code(key::kEnd);
    t.Code(key::kEsc);
    EXPECT_EQ(RunReader(fresh, t, {"1"}, w.path, w.bookStart), 0);
    const Screen& last = t.frames.back();
    EXPECT_EQ(RecordingTerminal::RowText(last, 25).substr(6, 7), "767/790");
    EXPECT_EQ(RecordingTerminal::RowText(last, 24).rfind("Line 790 ", 0), 0u);
  }
}

TEST(ReadingPositionFileName, NameOfTheProgramFileThenBmk) {
  EXPECT_EQ(ReadingPositionFileName("C:\\BOOKS\\READER.EXE"), "READER.BMK");
  EXPECT_EQ(ReadingPositionFileName("/home/user/handbook"), "handbook.BMK");
  EXPECT_EQ(ReadingPositionFileName("/books/guide.v2.bin"), "guide.BMK");
  EXPECT_EQ(ReadingPositionFileName("/books/averyverylongname"), "averyverylongname.BMK");
  EXPECT_EQ(ReadingPositionFileName("/books/teabook-2024"), "teabook-2024.BMK");
  EXPECT_EQ(ReadingPositionFileName("/books/teabook-2025.exe"), "teabook-2025.BMK");
  EXPECT_EQ(ReadingPositionFileName("/books/eightchr.exe"), "eightchr.BMK");
  // Whole up to the longest file name, 255 characters with ".BMK"; cut past it.
  EXPECT_EQ(ReadingPositionFileName("/books/" + std::string(251, 'n')), std::string(251, 'n') + ".BMK");
  EXPECT_EQ(ReadingPositionFileName("/books/" + std::string(300, 'n') + ".exe"), std::string(251, 'n') + ".BMK");
}

}  // namespace
}  // namespace quire
