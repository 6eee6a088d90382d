// The file-name probes of saving: may fail by design. They tell whether a
// file of a name (or matching a wild-card name) is there, and whether a new
// file of a name could be made, making it and removing it again, without
// ending the run when it cannot.
#pragma once

#include <string>

namespace quire {

// Whether a file or directory of that name is there (a link counts as what
// it is, not followed). In the last part of the name "*" stands for any run
// of characters and "?" for any one, as in a directory search; a wild card
// in the directory part finds nothing. Any failure of the probe reads as
// false.
bool FileExists(const std::string& name);

// True when a file of that name did not exist and could be created; the
// file is removed again. Never follows a link at the name.
bool ProbeCreateFile(const std::string& name);

}  // namespace quire
