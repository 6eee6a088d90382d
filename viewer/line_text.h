// The stored text of one chapter line as a string, for the units of the
// viewer that read lines (line drawing and find), and a literal line as it
// is drawn (which the EPUB edition shows the same way).
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "book/format.h"
#include "book/unpack_text.h"

namespace quire {

// A copy of the line's stored characters (LineView, in unpack_text.h, is
// the view of them).
inline std::string LineText(const LineRecord& record) { return std::string(LineView(record)); }

// A literal line as it is shown: the first tilde comes out and a blank goes
// back in before the last blank (at the start when there is none), so the
// line keeps its length and what follows its last blank keeps its columns.
// The other marks stay as they stand. A line with no tilde is not literal
// and comes back as it is.
inline std::string LiteralLineText(std::string work) {
  const size_t tilde = work.find(kLiteralMark);
  if (tilde == std::string::npos) return work;
  work.erase(tilde, 1);
  const size_t lastBlank = work.rfind(' ');
  work.insert(lastBlank == std::string::npos ? 0 : lastBlank, 1, ' ');
  return work;
}

// The bars of a line's hypertext word: the first bar, and the next one when
// it lies at most kMaxWord characters after it, so that the word between
// fits its String[30]. Without that second bar the line frames no word.
struct WordBars {
  size_t first = 0;
  std::optional<size_t> second;
};

inline std::optional<WordBars> FindWordBars(std::string_view work) {
  const size_t first = work.find(kWordMark);
  if (first == std::string_view::npos) return std::nullopt;
  WordBars bars{first, std::nullopt};
  const size_t second = work.find(kWordMark, first + 1);
  if (second != std::string_view::npos && second - first <= static_cast<size_t>(kMaxWord))
    bars.second = second;
  return bars;
}

}  // namespace quire
