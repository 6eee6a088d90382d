// The reader's start-up and shutdown: the modules brought up in their fixed
// order, then ReaderMain (verify the program file, check memory, load the
// reading positions, open the book, run its opening command, load its font,
// open the one chapter, the chapter named on the command line or the menu),
// then the book closed, the closing command run and the screen given back.
// The entry (main.cpp) calls RunReader on the curses terminal; the tests call
// it on a headless one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "system/os_file.h"

namespace quire {

struct Program;
class Terminal;

// The least memory the reader needs free at start.
inline constexpr size_t kMinimumFreeMemory = 63000;

// Brings the modules up in order, runs ReaderMain, ends the run through the
// exit procedures (the exit report among them) and gives the terminal back.
// args is the reader's command line without the program name; programPath
// the file that holds the book; bookStart the book start offset in it.
// Returns the process exit code.
int RunReader(Program& p, Terminal& terminal, std::vector<std::string> args, const std::string& programPath,
              int64_t bookStart);

// The same with the book's file already open (the one the entry decided
// whether to trust): the self-check and every read of the book go through
// it, never through the name again.
int RunReader(Program& p, Terminal& terminal, std::vector<std::string> args, OsFile book,
              const std::string& programPath, int64_t bookStart);

// The reader's own sequence, on modules already brought up.
void ReaderMain(Program& p);

// The name of the reading-position file for a program file: its name without
// directory and extension, then ".BMK". The name is kept whole unless the
// file name would pass 255 characters; then it is cut to fit.
std::string ReadingPositionFileName(const std::string& programPath);

}  // namespace quire
