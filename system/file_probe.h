// The file-name probe of saving: may fail by design. It tells whether a new
// file of a name could be made, making it and removing it again, without
// ending the run when it cannot.
#pragma once

#include <string>

namespace quire {

// True when a file of that name did not exist and could be created; the
// file is removed again. Never follows a link at the name.
bool ProbeCreateFile(const std::string& name);

}  // namespace quire
