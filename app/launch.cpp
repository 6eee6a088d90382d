// The entry's reading of its command line, bound or unbound; see launch.h.
#include "app/launch.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <utility>

#include "system/file_names.h"
#include "system/io_error.h"
#include "system/os_file.h"
#include "system/quoted_name.h"

namespace quire {

namespace {

constexpr int kUsageError = 2;  // no book named, or the file holds none

}  // namespace

std::string VersionText() { return std::string("quire ") + QUIRE_VERSION + "\n"; }

std::string UsageText() {
  return "Usage: quire BOOKFILE [CHAPTER] [--run-commands]\n"
         "Reads the book held by BOOKFILE: a book bound by quire-bind, or a DOS program\n"
         "with a book appended. CHAPTER, a chapter number, opens that chapter at once,\n"
         "without the title screen and the menu.\n"
         "\n"
         "  --run-commands  run the book's commands without asking first\n"
         "                  (also QUIRE_RUN_COMMANDS=1)\n"
         "  -h, --help      show this text\n"
         "  --version       show the version\n";
}

std::string BoundUsageText(const std::string& bookName) {
  return "Usage: " + bookName +
         " [CHAPTER]\n"
         "Shows the book bound into this file. CHAPTER, a chapter number, opens that\n"
         "chapter at once, without the title screen and the menu.\n"
         "\n"
         "  -h, --help  show this text\n"
         "  --version   show the version\n";
}

namespace {

// An argument that looks like an option: "--" and anything, or "-" and a
// letter. A negative number or a plain word is not one.
bool LooksLikeOption(const std::string& arg) {
  if (arg.rfind("--", 0) == 0) return true;
  const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  return arg.size() >= 2 && arg[0] == '-' && letter(arg[1]);
}

// The first argument that looks like an option and is none of the known
// ones, if any.
std::optional<std::string> UnknownOption(const std::vector<std::string>& args,
                                         std::initializer_list<const char*> known) {
  for (const std::string& arg : args) {
    if (!LooksLikeOption(arg)) continue;
    if (std::none_of(known.begin(), known.end(), [&](const char* k) { return arg == k; })) return arg;
  }
  return std::nullopt;
}

// An unknown option is refused with the usage, as a mistyped command line.
Launch RefuseOption(const std::string& program, const std::string& option, const std::string& usage) {
  Launch launch;
  launch.action = Launch::Action::Refuse;
  launch.text = program + ": unknown option " + QuotedName(option) + "\n" + usage;
  launch.exitCode = kUsageError;
  return launch;
}

// The start of the book in an open file, or nothing when it holds none or
// cannot be read.
std::optional<int64_t> QuietBookStart(const BookStartFinder& findBookStart, OsFile& file) {
  try {
    return findBookStart(file);
  } catch (const RunError&) {
    return std::nullopt;
  }
}

// A bound book reads the book at its own end: only -h or --help and
// --version are its own options, every other argument goes to the reader,
// but one that looks like an option is refused. Found by its name only, its
// file must hold a book at the bound offset to count as its own.
Launch PlanBoundLaunch(const std::vector<std::string>& givenArgs, int64_t boundOffset, ProgramFile self,
                       const BookStartFinder& findBookStart, bool runCommandsSetting) {
  Launch launch;
  if (!givenArgs.empty() && (givenArgs[0] == "--help" || givenArgs[0] == "-h")) {
    launch.action = Launch::Action::Usage;
    launch.text = BoundUsageText(PlainOrQuotedName(BaseName(self.path)));
    return launch;
  }
  if (!givenArgs.empty() && givenArgs[0] == "--version") {
    launch.action = Launch::Action::Version;
    launch.text = VersionText();
    return launch;
  }
  // The consent option means nothing to a book that reads itself, but is
  // no mistake: it goes to the reader as it always did.
  if (const std::optional<std::string> unknown =
          UnknownOption(givenArgs, {"--help", "-h", "--version", kRunCommandsOption})) {
    const std::string name = PlainOrQuotedName(BaseName(self.path));
    return RefuseOption(name, *unknown, BoundUsageText(name));
  }
  std::optional<int64_t> start = boundOffset;
  if (!self.exact && self.file.IsOpen()) start = QuietBookStart(findBookStart, self.file);
  if (!self.file.IsOpen() || !start || *start <= 0) {
    launch.action = Launch::Action::Refuse;
    launch.text = "quire: cannot find the file this book was started from" +
                  (self.file.IsOpen() || self.error.empty() ? std::string() : ": " + self.error) + "\n";
    launch.exitCode = kUsageError;
    return launch;
  }
  launch.programPath = self.path;
  launch.book = std::move(self.file);
  launch.bookStart = *start;
  launch.readerArgs = givenArgs;
  launch.askBeforeCommands = !runCommandsSetting && !(self.exact || *start == boundOffset);
  return launch;
}

}  // namespace

Launch PlanLaunch(const std::vector<std::string>& givenArgs, int64_t boundOffset, ProgramFile self,
                  const BookStartFinder& findBookStart, bool runCommandsSetting) {
  if (boundOffset != 0) {
    return PlanBoundLaunch(givenArgs, boundOffset, std::move(self), findBookStart, runCommandsSetting);
  }
  Launch launch;

  // The consent option counts wherever it stands, before the book file or
  // after it; it is never a book file's name or a chapter.
  std::vector<std::string> args = givenArgs;
  const auto option = std::remove(args.begin(), args.end(), std::string(kRunCommandsOption));
  const bool runCommandsOption = option != args.end();
  args.erase(option, args.end());

  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    launch.action = Launch::Action::Usage;
    launch.text = UsageText();
    launch.exitCode = args.empty() ? kUsageError : 0;
    return launch;
  }
  if (args[0] == "--version") {
    launch.action = Launch::Action::Version;
    launch.text = VersionText();
    return launch;
  }
  if (const std::optional<std::string> unknown = UnknownOption(args, {"--help", "-h", "--version"}))
    return RefuseOption("quire", *unknown, UsageText());

  const std::string& bookFile = args[0];
  const std::string path = AbsolutePath(bookFile);
  std::optional<int64_t> start;
  try {
    launch.book.Open(path, OsFile::Mode::Read);
    start = findBookStart(launch.book);
  } catch (const NotRegularFile&) {
    // A device, a FIFO or a directory holds no book; it is refused at once,
    // never waited on.
    start.reset();
  } catch (const RunError& e) {
    launch.action = Launch::Action::Refuse;
    launch.text = "quire: cannot read " + QuotedName(bookFile) + ": " + e.what() + "\n";
    launch.exitCode = kUsageError;
    return launch;
  }
  if (!start || *start <= 0) {
    launch.action = Launch::Action::Refuse;
    launch.text = "quire: " + QuotedName(bookFile) + " holds no Quire book\n";
    launch.exitCode = kUsageError;
    return launch;
  }
  launch.programPath = path;
  launch.bookStart = *start;
  launch.readerArgs.assign(args.begin() + 1, args.end());
  // The reader's own file counts only when it was opened as the very file
  // the system runs; a file found by a name might be anything of that name.
  const bool ownFile = self.exact && SameOpenFile(launch.book, self.file);
  launch.askBeforeCommands = !runCommandsOption && !runCommandsSetting && !ownFile;
  return launch;
}

}  // namespace quire
