// File names for the reader's entry; see file_names.h.
#include "system/file_names.h"

#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include <algorithm>
#include <climits>

#include "system/io_error.h"
#include "system/process.h"

namespace quire {
namespace {

// The name part keeps at most these many characters.
constexpr size_t kNameLimit = 8;

}  // namespace

namespace {

constexpr const char* kSelfLink = "/proc/self/exe";

// The name the system recorded when it started the program, relative to
// the current directory as it was then (the reader has not changed it).
std::string StartedName() {
#if defined(AT_EXECFN)
  const auto* name = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
  // getauxval gives 0 when there is no such entry, which arrives here as a null pointer.
  if (name != nullptr) return name;
#endif
  return {};
}

}  // namespace

ProgramFile OpenProgramFile(const char* argv0, const std::string& pathList) {
  ProgramFile self;
  try {
    self.file.Open(kSelfLink, OsFile::Mode::Read);
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(kSelfLink, buffer, sizeof buffer);
    // readlink adds no terminating zero and cuts a long name short without an error. A result that
    // fills the buffer may be cut, so the path stays empty while the open file is still used.
    if (n > 0 && static_cast<size_t>(n) < sizeof buffer) self.path.assign(buffer, static_cast<size_t>(n));
    self.exact = true;
    return self;
  } catch (const IoError& e) {
    self.file = OsFile();
    // Kept for the caller if no name is found below; a later attempt to open a file clears or
    // replaces it.
    self.error = e.what();
  }
  std::string name = StartedName();
  if (name.empty()) name = CommandSearch(argv0 != nullptr ? argv0 : "", pathList);
  if (name.empty()) return self;
  self.path = AbsolutePath(name);
  try {
    self.file.Open(self.path, OsFile::Mode::Read);
    self.error.clear();
  } catch (const IoError& e) {
    self.file = OsFile();
    self.error = e.what();
  }
  return self;
}

std::string CommandSearch(const std::string& name, const std::string& pathList) {
  if (name.empty()) return {};
  // Returned without a look at the disk; whether the file exists shows when it is opened.
  if (name.find('/') != std::string::npos) return name;
  for (size_t begin = 0;;) {
    // The last directory has no ":" behind it, so npos is brought down to the list's size. In
    // "/bin::/usr/bin" the second entry is empty and is searched as ".".
    const size_t end = std::min(pathList.find(':', begin), pathList.size());
    const std::string dir = pathList.substr(begin, end - begin);
    std::string candidate = (dir.empty() ? std::string(".") : dir) + "/" + name;
    struct stat info {};
    // The regular-file test is needed because a directory can pass the X_OK check too.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    if (end == pathList.size()) return {};
    begin = end + 1;
  }
}

std::string AbsolutePath(const std::string& name) {
  if (!name.empty() && name[0] == '/') return name;
  try {
    const std::string here = CurrentDirectory();
    // The root directory already ends in "/", so adding another would give "//name".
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
  // A slash at index 0 must be kept: "/etc" gives "/", whereas "/a/b" gives "/a".
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool SameOpenFile(const OsFile& a, const OsFile& b) {
  struct stat first {
  }, second{};
  return a.IsOpen() && b.IsOpen() && ::fstat(a.fd(), &first) == 0 && ::fstat(b.fd(), &second) == 0 &&
         first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string FileNamePart(std::string_view path) {
  const size_t cut = path.find_last_of("/\\:");
  const std::string_view rest = cut == std::string_view::npos ? path : path.substr(cut + 1);
  // A missing "." gives npos, which the minimum turns into the limit: "C:\BOOKS\chapter01.txt"
  // gives "chapter0". A name that begins with "." gives an empty string.
  return std::string(rest.substr(0, std::min(rest.find('.'), kNameLimit)));
}

}  // namespace quire
