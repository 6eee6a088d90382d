// File names as the reader needs them: the running program's own file, a
// name made absolute, a name's last part and its directory, the short name
// of a file, and whether two open files are one file. Plain POSIX calls, so
// that the reader needs no file-system library for them. Called by app/native/main.cpp and app/launch.cpp,
// and by the units that open files beside others (swap files, replaced
// files, the wild-card probe).
#pragma once

#include <string>
#include <string_view>

#include "system/os_file.h"

namespace quire {

// The running program's own file, open for reading.
struct ProgramFile {
  std::string path;    // its name, for messages and the reading positions
  OsFile file;         // closed when no file could be found or opened
  bool exact = false;  // opened through /proc/self/exe: the very file the
                       // system runs, which no rename or link can change
  std::string error;   // why no file was opened, when none was
};

// Opens the running program's own file: through /proc/self/exe where the
// system has it. Otherwise by the name the program was started by: the
// name the system recorded at its start (AT_EXECFN), else argv0 looked up
// along pathList (PATH) as a shell looks up a command (CommandSearch). A
// name is only as sure as the directories on its way, so such a file is not
// `exact`.
ProgramFile OpenProgramFile(const char* argv0, const std::string& pathList);

// The file a shell runs for the command `name`: the name itself when it
// holds a "/", else the first DIR/name along the ":"-separated directories
// of pathList (an empty one is the current directory) that is an executable
// regular file. Empty when there is none.
std::string CommandSearch(const std::string& name, const std::string& pathList);

// The name as it stands when it begins with "/", else behind the current
// directory (no link resolved, nothing cleaned up). The name itself when the
// current directory cannot be read.
std::string AbsolutePath(const std::string& name);

// What follows the last "/" of a path (the whole path when it has none).
std::string BaseName(const std::string& path);

// What comes before the last "/" of a path: "/" when that is the first
// character, "." when the path has none.
std::string DirName(const std::string& path);

// The name of a path's file without its directory and extension, at most
// eight characters, as the run time gives it: the directory ends at the last
// "/", "\" or ":", the extension begins at the first "." after it.
std::string FileNamePart(std::string_view path);

// Whether two open files are one file (one device and inode); false when
// either is closed or cannot be looked up.
bool SameOpenFile(const OsFile& a, const OsFile& b);

}  // namespace quire
