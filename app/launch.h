// What the entry does with its command line. A bound book (its book start
// offset stamped into it) reads its own file and passes the whole command
// line to the reader, whose first argument is a chapter number. The unbound
// reader (offset 0) reads a book held by another file, `quire BOOKFILE
// [chapter]`, which then stands for the program's own file everywhere; with
// no argument, -h or --help it prints its usage, with --version its version.
// A bound book answers --help (its usage naming its own file) and --version
// the same way instead of opening the book. The commands of a book read from
// another file wait for the user's consent unless --run-commands (anywhere
// on the unbound reader's command line) or QUIRE_RUN_COMMANDS=1 gives it in
// advance. So do those of a bound book that cannot be sure the file it reads
// is its own.
//
// The book's file is opened once, here: whether it is the program's own file
// is decided on that open file (its device and inode), and the reader reads
// the book through it and nothing else, so a name changed in between (a
// co-user's link flipped) cannot put another book behind the decision.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "system/file_names.h"
#include "system/os_file.h"

namespace quire {

struct Launch {
  enum class Action { Read, Usage, Version, Refuse };
  Action action = Action::Read;
  std::string programPath;  // the file that holds the book, by name
  OsFile book;              // that file, open: every read of the book uses it
  int64_t bookStart = 0;
  std::vector<std::string> readerArgs;  // the reader's own command line
  std::string text;                     // usage, version or refusal text
  int exitCode = 0;                     // for every action but Read
  bool askBeforeCommands = false;       // the book is not surely the program's own file
};

// The option that gives consent to a book's commands in advance.
inline constexpr char kRunCommandsOption[] = "--run-commands";

// Finds the book start offset in an open file, or nothing when it holds no
// book; may throw IoError when the file cannot be read.
using BookStartFinder = std::function<std::optional<int64_t>(OsFile& file)>;

// args: the command line without the program name. boundOffset: the
// reader's own book start offset (0 when unbound). self: the running
// program's own file (OpenProgramFile). A bound book is sure it reads itself
// when self is exact, or when the file found by its name holds a book at its
// own offset; otherwise it asks, and reads the book that file holds.
// runCommandsSetting: the settings' QUIRE_RUN_COMMANDS=1, consent to the book's commands
// given in advance.
Launch PlanLaunch(const std::vector<std::string>& args, int64_t boundOffset, ProgramFile self,
                  const BookStartFinder& findBookStart, bool runCommandsSetting = false);

std::string UsageText();
std::string BoundUsageText(const std::string& bookName);  // the name as it is to be shown
std::string VersionText();

}  // namespace quire
