// The console routines the features use: the key wait that lets no mouse
// movement through, the red message bar, the console colours, the timed
// wait over the tick clock and the flush of keys typed ahead.
#pragma once

#include <cstdint>
#include <string_view>

#include "screen/toolkit.h"

namespace quire {

void WaitKey(Toolkit& tk);
void MessageBar(Toolkit& tk, std::string_view text);
void SetColours(Toolkit& tk, int fg, int bg);
void RestoreStartColours(Toolkit& tk);
// Waits the time (none when 0 or less), or until a key or a mouse button;
// a button is waited on until it is let go, and the key or the button's
// presses are taken.
void TimedWait(Toolkit& tk, int32_t milliseconds);
// Drops the keys typed ahead: the keyboard buffer's and the terminal's.
void FlushKeyboard(Toolkit& tk);

}  // namespace quire
