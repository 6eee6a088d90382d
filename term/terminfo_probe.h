// The system's terminfo for the curses back-end: whether a terminal type is
// described there and whether it can place the cursor, and the description
// in use while the back-end has the terminal. Kept apart from the back-end
// because the terminfo header's capability names would clash with ordinary
// names.
#pragma once

#include <string>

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

// The bytes of a capability (its parameters already filled in) as the
// terminal in use takes them: its padding markers ("$<5>") applied by the
// terminal library, as delays where the terminal needs them and taken out
// where it does not. affectedLines: how many lines the capability works on,
// for padding that grows with them.
std::string Padded(const std::string& capability, int affectedLines = 1);

}  // namespace quire
