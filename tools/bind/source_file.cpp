// Bounded reads of regular files, and the output check; see source_file.h.
#include "tools/bind/source_file.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "system/quoted_name.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/diagnostics.h"

namespace quire::bind {
namespace fs = std::filesystem;

namespace {

std::string Bytes(uint64_t n) { return Thousands(n) + (n == 1 ? " byte" : " bytes"); }

// The first letter is lowered so that the system's text reads on after "cannot be read: ".
std::string Reason(const std::error_code& error) {
  std::string text = error.message();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

// Failures are returned in result.error, not thrown, and leave result.bytes empty. The texts do
// not name the path, so the caller has to.
ReadResult ReadLimitedFile(const std::string& path, uint64_t limit, const std::string& what,
                           const std::string& why) {
  ReadResult result;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) {
    result.error = "cannot be read: " + Reason(error);
    return result;
  }
  if (fs::is_directory(status)) {
    result.error = "cannot be read: it is a directory";
    return result;
  }
  // Links have been followed by now, so a link to a regular file passes. This comes before the
  // open because opening a FIFO for reading would wait for a writer.
  if (!fs::is_regular_file(status)) {
    result.error = "cannot be read: not a regular file (a device, pipe or socket never holds " + what + ")";
    return result;
  }
  const uintmax_t size = fs::file_size(path, error);
  if (error) {
    result.error = "cannot be read: " + Reason(error);
    return result;
  }
  const std::string refusal =
      "is " + Bytes(size) + ", larger than " + what + " can be (at most " + Bytes(limit) + ": " + why + ")";
  // Tested before the buffer is sized, so an oversized file costs no memory. A file of exactly the
  // limit is accepted.
  if (size > limit) {
    result.error = refusal;
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    result.error = "cannot be read: " + Reason(std::error_code(errno, std::generic_category()));
    return result;
  }
  // The file may have grown since its size was taken: read one byte past
  // the limit at most, to see it.
  result.bytes.resize(static_cast<size_t>(size));
  in.read(result.bytes.data(), static_cast<std::streamsize>(size));
  // A file that shrank since its size was taken gives a short read, which sets the stream's fail
  // bit but not its bad bit: the bytes that came are kept and no error is told.
  result.bytes.resize(static_cast<size_t>(in.gcount()));
  if (in.bad()) {
    result.bytes.clear();
    result.error = "cannot be read: a read failed";
    return result;
  }
  // All the expected bytes came, so the stream should be at its end; one more byte means the file
  // grew.
  if (result.bytes.size() == size && in.peek() != std::char_traits<char>::eof()) {
    result.bytes.clear();
    result.error = "grew while it was read: " + refusal.substr(3);
  }
  return result;
}

std::string OutputTarget(const std::string& output) {
  // Links are followed as the kernel follows them, at most 40 deep; past
  // that the name itself is written, and its open or rename fails.
  fs::path at = output;
  for (int depth = 0; depth < 40; ++depth) {
    std::error_code error;
    // A name that does not exist is no link either, so a dangling link yields the new name it
    // points to.
    if (!fs::is_symlink(at, error)) break;
    const fs::path target = fs::read_symlink(at, error);
    if (error) break;
    // A relative target counts from the link's own folder, not the working directory: "out/book"
    // pointing to "v2/book" becomes "out/v2/book".
    at = target.is_absolute() ? target : at.parent_path() / target;
  }
  return at.string();
}

// Returns the reason the output may not be written, worded to follow its name, or nothing when it
// may. The kind of file is checked first, then each input in turn, and the first match is told.
std::optional<std::string> OutputRefusal(const std::string& output, const std::vector<NamedInput>& inputs,
                                         const std::string& doing) {
  std::error_code error;
  if (fs::is_directory(output, error))
    return std::string("is a directory: give the path of the book file to write");
  // OutputTarget stops at a name that is no link unless it runs out of steps or cannot read one,
  // so a link left here marks a loop. A dangling link passes.
  if (fs::is_symlink(OutputTarget(output), error))
    return std::string("is a symbolic link that leads to no file, only round to more links");
  const fs::file_status status = fs::status(output, error);
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    const char* kind = fs::is_fifo(status)                                          ? "a FIFO"
                       : fs::is_character_file(status) || fs::is_block_file(status) ? "a device"
                       : fs::is_socket(status)                                      ? "a socket"
                                                                                    : "no file";
    return std::string("is ") + kind +
           ", not a regular file: a book is written only to a regular file or a new name";
  }
  const bool exists = fs::exists(output, error);
  const fs::path outputReal = fs::weakly_canonical(output, error);
  for (const NamedInput& named : inputs) {
    const std::string& input = named.path;
    std::error_code e;
    bool same = false;
    // When both files exist they are compared as files, not by name, so a hard link or another
    // spelling of an input is caught too.
    if (exists && fs::exists(input, e)) {
      same = fs::equivalent(output, input, e) && !e;
    } else {
      // With one of them missing there is no file to compare, so the paths are: links in the part
      // that exists are resolved and the rest is normalised, dots and all.
      const fs::path inputReal = fs::weakly_canonical(input, e);
      same = !e && !outputReal.empty() && inputReal == outputReal;
    }
    if (same) {
      std::string message = "is ";
      message.append(named.role);
      // The input's path is added only when it is spelled differently from the output, as the
      // author would not see the match otherwise.
      if (input != output) message.append(" (").append(input).append(")");
      message.append(": ").append(doing).append(" would overwrite it; write the book to another file");
      return message;
    }
  }
  return std::nullopt;
}

// The temporary file lies in the same folder as near. mkstemp creates it and writes the name it
// chose over the six X's in path_; the descriptor is closed at once, leaving an empty file to be
// opened by path. If creation fails the constructor throws, so the destructor does not run.
TemporaryFile::TemporaryFile(const std::string& near) : path_(near + ".book.XXXXXX") {
  const int fd = ::mkstemp(path_.data());
  if (fd < 0) throw BindError(PlainOrQuotedName(near) + ": cannot be written: " + std::strerror(errno));
  ::close(fd);
}

// The result is ignored: when the file has already been renamed away, there is nothing under this
// name to remove.
TemporaryFile::~TemporaryFile() { ::unlink(path_.c_str()); }

}  // namespace quire::bind
