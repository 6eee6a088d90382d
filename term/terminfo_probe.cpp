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

namespace {
// Where the terminal library's output of Padded goes: tputs hands its bytes
// to a plain function, one at a time.
std::string* paddedSink = nullptr;
int TakePaddedByte(int c) {
  paddedSink->push_back(static_cast<char>(c));
  return c;
}
}  // namespace

std::string Padded(const std::string& capability, int affectedLines) {
  std::string out;
  if (capability.empty()) return out;
  paddedSink = &out;
  tputs(capability.c_str(), affectedLines, TakePaddedByte);
  paddedSink = nullptr;
  return out;
}

void ReleaseTerminfo() {
  if (inUse == nullptr) return;
  if (cur_term == inUse) set_curterm(nullptr);
  del_curterm(inUse);
  inUse = nullptr;
}

}  // namespace quire
