// The self-check at start: the program's own file is summed over its first
// 512 bytes and the 512 bytes that end 6 bytes before its end, and the total
// compared with the 32-bit sum in its last four bytes. A damaged copy shows
// a warning for ten seconds and ends the run with exit code 0. Start-up
// calls it quietly; the visible form shows its progress in a small window.
#pragma once

#include <cstdint>
#include <string>

#include "screen/toolkit.h"
#include "system/os_file.h"

namespace quire {

// Returns only when the sums agree; otherwise ends the run through Halt(0).
// A file that cannot be opened, sought or read throws IoError.
void VerifySelf(Toolkit& tk, const std::string& path, bool quiet);

// The same, read through the file already open (left open); path names it
// in the messages.
void VerifySelf(Toolkit& tk, OsFile& file, const std::string& path, bool quiet);

}  // namespace quire
