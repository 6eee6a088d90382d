// The pick list's placement, frame and colours, kept between calls. The
// chapter menu sets them from the book; the hypertext word list uses them as
// they stand.
#pragma once

#include <cstdint>

namespace quire {

struct PickListSettings {
  uint8_t column = 0;  // left column of the box; 0 = centred
  uint8_t topRow = 0;  // row of the box's top frame; 0 = row 7
  uint8_t frameStyle = 1;
  uint8_t frameFg = 14, frameBg = 1;
  uint8_t itemFg = 7, itemBg = 1;
  uint8_t barFg = 15, barBg = 4;
  uint8_t hotFg = 15;
};

}  // namespace quire
