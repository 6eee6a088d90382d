// Writing a bound book back out as its source; see extract.h. The manifest
// sets every field explicitly (so that changed defaults cannot change the
// book), except a definition's line count and width where they are what
// binding derives anyway.
#include "tools/bind/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>

#include "system/os_file.h"
#include "system/quoted_name.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/manifest.h"
#include "tools/bind/manifest_fields.h"
#include "tools/bind/psf_font.h"
#include "tools/bind/text_source.h"

namespace quire::bind {
namespace {

namespace fs = std::filesystem;

// A TOML basic string of UTF-8 text.
std::string TomlString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Cp437Toml(const std::string& cp437) { return TomlString(Cp437BytesToUtf8(cp437)); }

std::string FlagValue(uint8_t v) { return v == 0 ? "false" : v == 1 ? "true" : std::to_string(v); }

std::string Numbered(const char* folder, size_t n, size_t digits) {
  std::string number = std::to_string(n);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return std::string(folder) + "/" + number + ".txt";
}

// The folder extract writes into, held open so that every file is made in
// it and not wherever a path may lead: files are created exclusively, and
// neither the folder, its subfolders nor a file is ever a symbolic link
// followed.
class OutputFolder {
 public:
  OutputFolder(const std::string& dir, bool force) : dir_(dir), force_(force) {
    std::error_code error;
    const fs::path parent = fs::path(dir).parent_path();
    if (!parent.empty()) fs::create_directories(parent, error);
    if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) Refuse(dir, "cannot be made", errno);
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) Refuse(dir, "cannot be opened as a directory", errno);
    if (!force && !fs::is_empty(dir, error)) {
      ::close(fd_);
      Fail(dir, 0, 0,
           "is not empty: extract writes only into a new or empty directory (give --force to write into "
           "this one, replacing the files it writes)");
    }
  }
  ~OutputFolder() {
    for (const auto& [name, fd] : folders_) ::close(fd);
    if (fd_ >= 0) ::close(fd_);
  }
  OutputFolder(const OutputFolder&) = delete;
  OutputFolder& operator=(const OutputFolder&) = delete;

  // Refuses, before anything is written, a link planted where a file or
  // folder goes.
  void CheckNoLinks(const std::vector<std::string>& relatives) const {
    for (const std::string& relative : relatives) {
      const fs::path path = fs::path(dir_) / relative;
      std::error_code error;
      for (fs::path at = path; at != fs::path(dir_) && !at.empty(); at = at.parent_path()) {
        if (fs::is_symlink(fs::symlink_status(at, error))) {
          Fail(at.string(), 0, 0, "is a symbolic link: extract never writes through one");
        }
      }
    }
  }

  void Write(const std::string& relative, const std::string& bytes) {
    const fs::path path(relative);
    int dirfd = fd_;
    if (path.has_parent_path()) dirfd = Folder(path.parent_path().string());
    const std::string name = path.filename().string();
    const std::string shown = (fs::path(dir_) / relative).string();
    if (force_) {
      struct stat st {};
      if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode))
          Fail(shown, 0, 0, "is in the way and not a regular file: extract does not replace it");
        if (::unlinkat(dirfd, name.c_str(), 0) != 0) Refuse(shown, "cannot be replaced", errno);
      }
    }
    const int fd = ::openat(dirfd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) Refuse(shown, "cannot be created", errno);
    const size_t done = WriteAll(fd, bytes.data(), bytes.size());
    written_ += done;
    if (done < bytes.size()) {
      const int err = errno;
      ::close(fd);
      Refuse(shown, "cannot be written", err);
    }
    if (::close(fd) != 0) Refuse(shown, "cannot be written", errno);
  }

  size_t bytesWritten() const { return written_; }

 private:
  [[noreturn]] static void Refuse(const std::string& path, const char* what, int err) {
    Fail(path, 0, 0, std::string(what) + ": " + std::strerror(err));
  }

  int Folder(const std::string& name) {
    if (const auto it = folders_.find(name); it != folders_.end()) return it->second;
    const std::string shown = (fs::path(dir_) / name).string();
    if (::mkdirat(fd_, name.c_str(), 0755) != 0 && errno != EEXIST) Refuse(shown, "cannot be made", errno);
    const int fd = ::openat(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) Refuse(shown, "cannot be opened as a directory", errno);
    folders_[name] = fd;
    return fd;
  }

  std::string dir_;
  bool force_;
  int fd_ = -1;
  std::map<std::string, int> folders_;
  size_t written_ = 0;
};

}  // namespace

std::string ManifestText(const BoundBook& book) {
  std::ostringstream out;
  // The book file's name is the one string here that the book does not
  // hold; it is written quoted as a shell reads it, which leaves no line end,
  // control character or broken UTF-8 to end the comment or spoil the file.
  const std::string name = PlainOrQuotedName(std::filesystem::path(book.path).filename().string());
  out << "# The source of " << name << ", extracted by quire-bind.\n";
  out << "# Bind it again with: quire-bind book.toml -o " << name << "\n\n";
  if (book.ChapterCount > 1) {
    const BookHeader& h = book.header;
    out << "title_lines = [" << Cp437Toml(h.TitleLines[0]) << ", " << Cp437Toml(h.TitleLines[1]) << ", "
        << Cp437Toml(h.TitleLines[2]) << "]\n";
    for (const HeaderField& f : kHeaderFields) out << f.key << " = " << int{h.*f.field} << "\n";
    out << "opening_command = " << Cp437Toml(h.OpeningCommand) << "\n";
    out << "closing_command = " << Cp437Toml(h.ClosingCommand) << "\n";
  }
  if (book.font) out << "font = \"font.psf\"\n";

  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const ChapterRecord& r = book.chapters[n].record;
    out << "\n[[chapter]]\n";
    out << "title = " << Cp437Toml(r.Title) << "\n";
    out << "file = \"" << Numbered("chapters", n + 1, 2) << "\"\n";
    for (const ChapterField& f : kChapterFields) {
      const uint8_t v = r.*f.field;
      out << f.key << " = " << (f.kind == FieldKind::Flag ? FlagValue(v) : std::to_string(v)) << "\n";
    }
  }

  if (book.dictionary) {
    out << "\n[dictionary]\n";
    out << "window_fg = " << int{book.dictionary->WindowFg} << "\n";
    out << "window_bg = " << int{book.dictionary->WindowBg} << "\n";
    for (size_t k = 0; k < book.entries.size(); ++k) {
      const BoundEntry& e = book.entries[k];
      out << "\n[[dictionary.entry]]\n";
      out << "word = " << Cp437Toml(e.entry.Word) << "\n";
      out << "file = \"" << Numbered("definitions", k + 1, 4) << "\"\n";
      // Only what binding would not derive from the definition by itself.
      EntrySource derived;
      derived.definition.lines = e.lines;
      if (e.entry.LineCount != e.lines.size()) {
        out << "line_count = " << int{e.entry.LineCount} << "\n";
        derived.lineCount = e.entry.LineCount;
      }
      if (e.entry.Width != DefinitionWidth(derived)) out << "width = " << int{e.entry.Width} << "\n";
    }
  }
  return out.str();
}

ExtractResult ExtractBook(const BoundBook& book, const std::string& dir, bool force) {
  // Every file, named and made before anything is written.
  std::vector<std::pair<std::string, std::string>> files;
  files.emplace_back("book.toml", ManifestText(book));
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    files.emplace_back(Numbered("chapters", n + 1, 2), LinesToUtf8(book.chapters[n].lines));
  }
  for (size_t k = 0; k < book.entries.size(); ++k) {
    files.emplace_back(Numbered("definitions", k + 1, 4), LinesToUtf8(book.entries[k].lines));
  }
  if (book.font) {
    const std::vector<uint8_t> psf = PsfFromFont(*book.font);
    files.emplace_back("font.psf", std::string(psf.begin(), psf.end()));
  }

  OutputFolder folder(dir, force);
  std::vector<std::string> names;
  names.reserve(files.size());
  for (const auto& [name, bytes] : files) names.push_back(name);
  folder.CheckNoLinks(names);
  ExtractResult result;
  result.manifestPath = (fs::path(dir) / "book.toml").string();
  for (const auto& [name, bytes] : files) {
    folder.Write(name, bytes);
    ++result.filesWritten;
  }
  result.bytesWritten = folder.bytesWritten();

  // Bind what was written to the same reader bytes and compare. A book cut
  // to the reader's capacities, or running past its file, cannot come back
  // byte for byte: it is not tried.
  if (!book.problems.empty() || !book.stampAt) return result;
  try {
    const BookSource source = LoadManifest(result.manifestPath);
    ReaderImage reader;
    reader.bytes.assign(book.file.begin(), book.file.begin() + static_cast<long>(book.bookStart));
    std::vector<uint8_t> rebound;
    // Only a stamp within the reader's bytes is the reader's own; a marker
    // found inside the book leaves nothing to bind to.
    const bool stampInReader =
        book.stampAt && *book.stampAt + kStampOffsetAt + sizeof(uint32_t) <= reader.bytes.size();
    if (stampInReader) {
      reader.stampAt = *book.stampAt;
      PutU32(reader.bytes.data() + reader.stampAt + kStampOffsetAt, 0);
      rebound = BindBook(reader, source);
    }
    result.rebindsIdentically = stampInReader && rebound == book.file;
  } catch (const std::exception&) {
    result.rebindsIdentically = false;
  }
  return result;
}

}  // namespace quire::bind
