// Reading the files quire-bind is given, safely: only regular files (a FIFO
// would hang, a device such as /dev/zero never ends), and never more of one
// than the largest thing it can hold; a larger file is refused at once, with
// its size, before any of it is read. And the check that the output of a
// bind names none of its inputs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quire::bind {

// The largest files that can hold what their readers take.
//
// A chapter text holds at most 790 lines of 81 characters; in UTF-8 a
// character takes at most 4 bytes and a line end at most 2 (CR LF), and a
// byte-order mark may come first. A tab takes one byte for up to 8 blanks,
// so it never makes a longer file.
inline constexpr uint64_t kMaxChapterFileBytes = 3 + 790ull * (81 * 4 + 2);  // 257,543
// A definition: at most 19 lines of 81 characters, by the same count.
inline constexpr uint64_t kMaxDefinitionFileBytes = 3 + 19ull * (81 * 4 + 2);  // 6,197
// A PSF font of 256 glyphs of 8x16 is 4,100 or 4,128 bytes, and its optional
// Unicode table (which the book does not keep) a few KiB more.
inline constexpr uint64_t kMaxFontFileBytes = 64 * 1024;
// A manifest holds settings and, at most, texts written into it; longer
// texts belong in files of their own.
inline constexpr uint64_t kMaxManifestBytes = 16 * 1024 * 1024;
// The reader as built is a few MiB (a sanitizer build some tens of MiB).
inline constexpr uint64_t kMaxReaderBytes = 256ull * 1024 * 1024;
// A bound book: a reader and the largest book the format addresses
// (250 texts of 50,000 bytes, 1,500 definitions of 2,000 and the tables).
inline constexpr uint64_t kMaxBoundBookBytes = kMaxReaderBytes + 16ull * 1024 * 1024;

struct ReadResult {
  std::string bytes;
  std::string error;  // when not empty: why the file was not read ("... cannot be read: ...")
};

// Reads the regular file at path, at most `limit` bytes; `what` names the
// file in the refusal of one larger ("a chapter text", "a font"), `why` says
// where the limit comes from. The error message does not name the path, so
// that the caller can put it where the author looks for it.
ReadResult ReadLimitedFile(const std::string& path, uint64_t limit, const std::string& what,
                           const std::string& why);

// A file a bind reads, and what it is to the book ("the text of chapter 2").
struct NamedInput {
  std::string path;
  std::string role;
};

// The file that writing `output` replaces: the output itself, or the end
// of the chain of symbolic links it names, so that a link is written
// through and stays a link.
std::string OutputTarget(const std::string& output);

// When `output` is one of `inputs` (the same file, found by device and
// inode, or the same real path when it does not exist yet), a directory, or
// something else that is not a regular file (a FIFO, a device, a link to one):
// the reason it may not be written. `doing` names the work that would
// overwrite the input.
std::optional<std::string> OutputRefusal(const std::string& output, const std::vector<NamedInput>& inputs,
                                         const std::string& doing = "binding");

// A file removed when it goes out of scope, whatever happened: a bound book
// written on the way to an edition made from it.
class TemporaryFile {
 public:
  // A new empty file named after `near` in its folder (BindError when it
  // cannot be made).
  explicit TemporaryFile(const std::string& near);
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quire::bind
