// Signal handlers of the reader; see signals.h. The handlers touch nothing
// but the flags below (and, on a second termination signal, the terminal
// settings through async-signal-safe calls), which is why these few values
// are the only mutable globals of the reader.
#include "platform/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/exit_chain.h"

namespace quire {
namespace {

volatile sig_atomic_t gBreakPending = 0;
volatile sig_atomic_t gTermination = 0;

bool gInstalled = false;
struct sigaction gFound[3];
constexpr int kSignals[3] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t gHaveTerminal = 0;
int gTerminalFd = -1;
struct termios gTerminalFound;
char gResetSequence[256];
size_t gResetLength = 0;

void OnInterrupt(int) { gBreakPending = 1; }

void OnTermination(int signalNumber) {
  if (gTermination != 0) {
    // The first signal is still being handled and another came: give the
    // terminal back here and end at once.
    if (gHaveTerminal) {
      if (gResetLength > 0) {
        ssize_t ignored = ::write(gTerminalFd, gResetSequence, gResetLength);
        (void)ignored;
      }
      ::tcsetattr(gTerminalFd, TCSANOW, &gTerminalFound);
    }
    ::_exit(128 + signalNumber);
  }
  gTermination = signalNumber;
}

}  // namespace

void InstallSignals() {
  if (gInstalled) return;
  for (int i = 0; i < 3; ++i) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = kSignals[i] == SIGINT ? OnInterrupt : OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking wait must wake up
    ::sigaction(kSignals[i], &action, &gFound[i]);
  }
  gInstalled = true;
}

void RemoveSignals() {
  if (!gInstalled) return;
  for (int i = 0; i < 3; ++i) ::sigaction(kSignals[i], &gFound[i], nullptr);
  gInstalled = false;
}

void RequestBreak() { gBreakPending = 1; }

void RequestTermination(int signalNumber) { gTermination = signalNumber; }

void CheckSignals() {
  if (gTermination != 0) Halt(128 + gTermination);
  if (gBreakPending != 0) {
    gBreakPending = 0;
    Halt(255);
  }
}

int PendingTermination() { return gTermination; }

void ClearPendingSignals() {
  gBreakPending = 0;
  gTermination = 0;
}

void RememberTerminalState(int fd, const char* resetSequence) {
  gHaveTerminal = 0;
  if (::tcgetattr(fd, &gTerminalFound) != 0) return;
  gTerminalFd = fd;
  gResetLength = 0;
  if (resetSequence != nullptr) {
    gResetLength = std::min(std::strlen(resetSequence), sizeof gResetSequence);
    std::memcpy(gResetSequence, resetSequence, gResetLength);
  }
  gHaveTerminal = 1;
}

void ForgetTerminalState() { gHaveTerminal = 0; }

}  // namespace quire
