// Find, find next and go to line: the pager's F, N and G keys. Each asks on
// the status row (find and go to line) or searches (find next) and leaves
// its result in the pager's state: the new top line, and for a hit its line,
// screen column and characters, which the pager's next pass draws in yellow
// on red. Called only by the pager.
#include "viewer/find_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "book/format.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/number_conversion.h"
#include "system/text.h"
#include "viewer/chapter_state.h"
#include "viewer/line_text.h"
#include "viewer/pager_state.h"

namespace quire {

namespace {

// Prompt windows on row 25: find takes columns 1..40, go to line 1..12.
constexpr int kFindWindowRight = 40;
constexpr int kGoToWindowRight = 12;
constexpr int kPromptRow = 25;
constexpr size_t kMaxTyped = 255;

constexpr std::string_view kFindPrompt = "Find : ";
constexpr std::string_view kGoToPrompt = "Line # ";

// Asks on row 25 in the status colours and returns the typed line; typing
// starts right after the prompt.
std::string Prompt(Toolkit& tk, int fg, int bg, int windowRight, std::string_view prompt) {
  OpenWindow(tk, 1, kPromptRow, windowRight, kPromptRow, fg, bg, 0);
  WriteAt(tk, 1, kPromptRow, fg, bg, prompt);
  PlaceCursor(tk, static_cast<int>(prompt.size()) + 1, kPromptRow);
  // The cursor shows where typing goes; closing the window hides it again.
  ShowCursor(tk);
  SetColours(tk, fg, bg);
  std::string typed = ReadTypedLine(tk);
  if (typed.size() > kMaxTyped) typed.resize(kMaxTyped);
  CloseWindow(tk);
  return typed;
}

// The letters a..z match their capitals; every other byte matches only
// itself. The line is compared where it is stored, so that a find that
// misses copies nothing.
size_t FindIgnoringCase(std::string_view line, std::string_view wanted) {
  const auto at = std::search(line.begin(), line.end(), wanted.begin(), wanted.end(),
                              [](char a, char b) { return UpperCase(a) == UpperCase(b); });
  return at == line.end() ? std::string_view::npos : static_cast<size_t>(at - line.begin());
}

// A hit in a literal line, as the row shows it: the line is drawn with its
// first tilde taken out and a blank doubled (LiteralLineText), back-quotes
// and bars as characters, so the hit's characters are moved to where that
// drawing puts them and taken from it, the doubled blank included when the
// hit spans it.
ShownHit ShownLiteralHit(std::string_view line, size_t at, size_t length) {
  const size_t tilde = line.find(kLiteralMark);
  const std::string drawn = LiteralLineText(std::string(line));
  // Where the blank went in, counted in the line without its tilde.
  std::string shortened(line);
  shortened.erase(tilde, 1);
  const size_t lastBlank = shortened.rfind(' ');
  const size_t doubled = lastBlank == std::string::npos ? 0 : lastBlank;
  const auto shownAt = [&](size_t i) {
    const size_t inShortened = i > tilde ? i - 1 : i;
    return inShortened >= doubled ? inShortened + 1 : inShortened;
  };
  // The hit's characters other than the tilde, which is not drawn, give
  // the first and the last cell; between them lies what the row shows.
  std::optional<size_t> first;
  size_t last = 0;
  for (size_t i = at; i < at + length && i < line.size(); ++i) {
    if (i == tilde) continue;
    if (!first) first = shownAt(i);
    last = shownAt(i);
  }
  if (!first) return ShownHit{static_cast<int>(shownAt(tilde)) + 1, {}};
  return ShownHit{static_cast<int>(*first) + 1, drawn.substr(*first, last - *first + 1)};
}

}  // namespace

std::string AskAsFind(Toolkit& tk, int fg, int bg, std::string_view prompt) {
  return Prompt(tk, fg, bg, kFindWindowRight, prompt);
}

void FindText(Toolkit& tk, const ChapterState& chapter, PagerState& state) {
  state.searchText = AskAsFind(tk, chapter.record.StatusFg, chapter.record.StatusBg, kFindPrompt);
  FindNext(chapter, state);
}

std::optional<LineHit> FindInLines(const LineRecord* lines, int from, int to, std::string_view wanted) {
  if (wanted.empty()) return std::nullopt;
  // There is nothing stored before line 1.
  for (int i = std::max(from, 1); i <= to; ++i) {
    const size_t at = FindIgnoringCase(LineView(lines[i - 1]), wanted);
    if (at != std::string_view::npos) return LineHit{i, at};
  }
  return std::nullopt;
}

int HitColumn(std::string_view line, size_t at) {
  const auto h = static_cast<std::ptrdiff_t>(at) + 1;
  return static_cast<int>(h - std::count(line.begin(), line.begin() + h, kHighlightMark));
}

ShownHit ShowHit(std::string_view line, size_t at, size_t length) {
  if (line.find(kLiteralMark) != std::string_view::npos) return ShownLiteralHit(line, at, length);
  return ShownHit{HitColumn(line, at), std::string(line.substr(at, length))};
}

void FindNext(const ChapterState& chapter, PagerState& state) {
  const int lineCount = chapter.lineCount;
  if (state.searchLine > lineCount) return;
  const std::string_view wanted = state.searchText;
  const std::optional<LineHit> hit = FindInLines(chapter.lines(), state.searchLine, lineCount, wanted);
  if (!hit) return;
  ShownHit shown = ShowHit(LineView(chapter.lines()[hit->line - 1]), hit->at, wanted.size());
  state.matchedText = std::move(shown.text);
  state.foundColumn = static_cast<int16_t>(shown.column);
  state.topLine = static_cast<int16_t>(hit->line);
  state.searchLine = static_cast<int16_t>(hit->line);
}

void GoToLine(Toolkit& tk, const ChapterState& chapter, PagerState& state) {
  const std::string typed =
      Prompt(tk, chapter.record.StatusFg, chapter.record.StatusBg, kGoToWindowRight, kGoToPrompt);
  if (const std::optional<int32_t> number = ConvertNumber(typed)) {
    state.topLine = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*number) & 0xFFFFu));
  }
  state.redrawRequested = true;
}

}  // namespace quire
