// The scrolling pick list: a framed box of up to 10 visible items with a
// selection bar, scroll arrows, paging and hot letters, driven by keys and
// the mouse. The chapter menu and the hypertext word list use it.
#pragma once

#include <cstdint>

#include "nav/pick_list_settings.h"

namespace quire {

struct Toolkit;

struct PickResult {
  uint8_t key;    // 13/133 a choice, 27/132 a cancel
  int selection;  // 1..count
  int top;        // the item on the first row
};

// items: count strings of itemWidth + 1 bytes each (a length byte, then up to
// itemWidth characters); item i starts (itemWidth + 1) * (i - 1) bytes in.
// The box is placed, framed and coloured as `look` says.
PickResult PickFromList(Toolkit& tk, const PickListSettings& look, const uint8_t* items, int itemWidth,
                        int count, int selection, int top);

// The defaults of the pick list's settings, for a colour display or not.
void InitPickList(PickListSettings& look, bool colourDisplay);

}  // namespace quire
