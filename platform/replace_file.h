// Rewriting a small file whole so that it is never seen half written: the
// new contents go to a fresh file beside it, are flushed to the disk and then
// renamed over the old name in one step. A run killed at any moment leaves
// the old contents or the new ones under the name. Used for the reading
// positions file.
#pragma once

#include <cstddef>
#include <string>

namespace quire {

// Gives `path` exactly `size` bytes from `data`. An existing file that may
// not be written keeps its contents and the call fails as rewriting it in
// place would (IoError 5 for a read-only file, 150 on a read-only file
// system); every other failure throws IoError with its code as well. The
// new file keeps an existing file's permission bits. A file that may be
// written in a directory where no file may be made is rewritten in place.
void ReplaceFileContents(const std::string& path, const void* data, size_t size);

}  // namespace quire
