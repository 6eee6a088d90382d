// Reading string literals and table headers of a TOML document for their
// places; see toml_places.h. Only as much of TOML as these need: comments,
// the four kinds of strings and their escapes, and header lines.
#include "tools/bind/toml_places.h"

#include <string>

#include "system/cp437.h"

namespace quire::bind {
namespace {

// Walks a document byte by byte, keeping the line and column (in
// characters) of the current byte.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  // At the start of a line whose offset is known.
  Cursor(std::string_view text, size_t lineStart, long line) : text_(text), pos_(lineStart), line_(line) {}

  bool AtEnd() const { return pos_ >= text_.size(); }
  size_t pos() const { return pos_; }
  SourcePoint place() const { return {line_, column_}; }
  char Peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
  bool LooksAt(std::string_view s) const { return text_.substr(pos_, s.size()) == s; }

  void Advance() {
    if (AtEnd()) return;
    const char c = text_[pos_++];
    if (c == '\n') {
      ++line_;
      column_ = 1;
    } else if (pos_ >= text_.size() || (static_cast<uint8_t>(text_[pos_]) & 0xC0) != 0x80) {
      ++column_;  // past the last byte of a character
    }
  }
  void Advance(size_t n) {
    for (size_t i = 0; i < n; ++i) Advance();
  }

  // Moves to a line and column; false when the document has no such place.
  bool MoveTo(SourcePoint at) {
    while (!AtEnd() && (line_ < at.line || (line_ == at.line && column_ < at.column))) Advance();
    return line_ == at.line && column_ == at.column;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  long line_ = 1;
  long column_ = 1;
};

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads the escape sequence at the cursor (which stands on its backslash)
// into out, with the number of bytes it takes in length. False when it is
// no escape of a basic string.
bool ReadEscape(const Cursor& cur, std::string& out, size_t& length) {
  const char e = cur.Peek(1);
  length = 2;
  switch (e) {
    case 'b': out = "\b"; break;
    case 't': out = "\t"; break;
    case 'n': out = "\n"; break;
    case 'f': out = "\f"; break;
    case 'r': out = "\r"; break;
    case 'e': out = "\x1B"; break;
    case '"': out = "\""; break;
    case '\\': out = "\\"; break;
    case 'u':
    case 'U': {
      const size_t digits = e == 'u' ? 4 : 8;
      uint32_t code = 0;
      for (size_t i = 0; i < digits; ++i) {
        const char h = cur.Peek(2 + i);
        if (!IsHex(h)) return false;
        code = code * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
      }
      AppendUtf8(out, static_cast<char32_t>(code));
      length = 2 + digits;
      break;
    }
    default: return false;
  }
  return true;
}

// Reads the string literal at the cursor (which stands on its first quote),
// appending its value and the place of each value byte. False when it is
// not closed.
bool ReadString(Cursor& cur, std::string& value, std::vector<SourcePoint>& places) {
  const char quote = cur.Peek();
  const bool multiLine = cur.Peek(1) == quote && cur.Peek(2) == quote;
  const bool literal = quote == '\'';
  const std::string closing(multiLine ? 3 : 1, quote);
  cur.Advance(multiLine ? 3 : 1);
  if (multiLine) {
    // A line break right after the opening quotes is not part of the value.
    if (cur.Peek() == '\n') {
      cur.Advance();
    } else if (cur.Peek() == '\r' && cur.Peek(1) == '\n') {
      cur.Advance(2);
    }
  }
  auto emit = [&](std::string_view bytes, SourcePoint at) {
    value += bytes;
    places.insert(places.end(), bytes.size(), at);
  };
  while (!cur.AtEnd()) {
    if (cur.LooksAt(closing)) {
      // Up to two quotes may stand just before the closing three.
      if (multiLine) {
        size_t extra = 0;
        while (extra < 2 && cur.Peek(3 + extra) == quote) ++extra;
        for (size_t i = 0; i < extra; ++i) {
          emit(std::string(1, quote), cur.place());
          cur.Advance();
        }
      }
      cur.Advance(closing.size());
      return true;
    }
    const char c = cur.Peek();
    if (c == '\n' && !multiLine) return false;
    const SourcePoint at = cur.place();
    if (c == '\\' && !literal) {
      const char e = cur.Peek(1);
      if (multiLine && (e == ' ' || e == '\t' || e == '\n' || e == '\r')) {
        // A line-ending backslash: the line break and the blanks after it go.
        cur.Advance();
        while (cur.Peek() == ' ' || cur.Peek() == '\t' || cur.Peek() == '\n' || cur.Peek() == '\r')
          cur.Advance();
        continue;
      }
      std::string out;
      size_t length = 0;
      if (!ReadEscape(cur, out, length)) return false;
      emit(out, at);
      cur.Advance(length);
      continue;
    }
    // One character, all of its bytes at its place.
    do {
      value.push_back(cur.Peek());
      places.push_back(at);
      cur.Advance();
    } while (!cur.AtEnd() && (static_cast<uint8_t>(cur.Peek()) & 0xC0) == 0x80);
  }
  return false;
}

}  // namespace

namespace {

std::shared_ptr<const std::vector<SourcePoint>> PlacesFrom(Cursor& cur, SourcePoint quote,
                                                           std::string_view value) {
  if (!cur.MoveTo(quote) || (cur.Peek() != '"' && cur.Peek() != '\'')) return nullptr;
  std::string read;
  auto places = std::make_shared<std::vector<SourcePoint>>();
  if (!ReadString(cur, read, *places)) return nullptr;
  if (read != value) return nullptr;
  places->push_back(cur.place());
  return places;
}

}  // namespace

std::shared_ptr<const std::vector<SourcePoint>> StringPlaces(std::string_view document, SourcePoint quote,
                                                             std::string_view value) {
  return DocumentPlaces(document).StringPlaces(quote, value);
}

DocumentPlaces::DocumentPlaces(std::string_view document) : document_(document) {
  lineStarts_.push_back(0);
  for (size_t at = document.find('\n'); at != std::string_view::npos; at = document.find('\n', at + 1)) {
    lineStarts_.push_back(at + 1);
  }
}

std::shared_ptr<const std::vector<SourcePoint>> DocumentPlaces::StringPlaces(SourcePoint quote,
                                                                             std::string_view value) const {
  if (quote.line < 1 || static_cast<size_t>(quote.line) > lineStarts_.size()) return nullptr;
  Cursor cur(document_, lineStarts_[static_cast<size_t>(quote.line) - 1], quote.line);
  return PlacesFrom(cur, quote, value);
}

std::optional<SourcePoint> UnclosedStringStart(std::string_view document) {
  Cursor cur(document);
  while (!cur.AtEnd()) {
    const char c = cur.Peek();
    if (c == '#') {
      while (!cur.AtEnd() && cur.Peek() != '\n') cur.Advance();
      continue;
    }
    if (c == '"' || c == '\'') {
      const SourcePoint start = cur.place();
      std::string value;
      std::vector<SourcePoint> places;
      if (!ReadString(cur, value, places)) return start;
      continue;
    }
    cur.Advance();
  }
  return std::nullopt;
}

std::optional<SourcePoint> SingleBracketHeader(std::string_view document, std::string_view name) {
  long line = 1;
  size_t start = 0;
  while (start <= document.size()) {
    size_t end = document.find('\n', start);
    if (end == std::string_view::npos) end = document.size();
    std::string_view text = document.substr(start, end - start);
    size_t i = text.find_first_not_of(" \t");
    if (i != std::string_view::npos && text[i] == '[' && (i + 1 >= text.size() || text[i + 1] != '[')) {
      size_t j = text.find_first_not_of(" \t", i + 1);
      if (j != std::string_view::npos && text.substr(j, name.size()) == name) {
        size_t k = text.find_first_not_of(" \t", j + name.size());
        if (k != std::string_view::npos && text[k] == ']') {
          return SourcePoint{line, static_cast<long>(i) + 1};
        }
      }
    }
    if (end == document.size()) break;
    start = end + 1;
    ++line;
  }
  return std::nullopt;
}

std::optional<SourcePoint> UnclosedBracket(std::string_view document, SourcePoint until) {
  Cursor cur(document);
  std::vector<std::pair<char, SourcePoint>> open;
  bool lineStart = true;  // only blanks so far on this line
  auto before = [&until](SourcePoint p) {
    return p.line < until.line || (p.line == until.line && p.column < until.column);
  };
  while (!cur.AtEnd() && before(cur.place())) {
    const char c = cur.Peek();
    if (c == '#' || (lineStart && open.empty() && c == '[')) {
      // A comment, or a table header: to the end of the line.
      while (!cur.AtEnd() && cur.Peek() != '\n') cur.Advance();
      continue;
    }
    if (c == '"' || c == '\'') {
      std::string value;
      std::vector<SourcePoint> places;
      if (!ReadString(cur, value, places)) break;
      lineStart = false;
      continue;
    }
    if (c == '[' || c == '{') open.emplace_back(c, cur.place());
    if ((c == ']' || c == '}') && !open.empty() && open.back().first == (c == ']' ? '[' : '{'))
      open.pop_back();
    if (c == '\n') {
      lineStart = true;
    } else if (c != ' ' && c != '\t' && c != '\r') {
      lineStart = false;
    }
    cur.Advance();
  }
  if (open.empty()) return std::nullopt;
  return open.back().second;
}

std::optional<std::pair<SourcePoint, unsigned char>> FirstNonUtf8(std::string_view document) {
  size_t pos = 0;
  long line = 1, column = 1;
  while (pos < document.size()) {
    const size_t at = pos;
    const auto c = DecodeUtf8(document, pos);
    if (!c) return std::make_pair(SourcePoint{line, column}, static_cast<unsigned char>(document[at]));
    if (*c == U'\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::nullopt;
}

namespace {

// The lines of a document from `before` - 1 up to the first, with their
// numbers, stopping after the table header that opens their table.
template <typename Visit>
void LinesAbove(std::string_view document, long before, Visit visit) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (long n = 1; n < before && start <= document.size(); ++n) {
    size_t end = document.find('\n', start);
    if (end == std::string_view::npos) end = document.size();
    lines.push_back(document.substr(start, end - start));
    if (end == document.size()) break;
    start = end + 1;
  }
  for (size_t i = lines.size(); i-- > 0;) {
    if (visit(static_cast<long>(i) + 1, lines[i])) return;
  }
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::optional<SourcePoint> EarlierKey(std::string_view document, std::string_view key, long before) {
  std::optional<SourcePoint> found;
  LinesAbove(document, before, [&](long line, std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return false;
    if (text[first] == '[') return true;  // the table's header: no further
    std::string_view rest = text.substr(first);
    std::string quoted = "\"" + std::string(key) + "\"";
    size_t length = 0;
    if (rest.substr(0, key.size()) == key) length = key.size();
    if (rest.substr(0, quoted.size()) == quoted) length = quoted.size();
    if (length > 0 && Trimmed(rest.substr(length)).substr(0, 1) == "=") {
      found = SourcePoint{line, static_cast<long>(first) + 1};
    }
    return false;
  });
  return found;
}

std::optional<SourcePoint> EarlierHeader(std::string_view document, std::string_view name, long before) {
  std::optional<SourcePoint> found;
  LinesAbove(document, before, [&](long line, std::string_view text) {
    const std::string_view t = Trimmed(text);
    if (t.size() >= 2 && t.front() == '[' && t[1] != '[') {
      const size_t close = t.find(']');
      if (close != std::string_view::npos && Trimmed(t.substr(1, close - 1)) == name) {
        found = SourcePoint{line, static_cast<long>(text.find('[')) + 1};
      }
    }
    return false;
  });
  return found;
}

}  // namespace quire::bind
