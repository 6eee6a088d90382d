// Starting another program from the reader: the current directory saved and
// entered again, the environment read (for the settings, settings.h), a
// command tail made the interpreter's arguments, and a program run to its
// end with the signal dispositions back to their defaults in the child. The command runner and the swap-out
// executor call it; the caller hands the terminal over around the run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quire {

// The whole current directory; IoError when it cannot be read.
std::string CurrentDirectory();
// Enters a directory; IoError with the system's code when that fails.
void ChangeDirectory(const std::string& directory);

// The value of an environment variable, empty when it is not set. The
// reader's settings are read through it once, by ReadSettings
// (settings.h).
std::string EnvironmentValue(const char* name);

// The arguments a command tail stands for: a tail that begins, after
// blanks, with the "/c" switch becomes "-c" and the rest of the tail as one
// argument, for the shell; any other tail is split at blanks.
std::vector<std::string> CommandTailArguments(std::string_view tail);

// Runs the program at `path` (not looked up in PATH) with `arguments` after
// its name, in the reader's environment, and waits for it to end. The child
// starts with every signal at its default and none blocked; while it runs
// the reader ignores the keyboard's interrupt and quit signals, which go to
// the child, and afterwards the reader's own dispositions are in force
// again. It runs in a process group of its own, which is given the terminal
// (the reader's foreground one) while it runs and gives it back after. A
// termination signal that comes while it runs is passed on to that whole
// group, which is waited for (a second at most, then ended) before the
// terminal is taken back; the caller ends the run afterwards
// (CheckTermination). Returns 0 when the
// program was started, whatever its exit status,
// else the run-time code of the failure to start it (2 not found, 5 access
// denied, 8 no memory, ...).
int RunProgram(const std::string& path, const std::vector<std::string>& arguments);

// Ends the process at once with `code`: no exit procedure runs, nothing is
// flushed or shown. For the reader that cannot take its memory back.
[[noreturn]] void EndProcessAtOnce(int code);

}  // namespace quire
