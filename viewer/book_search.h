// The search of the whole book: every chapter that is not a command chapter
// read and unpacked into buffers of the search's own, in book order, and
// each line compared as find compares it. The open chapter is not touched.
// The "/" key's list of hits is built from the result; the benchmark of a
// book at the format's limits times it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "book/unpack_text.h"

namespace quire {

struct BookContext;

// The most hits a search keeps; the rest are only counted.
inline constexpr int kMaxKeptHits = 500;

// One line that holds the text: its chapter and line, its stored characters
// and the offset of the first occurrence in them.
struct BookHit {
  int chapter = 0;
  int16_t line = 0;
  std::string text;
  size_t at = 0;
};

struct BookSearchResult {
  std::vector<BookHit> hits;    // the first kMaxKeptHits, in book order
  int lineCount = 0;            // every line that holds the text
  int chapterCount = 0;         // the chapters those lines are in
  std::vector<int> unreadable;  // chapters whose text could not be read
};

// The search's buffers: a packed text and a line array of the format's
// sizes, taken once and kept for the next search.
struct BookSearchScratch {
  std::vector<uint8_t> packed;
  std::vector<LineRecord> lines;
};

// Searches every chapter of the book for `wanted`. A chapter whose text
// cannot be read whole (its record claims more than the format holds, the
// file ends early or a read fails) is named in `unreadable` and the search
// goes on.
BookSearchResult SearchBook(const BookContext& book, std::string_view wanted, BookSearchScratch& scratch);

}  // namespace quire
