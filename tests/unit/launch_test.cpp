// The entry's reading of its command line: a bound book passes it whole to
// the reader; the unbound reader takes a book file first, or prints its usage
// or version, or refuses a file without a book.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/launch.h"
#include "platform/io_error.h"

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
      {"bound: the whole line is the reader's", 5000, {"--help", "x"}, {}, false, Action::Read, 0,
       5000, {"--help", "x"}, ""},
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
