// A look at the system's terminfo before the curses back-end takes the
// terminal: whether a terminal type is described there and whether it can
// place the cursor. Kept apart from the back-end because the terminfo
// header's capability names would clash with ordinary names.
#pragma once

namespace quire {

// True when terminfo describes the type; placesCursor then tells whether it
// has cursor addressing. fd: the terminal the description is for. Nothing is
// written, and the description is let go again.
bool TerminfoDescribes(const char* type, int fd, bool& placesCursor);

}  // namespace quire
