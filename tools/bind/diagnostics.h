// Everything one run of quire-bind has to tell the author: errors, which stop
// the book from being written, and warnings, which do not. The manifest
// loader and the text conversion add to it as they go, so that one run
// reports every mistake, not just the first; the command line prints them in
// file order (files in the order the book names them, then line and column),
// at most kShownDiagnostics errors and as many warnings, and then how many
// there were.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace quire::bind {

// A place in a file: line and column count from 1; 0 leaves them out.
struct SourcePoint {
  long line = 0;
  long column = 0;
};

struct Diagnostic {
  std::string file;  // empty: about the run, not a file
  SourcePoint at;
  bool warning = false;
  std::string message;
};

inline constexpr size_t kShownDiagnostics = 50;

class Diagnostics {
 public:
  // Files are told in the order the book names them; one never told sorts
  // after those that were, a message about no file after every file.
  void NoteFile(const std::string& file);
  void Error(const std::string& file, SourcePoint at, const std::string& message);
  void Warning(const std::string& file, SourcePoint at, const std::string& message);

  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }
  bool HasErrors() const { return errors_ > 0; }

  // In file order; a stable order for equal places (the order they were told).
  std::vector<Diagnostic> Sorted() const;

  // Prints, in file order, the first kShownDiagnostics errors and the first
  // kShownDiagnostics warnings, a line on how many more there were, and the
  // count line ("3 errors, 1 warning"); nothing when there is nothing to tell.
  void Print(std::ostream& err) const;

 private:
  size_t FileRank(const std::string& file) const;

  std::vector<std::string> files_;
  std::vector<Diagnostic> all_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

// "file:line:column: message" (or "file:line: ..." or "file: ..."), with
// "warning: " before a warning's message; a message with no file stands as
// it is.
std::string Format(const Diagnostic& d);

// "3 errors, 1 warning", "1 error", "2 warnings".
std::string CountLine(size_t errors, size_t warnings);

// A number with thousands separated by commas: 2,361,326.
std::string Thousands(unsigned long long n);

}  // namespace quire::bind
