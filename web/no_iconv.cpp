// The web edition's character-set converter: none. In a browser the
// reader's text always goes out as UTF-8 (the page's locale is a UTF-8
// one), which the reader writes without a converter, so the C library's
// converter and its tables of every other character set, a third of the
// WebAssembly, are left out of the page: these take their place, and
// opening a converter fails, as it does for a set the system lacks.
#include <errno.h>
#include <iconv.h>

#include <cstddef>

extern "C" {

iconv_t iconv_open(const char*, const char*) {
  errno = EINVAL;
  return reinterpret_cast<iconv_t>(-1);
}

size_t iconv(iconv_t, char**, size_t*, char**, size_t*) {
  errno = EBADF;
  return static_cast<size_t>(-1);
}

int iconv_close(iconv_t) { return 0; }

}  // extern "C"
