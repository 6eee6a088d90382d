// File names as the reader needs them: the running program's own file, a
// name made absolute, a name's last part and its directory, the short name
// of a file, and whether two names are one file. Plain POSIX calls, so that the reader needs no
// file-system library for them. Called by app/main.cpp and app/launch.cpp,
// and by the units that open files beside others (swap files, replaced
// files, the wild-card probe).
#pragma once

#include <string>
#include <string_view>

namespace quire {

// The real path of the running program (the link /proc/self/exe points
// to); where the system has none, argv0 made absolute.
std::string ProgramFilePath(const char* argv0);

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

// Whether both names lead to the same file (links followed); false when
// either cannot be looked up.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace quire
