// The printer device: opened once at start-up and kept for the run, and its
// status read the way the printer service reports it (0 ready .. 4 I/O error).
// The device is QUIRE_PRINTER (a device or file path, or "|command" for a
// spooler fed through a pipe), else /dev/lp0. A spooler is started with the
// first page printed, so that a run that prints nothing starts none, and is
// ended at the close when it does not finish soon after its input. Printing
// and saving call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "system/replace_file.h"
#include "system/settings.h"

namespace quire {

struct PrinterState {
  int fd = -1;  // the open device, file or pipe; -1 when none
  bool isPipe = false;
  bool device = false;    // a character device (a printer port), which takes the book's own bytes
  bool started = false;   // the spooler has been started (or tried)
  int spoolerPid = -1;    // the command reading the pipe
  bool cutShort = false;  // a write was given up for Ctrl-C or a termination
  std::string target;     // QUIRE_PRINTER, or /dev/lp0
};

// The printer of the settings (QUIRE_PRINTER), else /dev/lp0.
std::string PrinterTarget(const Settings& settings);
// Opens `target` for the run: "|command" is kept for StartPrinter; any
// other target is opened for writing (a file that is not there is made,
// except for the default device). A target that cannot be opened leaves fd
// at -1: no printer. So does a name that is a symbolic link to anything but
// a character device, and the file `book` (the book being read, under any
// of its names), which printing would damage.
void OpenPrinterDevice(PrinterState& printer, const std::string& target, const FileIdentity& book = {});
// Starts a spooler not yet started: the command through /bin/sh, in a
// process group of its own, with a pipe to its input. Printing calls it
// before it asks whether the printer is ready; one that cannot be started
// is no printer. Nothing for any other target.
void StartPrinter(PrinterState& printer);
// The status byte as the printer service gives it: bit 7 not busy, bit 5
// out of paper, bit 4 selected, bit 3 I/O error. From the parallel-port
// driver where the device is a parallel port; a file, another device, a
// spooler not yet started or a pipe whose reader is there is ready (144); no
// printer reads as 0.
uint8_t PrinterStatusByte(const PrinterState& printer);
// Writes every byte (starting a spooler first), or throws IoError. A Ctrl-C or a termination signal
// while it writes (a printer that takes nothing blocks it) ends the run:
// ProgramHalt, as at every wait of the reader.
void WritePrinter(PrinterState& printer, const void* data, size_t count);
// Closes the device. A spooler has its input closed and up to two seconds
// to finish; then, or at once when a write was given up, Ctrl-C or a signal
// cuts the wait short, its process group is ended and it is waited for.
void ClosePrinterDevice(PrinterState& printer);

}  // namespace quire
