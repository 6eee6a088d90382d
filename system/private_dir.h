// The test a directory passes before the reader keeps its private files in
// it (the swap directory, the state directory): a real directory, not a
// link to one, that belongs to this user and that no one else may enter.
// A directory another user can write could hold a link planted under the
// name of one of the reader's files.
#pragma once

#include <sys/stat.h>

namespace quire {

// Why the directory that `st` describes (from lstat or fstat) is refused,
// or null when it is fit.
const char* PrivateDirectoryRefusal(const struct stat& st);

}  // namespace quire
