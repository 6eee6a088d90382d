// The entry's reading of its command line: a bound book passes it whole to
// the reader; the unbound reader takes a book file first, or prints its usage
// or version, or refuses a file without a book.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/launch.h"
#include "app/program.h"
#include "app/reader_main.h"
#include "app/stamp.h"
#include "platform/io_error.h"
#include "platform/toolkit.h"
#include "support/recording_terminal.h"
#include "support/test_book.h"

namespace quire {
namespace {

using Action = Launch::Action;

struct LaunchCase {
  const char* name;
  int64_t boundOffset;
  std::vector<std::string> args;
  std::optional<int64_t> found;  // what the book file holds
  bool unreadable;               // the book file cannot be read
  Action action;
  int exitCode;
  int64_t bookStart;
  std::vector<std::string> readerArgs;
  std::string textHas;
};

TEST(PlanLaunch, BoundAndUnboundCommandLines) {
  const std::vector<LaunchCase> cases = {
      {"bound: the whole line is the reader's", 5000, {"-h", "x"}, {}, false, Action::Read, 0,
       5000, {"-h", "x"}, ""},
      {"bound --help names the book's own file", 5000, {"--help"}, {}, false, Action::Usage, 0, 0, {},
       "Usage: reader [CHAPTER]"},
      {"bound --version", 5000, {"--version", "2"}, {}, false, Action::Version, 0, 0, {},
       std::string("quire ") + QUIRE_VERSION},
      {"unbound -h", 0, {"-h"}, {}, false, Action::Usage, 0, 0, {}, "Usage: quire BOOKFILE"},
      {"bound without arguments", 5000, {}, {}, false, Action::Read, 0, 5000, {}, ""},
      {"unbound without arguments", 0, {}, {}, false, Action::Usage, 2, 0, {}, "Usage: quire BOOKFILE"},
      {"unbound --help", 0, {"--help"}, {}, false, Action::Usage, 0, 0, {}, "Usage: quire BOOKFILE"},
      {"unbound --version", 0, {"--version"}, {}, false, Action::Version, 0, 0, {},
       std::string("quire ") + QUIRE_VERSION},
      {"unbound with a book and a chapter", 0, {"book", "3"}, 1234, false, Action::Read, 0, 1234, {"3"},
       ""},
      {"unbound with a book only", 0, {"book"}, 77, false, Action::Read, 0, 77, {}, ""},
      {"a file without a book", 0, {"book"}, std::nullopt, false, Action::Refuse, 2, 0, {},
       "book holds no Quire book"},
      {"a file whose stamp says no book", 0, {"book"}, 0, false, Action::Refuse, 2, 0, {},
       "holds no Quire book"},
      {"a file that cannot be read", 0, {"book"}, {}, true, Action::Refuse, 2, 0, {},
       "cannot read book"},
  };
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string asked;
    const BookStartFinder finder = [&](const std::string& path) -> std::optional<int64_t> {
      asked = path;
      if (c.unreadable) throw IoError(2, "open " + path + ": No such file or directory");
      return c.found;
    };
    const Launch launch = PlanLaunch(c.args, c.boundOffset, "/opt/reader", finder);
    EXPECT_EQ(launch.action, c.action);
    EXPECT_EQ(launch.exitCode, c.exitCode);
    EXPECT_NE(launch.text.find(c.textHas), std::string::npos) << launch.text;
    if (c.action == Action::Read) {
      EXPECT_EQ(launch.bookStart, c.bookStart);
      EXPECT_EQ(launch.readerArgs, c.readerArgs);
      if (c.boundOffset != 0) {
        EXPECT_EQ(launch.programPath, "/opt/reader");
        EXPECT_TRUE(asked.empty());
      } else {
        // The book file stands for the program's own file, by its full path.
        const std::string expected = (std::filesystem::current_path() / "book").string();
        EXPECT_EQ(launch.programPath, expected);
        EXPECT_EQ(asked, expected);
      }
    }
  }
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// The unbound reader with the real stamp search: a DOS program with a book
// appended is read from the end of its load image, which then stands for the
// program's own file (self-check, reading positions, book reads).
TEST(UnboundReader, ReadsTheBookOfAnotherFile) {
  test::TempDir dir;
  test::TestBook book = test::BookOfChapters({"One", "Two"});
  book.mzHeader = true;
  book.programSize = 1500;
  book.chapters[1].record.PositionsEnabled = 1;
  const test::WrittenBook w = test::WriteTestBook(dir.File("VIEWER.EXE"), book);

  const Launch launch = PlanLaunch({"VIEWER.EXE", "2"}, 0, "/usr/bin/quire", FindBookStart);
  ASSERT_EQ(launch.action, Launch::Action::Read);
  EXPECT_EQ(launch.bookStart, 1500);
  EXPECT_EQ(launch.programPath, w.path);

  test::RecordingTerminal term;
  Program p;
  term.Code(key::kEsc);
  EXPECT_EQ(RunReader(p, term, launch.readerArgs, launch.programPath, launch.bookStart), 0);
  EXPECT_EQ(test::RecordingTerminal::RowText(term.frames.front(), 1).rfind("Chapter 2 line 1", 0), 0u);
  // The reading positions are named after the book file.
  EXPECT_EQ(test::FileText(dir.File("VIEWER.BMK")).size(), 500u);
}

TEST(UnboundReader, RefusesFilesWithoutABook) {
  test::TempDir dir;
  std::ofstream(dir.File("notes.txt")) << std::string(2000, 'n');
  struct Case {
    std::string file;
    std::string textHas;
  };
  for (const Case& c : std::vector<Case>{{"notes.txt", "notes.txt holds no Quire book"},
                                         {"missing.bin", "cannot read missing.bin"}}) {
    const Launch launch = PlanLaunch({c.file}, 0, "/usr/bin/quire", FindBookStart);
    EXPECT_EQ(launch.action, Launch::Action::Refuse);
    EXPECT_EQ(launch.exitCode, 2);
    EXPECT_NE(launch.text.find(c.textHas), std::string::npos) << launch.text;
  }
}

}  // namespace
}  // namespace quire
