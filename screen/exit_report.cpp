// The abnormal-exit report; see exit_report.h. Ctrl-C arrives here as exit
// code 255, a failed file operation as its run-time code with the error
// address set. A run ended by SIGTERM or SIGHUP is given back quietly: the
// user asked for the end, or the terminal is gone.
#include "screen/exit_report.h"

#include <string_view>

#include "screen/console.h"
#include "system/signals.h"
#include "system/text.h"

namespace quire {
namespace {

// The report's message is held in a string of this capacity.
constexpr size_t kMessageLimit = 60;
// The exit code Ctrl-Break leaves.
constexpr uint16_t kBreakCode = 255;

struct ErrorEntry {
  uint16_t code;
  std::string_view text;
};

// DOS error codes 1..18, input/output errors 100..106, critical device
// errors 150..162, fatal run-time errors 200..214.
constexpr ErrorEntry kErrorTexts[] = {
    {0, "OK"},
    {1, "Invalid function number"},
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "Access denied"},
    {6, "Invalid file handle"},
    {7, "Memory control blocks destroyed"},
    {8, "Not enough memory"},
    {9, "Invalid memory block address"},
    {10, "Invalid DOS environment"},
    {11, "Invalid format"},
    {12, "Invalid file access code"},
    {13, "Invalid access code"},
    {15, "Invalid Drive Specificiation"},
    {16, "Cannot remove current directory"},
    {17, "Cannot rename across drives"},
    {18, "No more files"},
    {100, "Disk read error (end of file?)"},
    {101, "Disk write error (full?)"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Invalid numeric format"},
    {150, "Disk is write protected"},
    {151, "Unknown unit"},
    {152, "Drive not Ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive structure length"},
    {156, "Disk seek error"},
    {157, "Unknown media type"},
    {158, "Sector not found"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check error"},
    {202, "Stack overflow error"},
    {203, "Heap overflow error"},
    {204, "Invalid pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Invalid floating point operation"},
    {208, "Overlay manager not installed"},
    {209, "Overlay file read error"},
    {210, "Object not initialized"},
    {211, "Call to abstract method"},
    {212, "Stream registration error"},
    {213, "Collection index out of range"},
    {214, "Collection overflow error"},
};

}  // namespace

std::string ErrorText(uint16_t code) {
  for (const ErrorEntry& entry : kErrorTexts)
    if (entry.code == code) return std::string(entry.text);
  return "Unknown Error Condition";
}

std::string ExitMessage(const ExitState& state) {
  std::string message = "Abnormal exit: - ";
  if (state.exitCode == kBreakCode) {
    message += "BREAK Key pressed.";
  } else {
    message += "Error: " + IntToStr(state.exitCode) + " - " + ErrorText(state.exitCode);
  }
  if (message.size() > kMessageLimit) message.resize(kMessageLimit);
  return message;
}

void ExitReport(Toolkit& tk, ExitState& state) {
  if (state.exitCode == 0 && !state.errorAddressSet) {
    // A clean end: the procedures installed before this one carry on.
    state.processExitCode = 0;
    return;
  }
  const int signalNumber = PendingTermination();
  if (signalNumber == 0) {
    // The terminal is the program's standard output already; the message
    // goes to the bar, which waits for a key. Ctrl-C there dismisses it.
    try {
      MessageBar(tk, ExitMessage(state));
    } catch (const ProgramHalt&) {
    }
  }
  ShowCursor(tk);
  RestoreScreenMode(tk);
  state.processExitCode = signalNumber != 0 ? 128 + signalNumber : 1;
  state.finished = true;
}

void InstallExitReport(ExitChain& chain, Toolkit& tk) {
  chain.Install([&tk](ExitState& state) { ExitReport(tk, state); });
}

}  // namespace quire
