// Draws one line of the open chapter on its row of the pager's page, reading
// the in-line marks the authoring step put into the text: a tilde makes the
// line literal, the first two bars enclose a hypertext word (recorded into
// the page's word list), and back-quotes switch between the text and the
// highlight colour. The last search's hit is laid over the page after every
// line. Called only by the pager, once for each line of a page, top down.
#include "viewer/draw_line.h"

#include <algorithm>
#include <optional>
#include <string>

#include "book/format.h"
#include "screen/toolkit.h"
#include "system/text.h"
#include "viewer/chapter_state.h"
#include "viewer/line_text.h"
#include "viewer/pager_state.h"

namespace quire {

namespace {

// The found text is always yellow on red, whatever the chapter's colours;
// on a monochrome display, black on light grey: reverse video, which no
// heading or hypertext word has there.
constexpr int kFoundFg = 14;
constexpr int kFoundBg = 4;
constexpr int kMonoFoundFg = 0;
constexpr int kMonoFoundBg = 7;

constexpr int kColumns = 80;

int CountBackQuotes(const std::string& text, size_t throughPosition) {
  const size_t end = std::min(throughPosition, text.size());
  return static_cast<int>(
      std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), kHighlightMark));
}

// Turns the first two bars of work into blanks when they frame a word the
// page can still record, records the word in state and gives the column the
// word is drawn at; gives nothing when the line holds no such word.
std::optional<int> TakeHypertextWord(std::string& work, PagerState& state) {
  const std::optional<WordBars> bars = FindWordBars(work);
  if (!bars) return std::nullopt;
  work[bars->first] = ' ';
  if (!bars->second || state.wordCount >= PagerState::kMaxPageWords) return std::nullopt;
  const size_t first = bars->first;
  const size_t second = *bars->second;
  work[second] = ' ';
  ++state.wordCount;
  state.currentWord = work.substr(first + 1, second - first - 1);
  state.pageWords[state.wordCount] = state.currentWord;
  const int p1 = static_cast<int>(first) + 1;
  return p1 - CountBackQuotes(work, static_cast<size_t>(p1));
}

// Back-quotes take no column: each flips the highlight and the rest of the
// line closes up. Every line starts in the text colour, so a highlight left
// open ends with its line.
void WriteHighlightedText(Toolkit& tk, const ChapterRecord& colours, int row, const std::string& work) {
  bool highlight = false;
  int column = 0;
  for (const char ch : work) {
    if (ch == kHighlightMark) {
      highlight = !highlight;
      continue;
    }
    ++column;
    const uint8_t fg = highlight ? colours.HighlightFg : colours.TextFg;
    WriteAt(tk, column, row, fg, colours.TextBg, std::string_view(&ch, 1));
  }
}

bool IsHitRow(const PagerState& state, int row) {
  return state.foundColumn != 0 && row == state.searchLine - state.topLine + 1;
}

void DrawFoundText(Toolkit& tk, const PagerState& state) {
  if (state.foundColumn == 0) return;
  WriteAt(tk, state.foundColumn, state.searchLine - state.topLine + 1,
          tk.ColourDisplay ? kFoundFg : kMonoFoundFg, tk.ColourDisplay ? kFoundBg : kMonoFoundBg,
          state.matchedText);
}

}  // namespace

void DrawLine(Toolkit& tk, const ChapterState& chapter, int lineNumber, PagerState& state) {
  const ChapterRecord& cs = chapter.record;
  const int row = lineNumber - state.topLine + 1;
  std::string work = LineText(chapter.lines()[lineNumber - 1]);

  // A literal line: the first tilde comes out and a blank goes back in, so
  // the line keeps its length; it is shown as it stands, marks and all. It
  // lays nothing over the page but a hit of its own, which the lines after
  // it would lay over it again, but the page's last row has none after it.
  if (work.find(kLiteralMark) != std::string::npos) {
    WriteAt(tk, 1, row, cs.TextFg, cs.TextBg, LiteralLineText(work));
    if (IsHitRow(state, row)) DrawFoundText(tk, state);
    return;
  }

  // The hypertext word: the bars turn into blanks that frame it.
  const std::optional<int> wordColumn = TakeHypertextWord(work, state);

  work = JustifyLeft(work, kColumns, ' ');

  WriteHighlightedText(tk, cs, row, work);

  // The hit of the last search stays on top of every line drawn after it.
  DrawFoundText(tk, state);

  if (wordColumn) {
    WriteAt(tk, *wordColumn, row, cs.HyperFg, cs.HyperBg, " " + state.currentWord + " ");
    // ... and of the word on its own row, which the next line would lay it
    // over again, but the page's last row has no next line.
    if (IsHitRow(state, row)) DrawFoundText(tk, state);
  }
}

}  // namespace quire
