// The window size the reader needs, the resize requests and the notice's
// layout; see size_notice.h. Called by the curses back-end.
#include "term/size_notice.h"

#include <algorithm>

namespace quire {
namespace {

// Words recognises a size by the " x " written here, so the two must change together.
std::string SizeText(WindowSize size) {
  return std::to_string(size.columns) + " x " + std::to_string(size.rows);
}

// Splits at blanks, keeping each size text as one word.
std::vector<std::string> Words(const std::vector<std::string>& pieces) {
  std::vector<std::string> words;
  for (const std::string& piece : pieces) {
    // The whole piece stays one word, so a size must be passed as its own piece, with at most its
    // punctuation attached, as in "80 x 25;".
    if (piece.find(" x ") != std::string::npos) {
      words.push_back(piece);
      continue;
    }
    size_t start = 0;
    while (start < piece.size()) {
      const size_t blank = piece.find(' ', start);
      const size_t end = blank == std::string::npos ? piece.size() : blank;
      // Blanks in a row give an empty span, which is dropped.
      if (end > start) words.push_back(piece.substr(start, end - start));
      start = end + 1;
    }
  }
  return words;
}

// Fills lines of at most width characters; a word longer than the width is
// cut to it.
std::vector<std::string> Wrap(const std::vector<std::string>& words, int width) {
  std::vector<std::string> lines;
  // A width below 1 counts as 1, so the cast cannot wrap round to a huge value.
  const size_t w = static_cast<size_t>(std::max(width, 1));
  std::string line;
  for (std::string word : words) {
    if (word.size() > w) word.resize(w);
    // The 1 is the joining blank: at width 10, "Quire" and "needs" would take 11, so "needs"
    // starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > w) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool Fits(WindowSize now) { return now.columns >= kNeededSize.columns && now.rows >= kNeededSize.rows; }

std::string ResizeRequest(WindowSize now) {
  if (Fits(now)) return "";
  // A 100 x 20 window asks for 100 x 25, so the wider side does not shrink.
  return ResizeTo(
      WindowSize{std::max(now.columns, kNeededSize.columns), std::max(now.rows, kNeededSize.rows)});
}

std::string ResizeTo(WindowSize size) {
  // Rows go before columns here, the reverse of WindowSize's order.
  return "\033[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

std::vector<NoticeLine> SizeNotice(WindowSize now, bool ending) {
  const std::vector<std::string> sizeLines =
      Wrap(Words({"Quire needs a terminal of at least", SizeText(kNeededSize) + ";", "this one is",
                  SizeText(now) + "."}),
           now.columns);
  const std::vector<std::string> hintLines =
      Wrap(Words({ending ? "Press a key to end." : "Make the window larger to go on."}), now.columns);
  std::vector<std::string> lines = sizeLines;
  const int rows = std::max(now.rows, 1);
  // The hint is added whole or not at all: at 40 columns the sizes take two lines and the hint
  // one, so two rows drop it.
  if (static_cast<int>(sizeLines.size() + hintLines.size()) <= rows)
    lines.insert(lines.end(), hintLines.begin(), hintLines.end());
  if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<size_t>(rows));
  std::vector<NoticeLine> notice;
  // The cut above keeps this from going negative; three lines in 10 rows start at row 3.
  const int top = (rows - static_cast<int>(lines.size())) / 2;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int length = static_cast<int>(lines[i].size());
    notice.push_back(
        NoticeLine{std::max((now.columns - length) / 2, 0), top + static_cast<int>(i), lines[i]});
  }
  return notice;
}

}  // namespace quire
