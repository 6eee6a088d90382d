// The scrolling pick list: a framed box of up to 10 visible items with a
// selection bar, scroll arrows, paging and hot letters, driven by keys and
// the mouse. The chapter menu and the hypertext word list use it.
#pragma once

#include <cstdint>
#include <string_view>

#include "nav/pick_list_settings.h"
#include "screen/toolkit.h"

namespace quire {

// The most items the box shows at once; more scroll.
inline constexpr int kPickListRows = 10;

struct PickResult {
  uint8_t key;    // 13/133 a choice, 27/132 a cancel, or a key of ListOptions::alsoEnd
  int selection;  // 1..count
  int top;        // the item on the first row
};

// What a list may have beyond its items: a heading row above them, and
// keys that end it besides the four ending codes.
struct ListOptions {
  std::string_view heading;
  KeyCodes alsoEnd{};
};

// items: count strings of itemWidth + 1 bytes each (a length byte, then up to
// itemWidth characters); item i starts (itemWidth + 1) * (i - 1) bytes in.
// The box is placed, framed and coloured as `look` says. A heading takes the
// box's first row, in the hot letters' foreground, and is never selected.
PickResult PickFromList(Toolkit& tk, const PickListSettings& look, const uint8_t* items, int itemWidth,
                        int count, int selection, int top, const ListOptions& options = {});

// The defaults of the pick list's settings, for a colour display or not.
void InitPickList(PickListSettings& look, bool colourDisplay);

}  // namespace quire
