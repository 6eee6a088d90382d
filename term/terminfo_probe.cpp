// The terminfo of the curses back-end; see terminfo_probe.h.
#include "term/terminfo_probe.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

namespace quire {

bool TerminfoDescribes(const char* type, int fd, bool& placesCursor) {
  TERMINAL* before = cur_term;
  int status = 0;
  if (setupterm(type, fd, &status) != OK || status != 1) {
    set_curterm(before);
    return false;
  }
  const char* cup = tigetstr("cup");
  placesCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1) && *cup != 0;
  TERMINAL* probe = cur_term;
  set_curterm(before);
  del_curterm(probe);
  return true;
}

namespace {
TERMINAL* inUse = nullptr;
}  // namespace

bool UseTerminfo(const char* type, int fd) {
  ReleaseTerminfo();
  int status = 0;
  if (setupterm(type, fd, &status) != OK || status != 1) return false;
  inUse = cur_term;
  return true;
}

void ReleaseTerminfo() {
  if (inUse == nullptr) return;
  if (cur_term == inUse) set_curterm(nullptr);
  del_curterm(inUse);
  inUse = nullptr;
}

}  // namespace quire
