// The printer device: opened once at start-up and kept for the run, and its
// status read the way the printer service reports it (0 ready .. 4 I/O error).
#pragma once

#include <string>

namespace quire {

struct PrinterState {
  int port = 0;        // the first parallel port
  int fd = -1;         // the open device, file or pipe; -1 when none
  bool isPipe = false;
  std::string target;  // QUIRE_PRINTER, or /dev/lp0
};

}  // namespace quire
