// Signal handlers of the reader; see signals.h. The handlers touch nothing
// but the flags below (and, on Ctrl-Z or a second termination signal, the
// terminal through async-signal-safe calls), which is why these few values
// are the only mutable globals of the reader.
#include "system/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "system/exit_chain.h"

namespace quire {
namespace {

volatile sig_atomic_t gBreakPending = 0;
volatile sig_atomic_t gBreakCount = 0;
volatile sig_atomic_t gTermination = 0;
// A termination signal has come, as against an end the program asked for
// itself (a terminal found gone).
volatile sig_atomic_t gTerminationSignalled = 0;

bool gInstalled = false;
// The scopes that ignore SIGXFSZ, and its disposition before the outermost.
int gFileSizeScopes = 0;
struct sigaction gFileSizeScopeFound;
constexpr int kSignalCount = 5;
// Ctrl-\ (SIGQUIT) ends the run like SIGTERM, with the terminal given back.
constexpr int kSignals[kSignalCount] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

volatile sig_atomic_t gHaveTerminal = 0;
volatile sig_atomic_t gHeld = 0;
volatile sig_atomic_t gContinued = 0;
int gTerminalFd = -1;
int gTerminalOutputFd = -1;  // where the handler writes the reset: one that never waits, where there is one
struct termios gTerminalFound;
char gResetSequence[256];
size_t gResetLength = 0;

void OnInterrupt(int) {
  gBreakPending = 1;
  gBreakCount = gBreakCount + 1;
}

// Gives the terminal back from a handler, writing through `fd`:
// async-signal-safe calls only.
void GiveTerminalBack(int fd) {
  if (!gHaveTerminal || !gHeld) return;
  if (gResetLength > 0) {
    ssize_t ignored = ::write(fd, gResetSequence, gResetLength);
    (void)ignored;
  }
  ::tcsetattr(gTerminalFd, TCSADRAIN, &gTerminalFound);
}

void OnTermination(int signalNumber) {
  // The first signal is still being handled and another came: give the
  // terminal back here and end at once. A hang-up never does: closing a
  // window signals it more than once (the system, the shell), and there is
  // no terminal left to give back; the run ends in order, keeping what it
  // keeps on the way out.
  if (gTerminationSignalled != 0 && signalNumber != SIGHUP) {
    // Through the descriptor that never waits: the run may be ending
    // because the terminal takes nothing.
    GiveTerminalBack(gTerminalOutputFd);
    ::_exit(128 + signalNumber);
  }
  gTerminationSignalled = 1;
  if (gTermination == 0) gTermination = signalNumber;
}

void OnStop(int) {
  const int savedErrno = errno;
  const bool gaveBack = gHaveTerminal && gHeld;
  // Every byte, however long the terminal takes: the shell gets it next.
  GiveTerminalBack(gTerminalFd);
  ::kill(::getpid(), SIGSTOP);
  // Here the program goes on again.
  if (gaveBack) gContinued = 1;
  errno = savedErrno;
}

}  // namespace

void InstallSignals() {
  if (gInstalled) return;
  for (int i = 0; i < kSignalCount; ++i) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = kSignals[i] == SIGINT ? OnInterrupt : kSignals[i] == SIGTSTP ? OnStop : OnTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking wait must wake up
    ::sigaction(kSignals[i], &action, nullptr);
  }
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, nullptr);
  gInstalled = true;
}

void RequestBreak() {
  gBreakPending = 1;
  gBreakCount = gBreakCount + 1;
}

int BreakCount() { return gBreakCount; }

void RequestTermination(int signalNumber) { gTermination = signalNumber; }

void CheckSignals() {
  if (gTermination != 0) Halt(128 + gTermination);
  if (gBreakPending != 0) {
    gBreakPending = 0;
    Halt(255);
  }
}

int PendingTermination() { return gTermination; }

bool BreakPending() { return gBreakPending != 0; }

FileSizeSignalIgnored::FileSizeSignalIgnored() {
  if (gFileSizeScopes++ > 0) return;
  struct sigaction ignore;
  std::memset(&ignore, 0, sizeof ignore);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGXFSZ, &ignore, &gFileSizeScopeFound);
}

FileSizeSignalIgnored::~FileSizeSignalIgnored() {
  if (--gFileSizeScopes == 0) ::sigaction(SIGXFSZ, &gFileSizeScopeFound, nullptr);
}

void ClearPendingSignals() {
  gBreakPending = 0;
  gTermination = 0;
  gTerminationSignalled = 0;
}

void RememberTerminalState(int fd) {
  gHaveTerminal = 0;
  gResetLength = 0;
  if (::tcgetattr(fd, &gTerminalFound) != 0) return;
  gTerminalFd = fd;
  gTerminalOutputFd = fd;
  gHaveTerminal = 1;
}

void RememberTerminalOutput(int fd) { gTerminalOutputFd = fd >= 0 ? fd : gTerminalFd; }

void RememberTerminalReset(const char* resetSequence) {
  const sig_atomic_t had = gHaveTerminal;
  gHaveTerminal = 0;  // the handler must not see a half-copied sequence
  gResetLength = 0;
  if (resetSequence != nullptr) {
    const size_t length = std::min(std::strlen(resetSequence), sizeof gResetSequence);
    // NOLINTNEXTLINE(bugprone-not-null-terminated-result): a counted byte buffer, written with gResetLength
    std::memcpy(gResetSequence, resetSequence, length);
    gResetLength = length;
  }
  gHaveTerminal = had;
}

void ForgetTerminalState() {
  gHaveTerminal = 0;
  gHeld = 0;
}

void SetTerminalHeld(bool held) { gHeld = held ? 1 : 0; }

bool TakeContinuedAfterStop() {
  if (gContinued == 0) return false;
  gContinued = 0;
  return true;
}

}  // namespace quire
