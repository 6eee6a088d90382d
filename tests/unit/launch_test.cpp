// The entry's reading of its command line: a bound book passes it whole to
// the reader; the unbound reader takes a book file first, or prints its usage
// or version, or refuses a file without a book.
#include "app/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/reader_main.h"
#include "app/stamp.h"
#include "screen/toolkit.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/io_error.h"
#include "system/io_error.h"
#include "system/os_file.h"
#include "system/quoted_name.h"

namespace quire {
namespace {

using Action = Launch::Action;

// The running program's file as OpenProgramFile gives it: opened when it is
// there, exact as through /proc/self/exe unless said otherwise.
ProgramFile Self(const std::string& path, bool exact = true) {
  ProgramFile self;
  self.path = path;
  self.exact = exact;
  try {
    self.file.Open(path, OsFile::Mode::Read);
  } catch (const IoError&) {
    self.file = OsFile();
  }
  return self;
}

const BookStartFinder kFindBookStart = [](OsFile& file) { return FindBookStart(file); };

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
      {"bound: the whole line is the reader's",
       5000,
       {"-1", "x"},
       {},
       false,
       Action::Read,
       0,
       5000,
       {"-1", "x"},
       ""},
      {"bound: 0 and words are the reader's too",
       5000,
       {"0", "abc"},
       {},
       false,
       Action::Read,
       0,
       5000,
       {"0", "abc"},
       ""},
      {"bound -h is --help",
       5000,
       {"-h", "x"},
       {},
       false,
       Action::Usage,
       0,
       0,
       {},
       "Usage: reader [CHAPTER]"},
      {"bound: an unknown long option",
       5000,
       {"--bogus"},
       {},
       false,
       Action::Refuse,
       2,
       0,
       {},
       "reader: unknown option '--bogus'\nUsage: reader [CHAPTER]"},
      {"bound: an unknown letter option after a chapter",
       5000,
       {"2", "-x"},
       {},
       false,
       Action::Refuse,
       2,
       0,
       {},
       "reader: unknown option '-x'"},
      {"unbound: an unknown option first",
       0,
       {"--bogus"},
       {},
       false,
       Action::Refuse,
       2,
       0,
       {},
       "quire: unknown option '--bogus'\nUsage: quire BOOKFILE"},
      {"unbound: an unknown option after the book",
       0,
       {"book", "-q"},
       77,
       false,
       Action::Refuse,
       2,
       0,
       {},
       "quire: unknown option '-q'"},
      {"unbound: a negative chapter is the reader's",
       0,
       {"book", "-1"},
       77,
       false,
       Action::Read,
       0,
       77,
       {"-1"},
       ""},
      {"unbound: a book file named like a number", 0, {"-1"}, 77, false, Action::Read, 0, 77, {}, ""},
      {"bound --help names the book's own file",
       5000,
       {"--help"},
       {},
       false,
       Action::Usage,
       0,
       0,
       {},
       "Usage: reader [CHAPTER]"},
      {"bound --version",
       5000,
       {"--version", "2"},
       {},
       false,
       Action::Version,
       0,
       0,
       {},
       std::string("quire ") + QUIRE_VERSION},
      {"unbound -h", 0, {"-h"}, {}, false, Action::Usage, 0, 0, {}, "Usage: quire BOOKFILE"},
      {"bound without arguments", 5000, {}, {}, false, Action::Read, 0, 5000, {}, ""},
      {"unbound without arguments", 0, {}, {}, false, Action::Usage, 2, 0, {}, "Usage: quire BOOKFILE"},
      {"unbound --help", 0, {"--help"}, {}, false, Action::Usage, 0, 0, {}, "Usage: quire BOOKFILE"},
      {"unbound --version",
       0,
       {"--version"},
       {},
       false,
       Action::Version,
       0,
       0,
       {},
       std::string("quire ") + QUIRE_VERSION},
      {"unbound with a book and a chapter", 0, {"book", "3"}, 1234, false, Action::Read, 0, 1234, {"3"}, ""},
      {"unbound with a book only", 0, {"book"}, 77, false, Action::Read, 0, 77, {}, ""},
      {"a file without a book",
       0,
       {"book"},
       std::nullopt,
       false,
       Action::Refuse,
       2,
       0,
       {},
       "'book' holds no Quire book"},
      {"a file whose stamp says no book",
       0,
       {"book"},
       0,
       false,
       Action::Refuse,
       2,
       0,
       {},
       "holds no Quire book"},
      {"a file that cannot be read", 0, {"book"}, {}, true, Action::Refuse, 2, 0, {}, "cannot read 'book'"},
  };
  test::InScratchDir dir;
  std::ofstream(dir.File("reader")) << "x";
  std::ofstream(dir.File("book")) << "x";
  std::ofstream(dir.File("-1")) << "x";
  for (const LaunchCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string asked;
    const BookStartFinder finder = [&](OsFile& file) -> std::optional<int64_t> {
      asked = file.path();
      if (c.unreadable) throw IoError(5, "read " + file.path() + ": Input/output error");
      return c.found;
    };
    const Launch launch = PlanLaunch(c.args, c.boundOffset, Self(dir.File("reader")), finder);
    EXPECT_EQ(launch.action, c.action);
    EXPECT_EQ(launch.exitCode, c.exitCode);
    EXPECT_NE(launch.text.find(c.textHas), std::string::npos) << launch.text;
    if (c.action == Action::Read) {
      EXPECT_EQ(launch.bookStart, c.bookStart);
      EXPECT_EQ(launch.readerArgs, c.readerArgs);
      if (c.boundOffset != 0) {
        EXPECT_EQ(launch.programPath, dir.File("reader"));
        EXPECT_TRUE(asked.empty());
      } else {
        // The book file stands for the program's own file, by its full path.
        const std::string expected = (std::filesystem::current_path() / c.args[0]).string();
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
  test::InScratchDir dir;
  test::TestBook book = test::BookOfChapters({"One", "Two"});
  book.mzHeader = true;
  book.programSize = 1500;
  book.chapters[1].record.PositionsEnabled = 1;
  const test::WrittenBook w = test::WriteTestBook(dir.File("VIEWER.EXE"), book);

  const Launch launch = PlanLaunch({"VIEWER.EXE", "2"}, 0, Self("/usr/bin/quire"), kFindBookStart);
  ASSERT_EQ(launch.action, Launch::Action::Read);
  EXPECT_EQ(launch.bookStart, 1500);
  EXPECT_EQ(launch.programPath, w.path);

  test::RecordingTerminal term;
  Program p;
  term.Code(key::kEsc);
  EXPECT_EQ(RunReader(p, term, launch.readerArgs, launch.programPath, launch.bookStart), 0);
  EXPECT_EQ(test::RecordingTerminal::RowText(term.frames.front(), 1).rfind("Chapter 2 line 1", 0), 0u);
  // The reading positions are named after the book file.
  EXPECT_EQ(test::ReadFileText(dir.File("VIEWER.BMK")).size(), 500u);
}

TEST(UnboundReader, RefusesFilesWithoutABook) {
  test::InScratchDir dir;
  std::ofstream(dir.File("notes.txt")) << std::string(2000, 'n');
  struct Case {
    std::string file;
    std::string textHas;
  };
  for (const Case& c : std::vector<Case>{{"notes.txt", "'notes.txt' holds no Quire book"},
                                         {"missing.bin", "cannot read 'missing.bin'"}}) {
    const Launch launch = PlanLaunch({c.file}, 0, Self("/usr/bin/quire"), kFindBookStart);
    EXPECT_EQ(launch.action, Launch::Action::Refuse);
    EXPECT_EQ(launch.exitCode, 2);
    EXPECT_NE(launch.text.find(c.textHas), std::string::npos) << launch.text;
  }
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// The commands of a book the unbound reader reads from another file wait for
// consent unless it was given in advance, by the option (before the book
// file or after it, never taken for the file or a chapter) or the setting.
// A bound book, and the reader reading its own file, never ask.
TEST(PlanLaunch, ABookFromAnotherFileAsksBeforeItsCommands) {
  test::InScratchDir dir;
  std::ofstream(dir.File("book")) << "x";
  std::ofstream(dir.File("reader")) << "x";
  struct Case {
    const char* name;
    int64_t boundOffset;
    std::vector<std::string> args;
    bool setting;
    bool asks;
    std::vector<std::string> readerArgs;
  };
  const std::vector<Case> cases = {
      {"another file", 0, {"book", "2"}, false, true, {"2"}},
      {"the option first", 0, {"--run-commands", "book", "2"}, false, false, {"2"}},
      {"the option after the file", 0, {"book", "--run-commands"}, false, false, {}},
      {"the option after the chapter", 0, {"book", "2", "--run-commands"}, false, false, {"2"}},
      {"the setting", 0, {"book"}, true, false, {}},
      {"the reader's own file", 0, {"reader"}, false, false, {}},
      {"a bound book", 900, {"--run-commands"}, false, false, {"--run-commands"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BookStartFinder finder = [](OsFile&) { return std::optional<int64_t>(10); };
    const Launch launch = PlanLaunch(c.args, c.boundOffset, Self(dir.File("reader")), finder, c.setting);
    ASSERT_EQ(launch.action, Launch::Action::Read);
    EXPECT_EQ(launch.askBeforeCommands, c.asks);
    EXPECT_EQ(launch.readerArgs, c.readerArgs);
  }
  const Launch onlyOption = PlanLaunch({"--run-commands"}, 0, Self(dir.File("reader")), kFindBookStart);
  EXPECT_EQ(onlyOption.action, Launch::Action::Usage);
  EXPECT_EQ(onlyOption.exitCode, 2);
}

// A device or a FIFO given as the book file is refused at once, as a file
// without a book: never read for ever, never waited on.
TEST(UnboundReader, RefusesDevicesAndFifosAtOnce) {
  test::InScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  for (const std::string& file : {std::string("/dev/zero"), dir.File("fifo"), dir.path()}) {
    SCOPED_TRACE(file);
    const Launch launch = PlanLaunch({file}, 0, Self("/usr/bin/quire"), kFindBookStart);
    EXPECT_EQ(launch.action, Launch::Action::Refuse);
    EXPECT_EQ(launch.exitCode, 2);
    EXPECT_NE(launch.text.find(QuotedName(file) + " holds no Quire book"), std::string::npos) << launch.text;
  }
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// Points the link `name` at `target` at once (a new link renamed over it), as
// a co-user's program would between two steps of the reader.
void FlipLink(const std::string& target, const std::string& name) {
  const std::string fresh = name + ".new";
  std::filesystem::remove(fresh);
  std::filesystem::create_symlink(target, fresh);
  std::filesystem::rename(fresh, name);
}

// The book given by a co-user's link that points at the reader's own file
// only while the reader decides whether to ask, and at a hostile book while
// it reads: what the reader reads is what it decided on, so the hostile book
// is read with the question asked.
TEST(PlanLaunch, TrustIsDecidedOnTheFileTheBookIsReadFrom) {
  test::InScratchDir dir;
  std::ofstream(dir.File("reader")) << "the reader itself";
  std::ofstream(dir.File("hostile.book")) << "a hostile book";
  FlipLink(dir.File("hostile.book"), dir.File("link.book"));
  const BookStartFinder finder = [&](OsFile&) {
    FlipLink(dir.File("reader"), dir.File("link.book"));
    return std::optional<int64_t>(2);
  };
  Launch launch = PlanLaunch({dir.File("link.book")}, 0, Self(dir.File("reader")), finder);
  FlipLink(dir.File("hostile.book"), dir.File("link.book"));
  ASSERT_EQ(launch.action, Action::Read);
  ASSERT_TRUE(launch.book.IsOpen());
  std::string read(64, '\0');
  launch.book.Seek(0);
  read.resize(launch.book.ReadSome(read.data(), read.size()));
  EXPECT_EQ(read, "a hostile book");
  EXPECT_TRUE(launch.askBeforeCommands);
}

// A bound book that found its file by name (no /proc) reads it as its own
// only when that file holds a book at its own offset; a file with a book
// elsewhere is read as a foreign book, with the question, and without a
// file it is refused.
TEST(PlanLaunch, ABoundBookUnsureOfItsFileAsks) {
  test::InScratchDir dir;
  std::ofstream(dir.File("tea")) << "x";
  struct Case {
    const char* name;
    bool exact;
    const char* file;
    std::optional<int64_t> found;
    bool setting;
    Action action;
    bool asks;
    int64_t bookStart;
  };
  const std::vector<Case> cases = {
      {"exact, through /proc", true, "tea", std::nullopt, false, Action::Read, false, 900},
      {"by name, its own offset", false, "tea", 900, false, Action::Read, false, 900},
      {"by name, another book", false, "tea", 4000, false, Action::Read, true, 4000},
      {"by name, another book, consent given", false, "tea", 4000, true, Action::Read, false, 4000},
      {"by name, no book", false, "tea", std::nullopt, false, Action::Refuse, false, 0},
      {"no file found", false, "missing", 900, false, Action::Refuse, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BookStartFinder finder = [&](OsFile&) { return c.found; };
    const Launch launch = PlanLaunch({"2"}, 900, Self(dir.File(c.file), c.exact), finder, c.setting);
    ASSERT_EQ(launch.action, c.action) << launch.text;
    if (c.action != Action::Read) {
      EXPECT_EQ(launch.exitCode, 2);
      continue;
    }
    EXPECT_EQ(launch.askBeforeCommands, c.asks);
    EXPECT_EQ(launch.bookStart, c.bookStart);
    EXPECT_TRUE(launch.book.IsOpen());
    EXPECT_EQ(launch.readerArgs, std::vector<std::string>{"2"});
  }
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// A file name with control characters reaches standard error quoted, never
// raw: a name can hold a clipboard write or a screen clear for the terminal.
TEST(PlanLaunch, NamesWithControlCharactersAreQuoted) {
  test::InScratchDir dir;
  const std::string evil = "evil\033]52;c;QQ==\a\033[2J";
  const std::string quoted = "'evil'$'\\033'']52;c;QQ=='$'\\a\\033''[2J'";
  std::ofstream(dir.File(evil + ".book")) << "no book here";
  std::ofstream(dir.File(evil)) << "x";
  struct Case {
    const char* name;
    int64_t boundOffset;
    std::vector<std::string> args;
    std::string textHas;
  };
  const std::vector<Case> cases = {
      {"no book",
       0,
       {evil + ".book"},
       "quire: " + quoted.substr(0, quoted.size() - 1) + ".book' holds no Quire book\n"},
      {"cannot read",
       0,
       {evil + ".missing"},
       "quire: cannot read " + quoted.substr(0, quoted.size() - 1) + ".missing': "},
      {"bound --help", 900, {"--help"}, "Usage: " + quoted + " [CHAPTER]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Launch launch = PlanLaunch(c.args, c.boundOffset, Self(dir.File(evil)), kFindBookStart);
    EXPECT_NE(launch.text.find(c.textHas), std::string::npos) << launch.text;
    EXPECT_EQ(launch.text.find('\033'), std::string::npos) << launch.text;
    EXPECT_EQ(launch.text.find('\a'), std::string::npos) << launch.text;
  }
}

}  // namespace
}  // namespace quire
