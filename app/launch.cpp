// The entry's reading of its command line, bound or unbound; see launch.h.
#include "app/launch.h"

#include <filesystem>

#include "platform/io_error.h"

namespace quire {

namespace {

constexpr int kUsageError = 2;  // no book named, or the file holds none

}  // namespace

std::string VersionText() { return std::string("quire ") + QUIRE_VERSION + "\n"; }

std::string UsageText() {
  return "Usage: quire BOOKFILE [CHAPTER]\n"
         "Reads the book held by BOOKFILE: a book bound by quire-bind, or a DOS program\n"
         "with a book appended. CHAPTER, a chapter number, opens that chapter at once,\n"
         "without the title screen and the menu.\n"
         "\n"
         "  -h, --help show this text\n"
         "  --version  show the version\n";
}

std::string BoundUsageText(const std::string& bookName) {
  return "Usage: " + bookName + " [CHAPTER]\n"
         "Shows the book bound into this file. CHAPTER, a chapter number, opens that\n"
         "chapter at once, without the title screen and the menu.\n"
         "\n"
         "  --help     show this text\n"
         "  --version  show the version\n";
}

Launch PlanLaunch(const std::vector<std::string>& args, int64_t boundOffset,
                  const std::string& selfPath, const BookStartFinder& findBookStart) {
  Launch launch;
  if (boundOffset != 0) {
    if (!args.empty() && args[0] == "--help") {
      launch.action = Launch::Action::Usage;
      launch.text = BoundUsageText(std::filesystem::path(selfPath).filename().string());
      return launch;
    }
    if (!args.empty() && args[0] == "--version") {
      launch.action = Launch::Action::Version;
      launch.text = VersionText();
      return launch;
    }
    launch.programPath = selfPath;
    launch.bookStart = boundOffset;
    launch.readerArgs = args;
    return launch;
  }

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

  const std::string& bookFile = args[0];
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(bookFile, error);
  if (error) path = bookFile;
  std::optional<int64_t> start;
  try {
    start = findBookStart(path.string());
  } catch (const RunError& e) {
    launch.action = Launch::Action::Refuse;
    launch.text = "quire: cannot read " + bookFile + ": " + e.what() + "\n";
    launch.exitCode = kUsageError;
    return launch;
  }
  if (!start || *start <= 0) {
    launch.action = Launch::Action::Refuse;
    launch.text = "quire: " + bookFile + " holds no Quire book\n";
    launch.exitCode = kUsageError;
    return launch;
  }
  launch.programPath = path.string();
  launch.bookStart = *start;
  launch.readerArgs.assign(args.begin() + 1, args.end());
  return launch;
}

}  // namespace quire
