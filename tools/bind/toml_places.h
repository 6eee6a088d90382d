// Places inside the manifest's TOML text that the TOML parser does not give:
// where each character of a string value stands (so that a mistake in a text
// written into the manifest is shown at its own line and column), where a
// string that is never closed begins, and where a table header is written
// with single brackets although the book needs an array of tables.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "tools/bind/diagnostics.h"

namespace quire::bind {

// The place of each byte of the string value whose opening quote is at
// `quote` (line and column as the parser counts them: columns in
// characters), and one past its end; nothing when the literal there does not
// read as `value`.
std::shared_ptr<const std::vector<SourcePoint>> StringPlaces(std::string_view document, SourcePoint quote,
                                                             std::string_view value);

// The same for many strings of one document: its lines are found once, so
// that each string is read from its own line, not from the document's start.
class DocumentPlaces {
 public:
  explicit DocumentPlaces(std::string_view document);
  std::shared_ptr<const std::vector<SourcePoint>> StringPlaces(SourcePoint quote,
                                                               std::string_view value) const;

 private:
  std::string_view document_;
  std::vector<size_t> lineStarts_;  // the offset of each line, line 1 first
};

// The opening quote of the first string that is not closed, reading the
// document from its start (a string on one line must close on that line).
std::optional<SourcePoint> UnclosedStringStart(std::string_view document);

// The first header "[name]" (single brackets, blanks allowed inside) on a
// line of its own, outside strings: its opening bracket.
std::optional<SourcePoint> SingleBracketHeader(std::string_view document, std::string_view name);

// The innermost '[' or '{' of a value (a list or an inline table) still
// open when the document reaches `until`; table headers are not values.
std::optional<SourcePoint> UnclosedBracket(std::string_view document, SourcePoint until);

// The first byte that is no UTF-8, at its line and column (columns in
// characters, the byte itself counting one), and the byte.
std::optional<std::pair<SourcePoint, unsigned char>> FirstNonUtf8(std::string_view document);

// Where `key` is set ("key = ..." at the start of a line) in the table the
// line `before` lies in, above that line: the first character of the key.
std::optional<SourcePoint> EarlierKey(std::string_view document, std::string_view key, long before);

// The first header of table `name` ("[name]", blanks allowed inside), above
// the line `before`: its opening bracket.
std::optional<SourcePoint> EarlierHeader(std::string_view document, std::string_view name, long before);

}  // namespace quire::bind
