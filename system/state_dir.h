// The per-user state directory: where the reading positions are kept when
// the current directory cannot keep them (see reading_positions.h). It is
// $XDG_STATE_HOME/quire, or ~/.local/state/quire when that is not set, made
// with mode 0700 (its missing parents too) the first time positions go there.
#pragma once

#include <string>

namespace quire {

// The directory's path, whether it exists or not; empty when neither
// XDG_STATE_HOME nor HOME is set. A relative path in either counts as not
// set.
std::string StateDirectoryPath();

// The directory, made when missing. Throws IoError with the failure's code
// when it cannot be made, and code 5 when the name holds something other
// than a directory of this user.
std::string MakeStateDirectory();

}  // namespace quire
