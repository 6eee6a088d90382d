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
#include <string_view>
#include <utility>
#include <vector>

namespace quire::bind {

// A place in a file: line and column count from 1; 0 leaves them out.
struct SourcePoint {
  long line = 0;
  long column = 0;
};

// A further place that a message points to ("first set here").
struct Note {
  std::string file;
  SourcePoint at;
  std::string message;
};

struct Diagnostic {
  std::string file;  // empty: about the run, not a file
  SourcePoint at;
  bool warning = false;
  std::string message;
  std::vector<Note> notes;
};

inline constexpr size_t kShownDiagnostics = 50;

class Diagnostics {
 public:
  // Files are told in the order the book names them; one never told sorts
  // after those that were, a message about no file after every file.
  void NoteFile(const std::string& file);
  // The text of a file, for the source line under each of its messages.
  void NoteSource(const std::string& file, std::string text);
  void Error(const std::string& file, SourcePoint at, const std::string& message,
             std::vector<Note> notes = {});
  void Warning(const std::string& file, SourcePoint at, const std::string& message,
               std::vector<Note> notes = {});

  // Every warning told so far becomes an error, its message marked with
  // the option that asked for it: "... [--werror]".
  void PromoteWarnings(const std::string& option);

  size_t errors() const { return errors_; }
  size_t warnings() const { return warnings_; }
  bool HasErrors() const { return errors_ > 0; }

  // In file order; a stable order for equal places (the order they were told).
  std::vector<Diagnostic> Sorted() const;

  // Prints, in file order, the first kShownDiagnostics errors and the first
  // kShownDiagnostics warnings, each as a compiler prints it: its place and
  // kind, the source line and a caret under the column, then its notes; a
  // line on how many more there were, and the count line ("3 errors, 1
  // warning"); nothing when there is nothing to tell. In colour when
  // `colour`.
  void Print(std::ostream& err, bool colour = false) const;

 private:
  size_t FileRank(const std::string& file) const;
  void PrintOne(std::ostream& err, const std::string& file, SourcePoint at, const char* kind,
                const std::string& message, bool colour) const;

  struct Source {
    std::string name;
    std::string text;
    std::vector<size_t> lineStarts;  // found when a message first needs them
  };
  std::vector<std::string> files_;
  mutable std::vector<Source> sources_;
  std::vector<Diagnostic> all_;
  size_t errors_ = 0;
  size_t warnings_ = 0;
};

// "file:line:column: error: message" (or "file:line: ..." or "file: ..."),
// "warning: " for a warning; a message with no file is the tool's own:
// "quire-bind: error: message".
std::string Format(const Diagnostic& d);

// The message of the tool itself, as Format gives one without a file.
std::string ToolMessage(const std::string& message, bool warning = false, bool colour = false);

// Line `line` (from 1) of a text, without its line end; empty past the end.
std::string_view LineOf(std::string_view text, long line);

// A source line as it is shown under a message, and the caret under
// `column`: tabs to blanks at stops of 8, control characters as their
// pictures, bytes that are no UTF-8 as U+FFFD; a line wider than a screen
// is cut around the column.
std::pair<std::string, std::string> SourceAndCaret(std::string_view line, long column);

// Whether messages written to the file descriptor take colour: it is a
// terminal and NO_COLOR is not set to something.
bool ColourWanted(int fd);

// "3 errors, 1 warning", "1 error", "2 warnings".
std::string CountLine(size_t errors, size_t warnings);

// A number with thousands separated by commas: 2,361,326.
std::string Thousands(unsigned long long n);

}  // namespace quire::bind
