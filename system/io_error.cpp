// Maps the operating system's error numbers to the run-time codes that the
// exit report knows, so that a failure reads the same as it always has.
#include "system/io_error.h"

#include <cerrno>
#include <cstring>

#include "system/quoted_name.h"

namespace quire {

int RunTimeCodeForErrno(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case EINVAL: return 12;
    case EXDEV: return 17;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    case EROFS: return 150;
    case ENXIO:
    case ENODEV: return 152;
    case ESPIPE: return 156;
    default: return 162;  // EIO and every error not named above
  }
}

void ThrowErrno(const std::string& operation, const std::string& path) {
  const int err = errno;
  throw IoError(RunTimeCodeForErrno(err), operation + " " + QuotedName(path) + ": " + std::strerror(err));
}

}  // namespace quire
