// The file-name probe; see file_probe.h.
#include "system/file_probe.h"

#include <fcntl.h>
#include <unistd.h>

namespace quire {

bool ProbeCreateFile(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

}  // namespace quire
