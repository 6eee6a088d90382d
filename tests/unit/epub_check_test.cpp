// The EPUB editions pass epubcheck, the EPUB validator (Debian's package,
// run on a Java runtime), with no error and no warning: the handbook's, a
// book's that uses every mark, a dictionary and a command chapter (reflowed
// and with its lines kept), and a DOS program's with a book appended.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/bind_runs.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"

namespace quire {
namespace {

using test::PathExists;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;

constexpr const char* kEpubcheckJar = "/usr/share/java/epubcheck.jar";

struct Checked {
  int code = -1;
  std::string output;
};

Checked Epubcheck(const std::string& epub) {
  Checked checked;
  const std::string command = std::string("java -jar ") + kEpubcheckJar + " '" + epub + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return checked;
  std::array<char, 4096> buffer{};
  size_t n = 0;
  while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) checked.output.append(buffer.data(), n);
  const int status = ::pclose(pipe);
  checked.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return checked;
}

bool EpubcheckThere() {
  return PathExists(kEpubcheckJar) && std::system("java -version >/dev/null 2>&1") == 0;
}

const std::string kSource = QUIRE_SOURCE_DIR;

// A DOS program with a book appended: a title, a chapter with every mark,
// box drawing and pictures, a command chapter, and a dictionary with a
// definition that runs a command.
std::string DosBook(const ScratchDir& dir) {
  test::TestBook book;
  book.header = test::TestHeader();
  book.header.TitleLines = {"T H E   K E T T L E", "", "An old book"};
  book.mzHeader = true;
  test::TestChapter tea;
  tea.title = "Tea";
  tea.lines = {"",
               "  `Green tea`",
               "",
               "  Boil the |kettle| first,",
               "  then wait.",
               "",
               "~  ~|kept| as `written`",
               "  \xC9\xCD\xCD\xBB",
               "  \xBA\x03\x01\xBA",
               "  \xC8\xCD\xCD\xBC"};
  test::TestChapter run;
  run.title = "Run the kettle";
  run.lines = {"# kettle.exe"};
  book.chapters = {tea, run};
  test::TestDefinition kettle;
  kettle.word = "kettle";
  kettle.lines = {"It boils water.", " #kettle.exe"};
  book.dictionary = {kettle};
  const std::string path = dir.File("KETTLE.EXE");
  test::WriteTestBook(path, book);
  return path;
}

struct EditionCase {
  const char* name;
  std::function<std::vector<std::string>(const ScratchDir&)> args;  // quire-bind's, without -o
};

void PrintTo(const EditionCase& c, std::ostream* os) { *os << c.name; }

class EpubCheckTest : public ::testing::TestWithParam<EditionCase> {};

TEST_P(EpubCheckTest, ReportsNoErrorAndNoWarning) {
  if (!EpubcheckThere()) GTEST_SKIP() << "epubcheck or java is missing: scripts/setup.sh installs both";
  ScratchDir dir;
  std::vector<std::string> args = GetParam().args(dir);
  const std::string epub = dir.File("book.epub");
  args.insert(args.end(), {"-o", epub});
  const ToolRun run = RunBindInProcess(args);
  ASSERT_EQ(run.code, 0) << run.err;
  const Checked checked = Epubcheck(epub);
  EXPECT_EQ(checked.code, 0) << checked.output;
  EXPECT_NE(checked.output.find("No errors or warnings detected."), std::string::npos) << checked.output;
}

INSTANTIATE_TEST_SUITE_P(
    Editions, EpubCheckTest,
    ::testing::Values(
        EditionCase{"Handbook",
                    [](const ScratchDir&) {
                      return std::vector<std::string>{"epub", kSource + "/samples/handbook/book.toml"};
                    }},
        EditionCase{"EveryMark",
                    [](const ScratchDir&) {
                      return std::vector<std::string>{"epub", kSource + "/tests/books/every_mark/book.toml"};
                    }},
        EditionCase{"EveryMarkWithItsLines",
                    [](const ScratchDir&) {
                      return std::vector<std::string>{kSource + "/tests/books/every_mark/book.toml", "--epub",
                                                      "--lines"};
                    }},
        EditionCase{"DosBook",
                    [](const ScratchDir& dir) {
                      return std::vector<std::string>{"epub", DosBook(dir)};
                    }}),
    test::CaseName{});

}  // namespace
}  // namespace quire
