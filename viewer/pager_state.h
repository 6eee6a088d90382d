// The pager's working state for one visit to a chapter, handed to the line
// drawing, find, go to line and the hypertext lookup. The defaults are the
// values a visit starts with: entry sets only pageSize (and topLine when the
// reader resumes at a stored position).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quire {

struct PagerState {
  static constexpr int kMaxPageWords = 50;

  int16_t topLine = 1;
  int16_t bottomLine = 0;
  int16_t previousTop = 0;
  int16_t pageSize = 0;
  // The first line the next search reads; after a hit, the hit's line. The
  // pager sets it to the requested top line at the start of every pass and
  // to 1 before a fresh search.
  int16_t searchLine = 1;
  int16_t foundColumn = 0;
  std::string searchText;   // String[255]
  std::string matchedText;  // String[255]
  std::string currentWord;  // String[30]
  uint8_t wordCount = 0;
  std::array<std::string, kMaxPageWords + 1> pageWords;  // slots 1..wordCount, String[30]
  uint16_t entryNumber = 0;
  uint8_t statusMode = 1;
  bool redrawRequested = false;
  bool leaving = false;
};

}  // namespace quire
