// Book texts between UTF-8 and code page 437. quire-bind reads chapter texts,
// definitions and every string of the manifest through here; every mistake
// is told to the run's Diagnostics at its file, line and column, and the
// conversion goes on, so that one run shows all of them. extract writes texts
// back the same way, so that a text read back gives the same bytes.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bind/diagnostics.h"

namespace quire::bind {

// Where a text comes from, for messages: a file name and the line and column
// of its first character there (1 and 1 for a text file of its own). A text
// written inside the manifest also carries the manifest place of each of its
// UTF-8 bytes (and one past the end), since escapes and line breaks inside a
// TOML string move its characters about.
struct TextOrigin {
  std::string name;
  long line = 1;
  long column = 1;
  std::shared_ptr<const std::vector<SourcePoint>> places;
};

// Which lines of a text the reader runs as commands, as the reader tells
// them: none, the first line of a chapter when it starts with "#", or every
// line of a definition whose second character is "#".
enum class CommandLines { None, FirstWithHash, SecondIsHash };

struct TextLimits {
  size_t maxLines;       // more lines: an error at the first line too many
  size_t maxLineLength;  // a longer line: an error at its first column too many
  const char* what;      // "a chapter", "a definition": for the messages
  // A chapter's text as the pager shows it: warns of what the reader will
  // not show as the author meant (an unclosed bar, a word too long to mark,
  // an 81st character). Not for a command chapter, which is never shown.
  bool shownOnPages = false;
  // Its command lines take plain printable ASCII only.
  CommandLines commands = CommandLines::None;
};

// The state of the conversion for one run: where messages go, and whether
// characters that word processors paste (dashes, curly quotes, the ellipsis,
// the euro sign, the non-breaking space) are replaced by plain ones.
class Conversion {
 public:
  Conversion(Diagnostics& diagnostics, bool asciiFallback)
      : diagnostics_(diagnostics), asciiFallback_(asciiFallback) {}

  Diagnostics& diagnostics() { return diagnostics_; }
  bool asciiFallback() const { return asciiFallback_; }

  void Replaced(char32_t c, const std::string& file, SourcePoint at);
  // One warning for each kind of character replaced, at its first place.
  void ReportReplacements();

 private:
  struct Count {
    size_t times = 0;
    std::string file;
    SourcePoint first;
  };
  Diagnostics& diagnostics_;
  bool asciiFallback_;
  std::map<char32_t, Count> replaced_;
};

struct ConvertedText {
  std::vector<std::string> lines;       // code page 437 bytes, none holding 234
  std::vector<SourcePoint> lineStarts;  // where each line starts in its file
  std::vector<SourcePoint> firstLine;   // where each byte of the first line comes from
  std::vector<SourcePoint> firstBars;   // where each line's first bar is ({} for none)
};

// Splits a UTF-8 text into lines (at line feeds; a carriage return just
// before one belongs to the line end; a last line needs no line feed; a
// leading byte-order mark is skipped) and converts each to code page 437;
// a tab becomes blanks up to the next stop of every 8 characters.
// Errors: ill-formed UTF-8, a character without a code page 437 form, the
// character whose byte is 234, and the limits.
ConvertedText ConvertText(std::string_view utf8, const TextOrigin& origin, const TextLimits& limits,
                          Conversion& conversion);

// The place in its file of each byte of a converted line.
using PlaceOf = std::function<SourcePoint(size_t)>;

// Warns of what the reader's pages make of a line that its author may not
// expect (see TextLimits::shownOnPages).
void CheckShownLine(const std::string& bytes, const PlaceOf& placeOf, const std::string& file,
                    Diagnostics& diagnostics);

// The same, for one text on its own: the first error is thrown (BindError).
std::vector<std::string> TextToLines(std::string_view utf8, const TextOrigin& origin,
                                     const TextLimits& limits);

// One string of the manifest (a title, a command, a word), at most maxLength
// characters. allowLineEnd: whether the byte 234 may stand in it (it may in
// strings that are stored, not packed). command: it is a command line, which
// takes plain printable ASCII only. Nothing after an error.
std::optional<std::string> StringToCp437(std::string_view utf8, const TextOrigin& origin, size_t maxLength,
                                         const char* what, bool allowLineEnd, Conversion& conversion,
                                         bool command = false);

// Lines as a UTF-8 text file: every line followed by a line feed.
std::string LinesToUtf8(const std::vector<std::string>& lines);

}  // namespace quire::bind
