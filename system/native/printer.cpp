// The printer device over a parallel port, a file or a spooler pipe; see
// system/printer.h. The terminal reader's alone: the web edition hands what
// it prints to its page instead (web/web_printer.cpp).
#include "system/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/lp.h>
#endif

#include <cerrno>
#include <cstdlib>

#include "system/io_error.h"
#include "system/os_file.h"
#include "system/process.h"
#include "system/signals.h"
#include "system/spawn_attributes.h"

extern char** environ;

namespace quire {

namespace {

constexpr char kDefaultPrinter[] = "/dev/lp0";
constexpr uint8_t kReadyStatus = 144;  // not busy, selected
// How long a spooler whose input has been closed may take to finish, and
// then to go after it has been asked to end, in steps of kWaitStep. A
// spooler takes its input at once and hands it on; one still running after
// this is one that would hold the end of the run.
constexpr int kSpoolerGraceMs = 2000;
constexpr int kSpoolerEndMs = 500;
constexpr int kWaitStepMs = 10;

// Waits up to `ms` for the child to end, reaping it; false when it still
// runs. A Ctrl-C or a termination signal cuts the wait short when
// `interruptible`.
bool WaitForChild(pid_t pid, int ms, bool interruptible) {
  for (int waited = 0;; waited += kWaitStepMs) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (waited >= ms || (interruptible && (PendingTermination() != 0 || BreakPending()))) return false;
    const timespec step{0, kWaitStepMs * 1000000L};
    ::nanosleep(&step, nullptr);
  }
}

// The spooler's input is closed: it gets its time to take the rest when
// `grace`, then its process group is asked to end, then made to.
void EndSpooler(pid_t pid, bool grace) {
  if (grace && WaitForChild(pid, kSpoolerGraceMs, true)) return;
  ::kill(-pid, SIGTERM);
  if (WaitForChild(pid, kSpoolerEndMs, false)) return;
  ::kill(-pid, SIGKILL);
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

void OpenSpooler(PrinterState& printer, const std::string& command) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  // Its own process group: the keyboard's interrupt is the reader's, not
  // the spooler's.
  posix_spawnattr_t attr;
  if (!InitChildSpawnAttributes(attr, POSIX_SPAWN_SETPGROUP)) {
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    ::close(ends[1]);
    return;
  }
  posix_spawnattr_setpgroup(&attr, 0);
  const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char* const*>(argv), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[0]);
  if (err != 0) {
    ::close(ends[1]);
    return;
  }
  printer.fd = ends[1];
  printer.spoolerPid = pid;
}

// Opens the printer's name without following a link at it: a link planted
// where the pages go (a shared folder) would have them appended to any file
// the user may write. A link to a character device (a printer port under a
// name of its own) is followed, and what it opened must still be one.
int OpenPrinterTarget(const std::string& target, int flags) {
  const int fd = ::open(target.c_str(), flags | O_NOFOLLOW, 0644);
  if (fd >= 0 || errno != ELOOP) return fd;
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return -1;
  const int linked = ::open(target.c_str(), flags & ~O_CREAT);
  if (linked < 0) return -1;
  if (::fstat(linked, &st) != 0 || !S_ISCHR(st.st_mode)) {
    ::close(linked);
    return -1;
  }
  return linked;
}

}  // namespace

std::string PrinterTarget(const Settings& settings) {
  return !settings.printer.empty() ? settings.printer : std::string(kDefaultPrinter);
}

void OpenPrinterDevice(PrinterState& printer, const std::string& target, const FileIdentity& book) {
  printer.target = target;
  printer.fd = -1;
  printer.isPipe = false;
  printer.device = false;
  printer.started = false;
  printer.spoolerPid = -1;
  printer.cutShort = false;
  if (target.empty()) return;
  if (target[0] == '|') {
    printer.isPipe = true;
    return;
  }
  // Not blocking on the open: a device or pipe with no one behind it is
  // simply no printer.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (target != kDefaultPrinter) flags |= O_CREAT;
  const int fd = OpenPrinterTarget(target, flags);
  if (fd < 0) return;
  struct stat st {};
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0 || ::fstat(fd, &st) != 0 || book.Is(st)) {
    ::close(fd);
    return;
  }
  printer.device = S_ISCHR(st.st_mode);
  printer.fd = fd;
}

void StartPrinter(PrinterState& printer) {
  if (!printer.isPipe || printer.started) return;
  printer.started = true;
  OpenSpooler(printer, printer.target.substr(1));
}

uint8_t PrinterStatusByte(const PrinterState& printer) {
  if (printer.isPipe && !printer.started) return kReadyStatus;
  if (printer.fd < 0) return 0;
  if (printer.isPipe) {
    pollfd check{printer.fd, POLLOUT, 0};
    if (::poll(&check, 1, 0) == 1 && (check.revents & (POLLERR | POLLHUP)) != 0) return 0;
    return kReadyStatus;
  }
#ifdef __linux__
  struct stat st {};
  if (::fstat(printer.fd, &st) == 0 && S_ISCHR(st.st_mode)) {
    int port = 0;
    if (::ioctl(printer.fd, LPGETSTATUS, &port) == 0) {
      // The port's status register has the error and acknowledge lines
      // active low; the printer service gives them the other way round.
      return static_cast<uint8_t>((port & 0xF8) ^ 0x48);
    }
  }
#endif
  return kReadyStatus;
}

void WritePrinter(PrinterState& printer, const void* data, size_t count) {
  StartPrinter(printer);
  if (printer.fd < 0) throw IoError(103, "printer not open");
  // A spooler that has gone must fail the write, not end the reader
  // through SIGPIPE.
  sigset_t pipeSignal;
  sigset_t old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  int err = 0;
  bool stopped = false;
  // A printer or spooler that takes nothing blocks the write: Ctrl-C or a
  // termination signal wakes it and ends the run (checked before every
  // write, since a signal may come after part of the bytes went out).
  const auto goOn = [] { return PendingTermination() == 0 && !BreakPending(); };
  if (count > 0 && !goOn()) {
    stopped = true;
  } else if (WriteAll(printer.fd, data, count, goOn) < count) {
    if (errno == EINTR) {
      stopped = true;
    } else {
      err = errno != 0 ? errno : ENOSPC;
    }
  }
  if (err == EPIPE) {
    const timespec none{0, 0};
    sigset_t pending;
    sigpending(&pending);
    if (sigismember(&pending, SIGPIPE) && !sigismember(&old, SIGPIPE))
      ::sigtimedwait(&pipeSignal, nullptr, &none);
  }
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (stopped) {
    printer.cutShort = true;
    CheckSignals();
  }
  if (err != 0) {
    errno = err;
    ThrowErrno("write", printer.target);
  }
}

void ClosePrinterDevice(PrinterState& printer) {
  if (printer.fd >= 0) ::close(printer.fd);
  printer.fd = -1;
  if (printer.spoolerPid > 0) EndSpooler(printer.spoolerPid, !printer.cutShort);
  printer.spoolerPid = -1;
  printer.isPipe = false;
  printer.started = false;
  printer.cutShort = false;
}

}  // namespace quire
