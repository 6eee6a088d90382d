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

#include "app/program.h"
#include "platform/console.h"
#include "platform/toolkit.h"
#include "viewer/line_text.h"
#include "viewer/pager_state.h"

namespace quire {

namespace {

// Prompt windows on row 25: find takes columns 1..40, go to line 1..12.
constexpr int kFindWindowRight = 40;
constexpr int kGoToWindowRight = 12;
constexpr int kPromptRow = 25;
constexpr int kTypingColumn = 8;
constexpr size_t kMaxTyped = 255;

constexpr std::string_view kFindPrompt = "Find : ";
constexpr std::string_view kGoToPrompt = "Line # ";

// Asks on row 25 in the status colours and returns the typed line.
std::string Prompt(Program& p, int windowRight, std::string_view prompt) {
  const ChapterSettings& cs = p.chapter.settings;
  OpenWindow(p.tk, 1, kPromptRow, windowRight, kPromptRow, cs.StatusFg, cs.StatusBg, 0);
  WriteAt(p.tk, 1, kPromptRow, cs.StatusFg, cs.StatusBg, prompt);
  PlaceCursor(p.tk, kTypingColumn, kPromptRow);
  // The cursor shows where typing goes; closing the window hides it again.
  ShowCursor(p.tk);
  SetColours(p.tk, cs.StatusFg, cs.StatusBg);
  std::string typed = ReadTypedLine(p.tk);
  if (typed.size() > kMaxTyped) typed.resize(kMaxTyped);
  CloseWindow(p.tk);
  return typed;
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A whole number read as the run time's number conversion reads it:
// leading blanks, an optional sign, then decimal digits or "$" and
// hexadecimal digits, nothing after them, within the signed 32-bit range.
std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;
  const int64_t limit = negative ? INT64_C(2147483648) : INT64_C(2147483647);
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = hex ? HexValue(text[i]) : (IsDecimal(text[i]) ? text[i] - '0' : -1);
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + digit;
    if (value > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

}  // namespace

void FindText(Program& p, PagerState& state) {
  state.searchText = Prompt(p, kFindWindowRight, kFindPrompt);
  FindNext(p, state);
}

void FindNext(Program& p, PagerState& state) {
  const int lineCount = p.chapter.lineCount;
  if (state.searchLine > lineCount || state.searchText.empty()) return;
  const std::string wanted = UpperCase(state.searchText);
  // A search asked to start before the first line starts on it: there is
  // nothing stored before line 1.
  for (int i = std::max<int>(state.searchLine, 1); i <= lineCount; ++i) {
    const std::string line = LineText(p.chapter.lines()[i - 1]);
    const size_t at = UpperCase(line).find(wanted);
    if (at == std::string::npos) continue;
    const int h = static_cast<int>(at) + 1;
    state.matchedText = line.substr(at, state.searchText.size());
    state.topLine = static_cast<int16_t>(i);
    state.searchLine = static_cast<int16_t>(i);
    state.foundColumn = static_cast<int16_t>(
        h - std::count(line.begin(), line.begin() + h, '`'));
    return;
  }
}

void GoToLine(Program& p, PagerState& state) {
  const std::string typed = Prompt(p, kGoToWindowRight, kGoToPrompt);
  if (const std::optional<int32_t> number = ParseWholeNumber(typed)) {
    state.topLine = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(*number) & 0xFFFFu));
  }
  state.redrawRequested = true;
}

}  // namespace quire
