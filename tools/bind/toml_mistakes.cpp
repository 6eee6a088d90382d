// TOML syntax errors in the author's words; see toml_mistakes.h. The
// parser's description says what kind of thing it was reading and what it
// saw; each kind an author is likely to make is told in words of its own,
// and any other in the parser's words, said plainly.
#include "tools/bind/toml_mistakes.h"

#include <cctype>
#include <cstdio>

#include "system/quoted_name.h"
#include "tools/bind/toml_places.h"

namespace quire::bind {
namespace {

// Turns one parser error into a message and a place, by looking for fixed phrases in the parser's
// description. ExplainTomlError is the way in: it tries unclosed strings and bad bytes first, then
// SetTwice, WrongValue and WrongLayout, and the first that gives a mistake wins. Each of those
// three gives nullopt to pass the description on, and PlainWords takes what is left. The phrases
// must match the parser's wording letter for letter; a description worded otherwise falls through
// to PlainWords. Places are often looked up afresh in the document, since the parser's own may lie
// after the mistake.
bool Has(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// The character the parser saw: "saw 'x'" of its description.
char Saw(std::string_view description) {
  // The search runs from the end, so the last "saw '" counts. '\0' stands for no character seen
  // and equals none that the callers test for. Of a character of several bytes only the first is
  // returned, which is enough because the callers compare with ASCII only.
  const size_t at = description.rfind("saw '");
  if (at == std::string_view::npos || at + 5 >= description.size()) return '\0';
  // The parser writes a line end as "\n".
  if (description.substr(at + 5, 3) == "\\n'") return '\n';
  return description[at + 5];
}

// The quoted name at the end of a description: 'x' of "... existing integer 'x'".
std::string LastQuoted(std::string_view description) {
  const size_t close = description.rfind('\'');
  // With no quote at all, close is npos and is handed on as open, so that one test below covers
  // both a missing pair and a lone quote.
  const size_t open = close == std::string_view::npos ? close : description.rfind('\'', close - 1);
  if (open == std::string_view::npos) return "";
  return std::string(description.substr(open + 1, close - open - 1));
}

// The rest of the line from a place, without a comment or trailing blanks.
std::string RestOfLine(std::string_view document, SourcePoint at) {
  std::string_view line = LineOf(document, at.line);
  size_t pos = 0;
  // Columns count characters but pos counts bytes, so each step also passes the continuation bytes
  // (10xxxxxx). In "é = x" column 3 is the '=', at byte offset 3, not 2.
  for (long column = 1; column < at.column && pos < line.size(); ++column) {
    ++pos;
    while (pos < line.size() && (static_cast<uint8_t>(line[pos]) & 0xC0) == 0x80) ++pos;
  }
  std::string rest(line.substr(pos));
  // Only a '#' after a blank ends the text: "red # warm" gives "red", while "a#b" stays whole.
  if (const size_t hash = rest.find(" #"); hash != std::string::npos) rest.erase(hash);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.pop_back();
  return rest;
}

// The byte offset serves as a column because only one-byte blanks stand before it. An empty or
// blank line gives column 1.
SourcePoint FirstNonBlank(std::string_view document, long line) {
  const std::string_view text = LineOf(document, line);
  const size_t first = text.find_first_not_of(" \t");
  return {line, static_cast<long>(first == std::string_view::npos ? 0 : first) + 1};
}

std::optional<TomlMistake> SetTwice(std::string_view description, SourcePoint at, std::string_view document) {
  if (!Has(description, "cannot redefine existing")) return std::nullopt;
  const std::string name = LastQuoted(description);
  if (Has(description, "parsing table header")) {
    // Looked for before the general message, and in the whole document: the place told is the
    // first single-bracket header, which may stand well above the line where the parser stopped.
    if (const auto single = SingleBracketHeader(document, "chapter")) {
      return TomlMistake{
          *single, "each chapter is a [[chapter]] table: write [[chapter]], with double brackets", {}};
    }
    if (const auto single = SingleBracketHeader(document, "dictionary.entry")) {
      return TomlMistake{
          *single,
          "each dictionary entry is a [[dictionary.entry]] table: write [[dictionary.entry]], with "
          "double brackets",
          {}};
    }
    // Only lines above the parser's are searched, so the header is not reported as its own earlier
    // one; firstSet stays empty when none is found.
    return TomlMistake{FirstNonBlank(document, at.line), "table [" + name + "] is set twice",
                       EarlierHeader(document, name, at.line)};
  }
  return TomlMistake{FirstNonBlank(document, at.line), QuotedName(name) + " is set twice in this table",
                     EarlierKey(document, name, at.line)};
}

std::optional<TomlMistake> WrongValue(std::string_view description, SourcePoint at,
                                      std::string_view document) {
  const char saw = Saw(description);
  if (Has(description, "parsing boolean")) {
    std::string word = RestOfLine(document, at);
    // Only the leading letters count, so "True, 1" gives "True". The casts to unsigned char are
    // needed because isalpha and tolower are undefined for negative values.
    size_t end = 0;
    while (end < word.size() && std::isalpha(static_cast<unsigned char>(word[end])) != 0) ++end;
    word.resize(end);
    std::string lower = word;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return TomlMistake{
        at, "write " + lower + ", not " + word + ": true and false are written in small letters", {}};
  }
  // The character seen splits "expected value": at a line end this test fails and the next one
  // says that no value was given. Otherwise the rest of the line is offered in quotes, so "title =
  // My book # draft" gives "My book".
  if (Has(description, "could not determine value type") ||
      (Has(description, "expected value") && saw != '\n')) {
    const std::string rest = RestOfLine(document, at);
    return TomlMistake{at, "a string needs quotes: write \"" + rest + "\"", {}};
  }
  if (Has(description, "expected value")) {
    return TomlMistake{at, "no value after '=': write one, such as \"a string\", 1 or true", {}};
  }
  if (Has(description, "leading zeroes")) {
    return TomlMistake{at, "a number does not begin with 0: write 1, not 01", {}};
  }
  if (Has(description, "unknown escape sequence")) {
    // The message shows two backslashes, the TOML escape for one; the C++ literal doubles each
    // again.
    return TomlMistake{
        at,
        "'" + LastQuoted(description) +
            "' is no escape: write \\\\ for a backslash, or quote with '...', which takes no escapes",
        {}};
  }
  return std::nullopt;
}

std::optional<TomlMistake> WrongLayout(std::string_view description, SourcePoint at,
                                       std::string_view document) {
  const char saw = Saw(description);
  // The parser names a single character, so a '/' is told as the start of "//".
  if (Has(description, "parsing root table") && (saw == '/' || saw == ';')) {
    return TomlMistake{
        at,
        std::string("comments start with '#': write # in place of '") + (saw == '/' ? "//" : ";") + "'",
        {}};
  }
  if (Has(description, "parsing table header") && Has(description, "expected ']'")) {
    const SourcePoint open = FirstNonBlank(document, at.line);
    std::string header = RestOfLine(document, open);
    // The opening brackets decide how many must close. Closing ones already there are dropped
    // first, so "[[chapter]" becomes "[[chapter]]" and not "[[chapter]]]".
    const bool array = header.rfind("[[", 0) == 0;
    while (!header.empty() && header.back() == ']') header.pop_back();
    return TomlMistake{open, "this table header is not closed: write " + header + (array ? "]]" : "]"), {}};
  }
  if (Has(description, "expected comma or closing") || Has(description, "expected key or closing '}'")) {
    const auto open = UnclosedBracket(document, at);
    // The line decides between two messages: a bracket opened on an earlier line is told as
    // unclosed, at that bracket, while for one on the same line, as in ["a" "b"], the missing
    // comma is told where the parser stopped.
    if (open && open->line < at.line) {
      const bool list = Has(description, "closing ']'");
      return TomlMistake{*open,
                         list ? "this '[' is not closed: end the list with ']'"
                              : "this '{' is not closed: end the table with '}' on the same line",
                         {}};
    }
    return TomlMistake{at, "a comma goes between the items of a list", {}};
  }
  if (Has(description, "expected '='")) {
    if (saw == ':') return TomlMistake{at, "write '=' between a key and its value, not ':'", {}};
    // The parser stopped at the line end, so the place is moved back to the start of the key.
    if (saw == '\n')
      return TomlMistake{FirstNonBlank(document, at.line), "a key needs '=' and a value after it", {}};
    return TomlMistake{
        at, "a key is one word: write '=' after it, or quote a key with blanks (\"my key\" = ...)", {}};
  }
  if (Has(description, "expected a comment or whitespace")) {
    return TomlMistake{
        at,
        "a key takes one value: put the whole text inside one pair of quotes, or start a comment "
        "with '#'",
        {}};
  }
  return std::nullopt;
}

// The parser's words for anything else, its "Error while parsing X: " turned
// round to say where, and plainly: "found" for its "saw", "an" before a vowel.
std::string PlainWords(std::string_view description) {
  std::string text(description);
  static constexpr std::string_view kPrefix = "Error while parsing ";
  // "Error while parsing integer: expected digit, saw 'x'" becomes "TOML: expected digit, found
  // 'x' (in an integer)". The first ": " ends the name of the thing read; a text without the
  // prefix or the colon keeps its order.
  if (const size_t colon = text.find(": "); text.rfind(kPrefix, 0) == 0 && colon != std::string::npos) {
    std::string what = text.substr(kPrefix.size(), colon - kPrefix.size());
    const bool vowel = !what.empty() && std::string_view("aeiou").find(what[0]) != std::string_view::npos;
    text = text.substr(colon + 2) + " (in " + (vowel ? "an " : "a ") + what + ")";
  }
  // The new words do not contain ", saw ", so searching from the start again comes to an end.
  for (size_t at = text.find(", saw "); at != std::string::npos; at = text.find(", saw "))
    text.replace(at, 6, ", found ");
  return "TOML: " + text;
}

}  // namespace

TomlMistake ExplainTomlError(std::string_view description, SourcePoint at, std::string_view document) {
  const bool inString = Has(description, "parsing string") || Has(description, "parsing literal string");
  if (inString && (Has(description, "end-of-file") || Has(description, "control characters") ||
                   Has(description, "end-of-line"))) {
    // The document is read from its start, since the parser may have stopped far past the opening
    // quote. When every string turns out closed, the tests below still get their turn.
    if (const auto start = UnclosedStringStart(document))
      return {*start, "the string that starts here is not closed", {}};
  }
  if (Has(description, "invalid utf-8")) {
    if (const auto bad = FirstNonUtf8(document)) {
      // "0x", two digits and the closing zero take five bytes; an unsigned char never needs more
      // than two hex digits.
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", bad->second);
      return {bad->first, std::string("byte ") + byte + " is not UTF-8: save the file as UTF-8", {}};
    }
  }
  if (auto mistake = SetTwice(description, at, document)) return *mistake;
  if (auto mistake = WrongValue(description, at, document)) return *mistake;
  if (auto mistake = WrongLayout(description, at, document)) return *mistake;
  return {at, PlainWords(description), {}};
}

}  // namespace quire::bind
