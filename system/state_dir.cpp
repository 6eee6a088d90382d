// The per-user state directory; see state_dir.h. Called by the reading
// positions, to read a stored table and to save one.
#include "system/state_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "system/io_error.h"
#include "system/private_dir.h"

namespace quire {

namespace {

// An absolute path of the settings, without trailing slashes; empty for an
// unset, empty or relative value.
std::string AbsoluteSetting(std::string path) {
  if (path.empty() || path[0] != '/') return std::string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string StateDirectoryPath(const Settings& settings) {
  std::string base = AbsoluteSetting(settings.stateHome);
  if (base.empty()) {
    const std::string home = AbsoluteSetting(settings.home);
    if (home.empty()) return std::string();
    base = (home == "/" ? std::string() : home) + "/.local/state";
  }
  return (base == "/" ? std::string() : base) + "/quire";
}

std::string UsableStateDirectory(const std::string& dir) {
  struct stat st {};
  if (dir.empty() || ::lstat(dir.c_str(), &st) != 0 || PrivateDirectoryRefusal(st) != nullptr)
    return std::string();
  return dir;
}

std::string MakeStateDirectory(const std::string& dir) {
  if (dir.empty()) throw IoError(3, "no home directory for the state directory");
  // Every missing level is made in turn, from the top down, private to
  // this user.
  for (size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string level = slash == std::string::npos ? dir : dir.substr(0, slash);
    if (::mkdir(level.c_str(), 0700) != 0 && errno != EEXIST) ThrowErrno("create", level);
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) ThrowErrno("create", dir);
  if (const char* why = PrivateDirectoryRefusal(st))
    throw IoError(5, "the state directory " + dir + " " + why);
  return dir;
}

}  // namespace quire
