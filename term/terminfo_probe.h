// The system's terminfo for the curses back-end: whether a terminal type is
// described there and whether it can place the cursor, and the description
// in use while the back-end has the terminal. Kept apart from the back-end
// because the terminfo header's capability names would clash with ordinary
// names.
#pragma once

namespace quire {

// True when terminfo describes the type; placesCursor then tells whether it
// has cursor addressing. fd: the terminal the description is for. Nothing is
// written, and the description is let go again.
bool TerminfoDescribes(const char* type, int fd, bool& placesCursor);

// Makes the type's description the one in use (the capabilities the
// back-end looks up then come from it); false when there is none. The
// description is kept until ReleaseTerminfo.
bool UseTerminfo(const char* type, int fd);
void ReleaseTerminfo();

}  // namespace quire
