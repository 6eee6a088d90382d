// Ctrl-C and the signals that end a run. SIGINT stands for Ctrl-Break: its
// handler only raises a flag, and the next toolkit call that waits for input
// ends the run with exit code 255, which the exit report shows as "BREAK Key
// pressed.". SIGTERM, SIGHUP and SIGQUIT (Ctrl-\) end the run the same way
// with exit code 128 + the signal, the exit report staying silent and the
// terminal given back. A second SIGTERM or SIGQUIT, while the first is still
// being handled, ends the run at once (a repeated hang-up does not). Ctrl-Z
// gives the terminal back before the program stops and has it taken over
// again when the program goes on. The curses terminal installs the handlers;
// the toolkit's waits check the flags.
#pragma once

namespace quire {

// Takes over SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGTSTP, and ignores
// SIGXFSZ so that a file-size limit fails the write instead of killing the
// run (idempotent).
void InstallSignals();

// What SIGINT does: marks a Ctrl-Break as pending.
void RequestBreak();
// How many Ctrl-Breaks have arrived in the run, acted on or not: the curses
// back-end's size notice lets the exit report's key through after one.
int BreakCount();
// Marks the run as ending as the signal would end it (the terminal found
// gone ends it as a hang-up). A signal that comes after this is the first
// one: it does not end the run at once as a second one does.
void RequestTermination(int signalNumber);

// Called by every toolkit wait: a pending termination throws
// ProgramHalt{128 + signal}, a pending Ctrl-Break ProgramHalt{255} (and is
// then no longer pending).
void CheckSignals();

// The signal that ends the run, or 0. Stays set once raised, so that the
// exit report knows to stay silent.
int PendingTermination();
// Whether a Ctrl-Break is waiting for the next check.
bool BreakPending();
// For a system call cut short by a signal, before it is tried again: a
// pending termination ends the run here (ProgramHalt{128 + signal}), so that
// an open or a write that would block for ever cannot keep the run alive.
inline void CheckTermination() {
  if (PendingTermination() != 0) CheckSignals();
}

// While one of these lives, a write beyond the file-size limit fails with
// its error (EFBIG) instead of ending the process through SIGXFSZ.
class FileSizeSignalIgnored {
 public:
  FileSizeSignalIgnored();
  ~FileSizeSignalIgnored();
  FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
  FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;
};
// Forgets pending Ctrl-Breaks and terminations (a fresh run in a test).
void ClearPendingSignals();

// The terminal back-end registers the terminal settings found at start
// (before it changes them) and the bytes that undo its modes, so that a
// second termination signal, arriving while the first is still being
// handled, can give the terminal back from the handler itself before the
// process ends.
void RememberTerminalState(int fd);
// The descriptor a second termination signal writes those bytes through
// (the terminal opened again, so that the write never waits on a terminal
// that takes nothing), in place of fd; -1 for fd itself. Ctrl-Z writes
// them through fd, waiting as long as the terminal takes.
void RememberTerminalOutput(int fd);
void RememberTerminalReset(const char* resetSequence);
void ForgetTerminalState();
// Whether the program holds the terminal now (false while a child program
// has it): only then do the handlers give it back themselves.
void SetTerminalHeld(bool held);
// True once after the program went on from a Ctrl-Z stop in which the
// handler gave the terminal back: the back-end must take it over again.
bool TakeContinuedAfterStop();

}  // namespace quire
