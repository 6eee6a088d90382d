// The reader's stamp: 24 bytes in its read-only data that quire-bind patches
// with the book start offset when it binds a book. Start-up reads the offset;
// the unbound reader looks for the same stamp in the book file it is given.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "book/format.h"
#include "system/os_file.h"

namespace quire {

// The book start offset written into this reader's stamp: 0 when unbound.
int64_t BookStartOffset();

// The marker bytes, read from this reader's own stamp.
std::array<uint8_t, kStampMarkerSize> StampMarker();

// The book start offset of another file (BookStartInFile in
// book/bound_file.h), searched for with this reader's own marker: the offset
// field of the first stamp it holds when that is not 0; otherwise, for a
// file with a DOS "MZ" header, the end of its load image; otherwise none. A
// start at or past the end of the file (nothing appended) is none too.
// IoError when the file cannot be opened or read.
std::optional<int64_t> FindBookStart(const std::string& path);

// The same, read through a file already open (from its start; it is left
// open).
std::optional<int64_t> FindBookStart(OsFile& file);

}  // namespace quire
