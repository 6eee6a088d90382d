// Paragraph filling; see fill.h.
#include "tools/bind/fill.h"

#include <algorithm>

#include "book/format.h"

namespace quire::bind {
namespace {

bool Kept(const std::string& line) {
  return line.empty() || line.find(kLiteralMark) != std::string::npos || line[0] == ' ' ||
         (line.size() >= 2 && line[1] == '#');
}

struct Word {
  std::string text;
  SourcePoint at;
  bool marked = false;  // holds a bar
};

// The words of a paragraph: runs of characters between blanks, where the
// blanks between a word's two bars belong to it.
std::vector<Word> Words(const std::vector<std::string>& lines, const std::vector<SourcePoint>& starts,
                        size_t from, size_t to) {
  std::vector<Word> words;
  bool inWord = false, inBars = false;
  for (size_t n = from; n < to; ++n) {
    const std::string& line = lines[n];
    if (inWord && !inBars) inWord = false;  // a line end ends a word, unless bars are open
    if (inWord && inBars) words.back().text.push_back(' ');
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == ' ' && !inBars) {
        inWord = false;
        continue;
      }
      if (!inWord) {
        // The word's place: its line's start and its column there (exact
        // where the characters before it are one column each).
        SourcePoint at = n < starts.size() ? starts[n] : SourcePoint{};
        if (at.column > 0) at.column += static_cast<long>(i);
        words.push_back({"", at, false});
        inWord = true;
      }
      if (c == ' ' && inBars && !words.back().text.empty() && words.back().text.back() == ' ') continue;
      words.back().text.push_back(c);
      if (c == kWordMark) {
        words.back().marked = true;
        inBars = !inBars;
      }
    }
  }
  return words;
}

size_t Quotes(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), kHighlightMark));
}

// The words filled into lines. The reader ends a highlight with its line, so
// a highlight that a break falls inside is closed at the end of the line
// and opened again at the start of the next, each back-quote counted.
void FillOne(const std::vector<Word>& words, FilledText& out) {
  std::string line;
  bool marked = false;  // the line holds a hypertext word
  bool open = false;    // a highlight is open at the end of the line
  for (const Word& w : words) {
    const bool openAfter = open != (Quotes(w.text) % 2 == 1);
    const size_t closing = openAfter ? 1 : 0;
    const bool fits =
        !line.empty() && line.size() + 1 + w.text.size() + closing <= kFilledWidth && !(marked && w.marked);
    if (fits) {
      line += ' ';
      out.wordPlaces.back().emplace_back(line.size(), w.at);
      line += w.text;
      marked = marked || w.marked;
      open = openAfter;
      continue;
    }
    if (!line.empty()) out.lines.push_back(open ? line + kHighlightMark : line);
    line = open ? kHighlightMark + w.text : w.text;
    out.wordPlaces.push_back({{open ? 1 : 0, w.at}});
    open = open != (Quotes(w.text) % 2 == 1);
    marked = w.marked;
    out.lineStarts.push_back(w.at);
  }
  if (!line.empty()) out.lines.push_back(line);
}

}  // namespace

FilledText FillParagraphs(const std::vector<std::string>& lines, const std::vector<SourcePoint>& lineStarts) {
  FilledText out;
  size_t n = 0;
  while (n < lines.size()) {
    if (Kept(lines[n])) {
      out.lines.push_back(lines[n]);
      out.lineStarts.push_back(n < lineStarts.size() ? lineStarts[n] : SourcePoint{});
      out.wordPlaces.push_back({{0, out.lineStarts.back()}});
      ++n;
      continue;
    }
    size_t end = n;
    while (end < lines.size() && !Kept(lines[end])) ++end;
    FillOne(Words(lines, lineStarts, n, end), out);
    n = end;
  }
  return out;
}

SourcePoint FilledPlace(const FilledText& text, size_t line, size_t at) {
  SourcePoint place = line < text.lineStarts.size() ? text.lineStarts[line] : SourcePoint{};
  size_t from = 0;
  if (line < text.wordPlaces.size()) {
    for (const auto& [start, written] : text.wordPlaces[line]) {
      if (start > at) break;
      from = start;
      place = written;
    }
  }
  if (place.column > 0) place.column += static_cast<long>(at - std::min(at, from));
  return place;
}

}  // namespace quire::bind
