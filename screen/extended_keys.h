// Which extended keys the key read passes on, and as which key codes: the
// scan codes of the mapped ranges as 128 + scan code, the scan codes 128..140
// (F11, F12 and their shifted forms) as scan code + 6; every other extended
// key is dropped. The one home of these ranges: the toolkit's key read turns
// strokes into codes with it, the headless terminal turns codes back into
// the strokes a script queues.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/terminal.h"

namespace quire {

// The key code of an extended key's scan code; nothing for one that is
// dropped.
std::optional<uint8_t> ExtendedKeyCode(uint8_t scan);

// The stroke the key read turns into this key code (1..255): an extended
// key where one gives the code, else the character itself (as Alt+keypad
// would type it).
KeyStroke StrokeOfKeyCode(uint8_t code);

}  // namespace quire
