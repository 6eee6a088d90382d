// The file-name probes; see file_probe.h.
#include "system/file_probe.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "system/file_names.h"

namespace quire {
namespace {

// A wild-card match as find-first does it: "*" any run, "?" any one
// character, everything else literally (escaped for fnmatch, so that
// brackets and backslashes are plain characters).
bool WildMatch(std::string_view pattern, const char* name) {
  std::string escaped;
  for (const char c : pattern) {
    if (c != '*' && c != '?') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return ::fnmatch(escaped.c_str(), name, 0) == 0;
}

}  // namespace

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  if (name.find_first_of("*?") == std::string::npos) {
    struct stat st;
    return ::lstat(name.c_str(), &st) == 0;
  }
  // A name with wild cards: look for a matching entry in its directory.
  const std::string directory = DirName(name);
  const std::string pattern = BaseName(name);
  if (directory.find_first_of("*?") != std::string::npos) return false;
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName(entry->d_name);
    if (entryName == "." || entryName == "..") continue;
    if (WildMatch(pattern, entry->d_name)) {
      found = true;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

bool ProbeCreateFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

}  // namespace quire
