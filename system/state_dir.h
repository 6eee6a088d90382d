// The per-user state directory: where the reading positions are kept when
// the current directory cannot keep them (see reading_positions.h). It is
// $XDG_STATE_HOME/quire, or ~/.local/state/quire when that is not set, made
// with mode 0700 (its missing parents too) the first time positions go there.
// It is used only when it is the user's own and private, as the swap
// directory is (see private_dir.h): one that others may write, or that
// belongs to someone else, counts as none.
#pragma once

#include <string>

#include "system/settings.h"

namespace quire {

// The directory's path of the settings, whether it exists or not; empty
// when neither XDG_STATE_HOME nor HOME is set. A relative path in either
// counts as not set.
std::string StateDirectoryPath(const Settings& settings);

// The directory at `dir` (a StateDirectoryPath) when it exists and is fit
// to be used; empty otherwise.
std::string UsableStateDirectory(const std::string& dir);

// The directory at `dir`, made when missing. Throws IoError with the
// failure's code when it cannot be made (or `dir` is empty), and code 5,
// its text saying why, when the name holds something other than a private
// directory of this user.
std::string MakeStateDirectory(const std::string& dir);

}  // namespace quire
