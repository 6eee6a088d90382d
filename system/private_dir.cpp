// The private-directory test; see private_dir.h. Called by the swap
// directory and the state directory.
#include "system/private_dir.h"

#include <unistd.h>

namespace quire {

const char* PrivateDirectoryRefusal(const struct stat& st) {
  if (!S_ISDIR(st.st_mode)) return "is not a directory";
  if (st.st_uid != ::geteuid()) return "belongs to another user";
  if ((st.st_mode & 077) != 0) return "is open to other users";
  return nullptr;
}

}  // namespace quire
