// File names for the reader's entry; see file_names.h.
#include "system/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "system/io_error.h"
#include "system/process.h"

namespace quire {
namespace {

// The name part keeps at most these many characters.
constexpr size_t kNameLimit = 8;

}  // namespace

std::string ProgramFilePath(const char* argv0) {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (n > 0 && static_cast<size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<size_t>(n));
  return AbsolutePath(argv0 != nullptr ? argv0 : "");
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  try {
    const std::string here = CurrentDirectory();
    return here == "/" ? "/" + name : here + "/" + name;
  } catch (const IoError&) {
    return name;
  }
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DirName(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat first {
  }, second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::string FileNamePart(std::string_view path) {
  const size_t cut = path.find_last_of("/\\:");
  const std::string_view rest = cut == std::string_view::npos ? path : path.substr(cut + 1);
  return std::string(rest.substr(0, std::min(rest.find('.'), kNameLimit)));
}

}  // namespace quire
