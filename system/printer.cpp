// The printer device over a parallel port, a file or a spooler pipe; see
// printer.h.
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
  printer.isPipe = true;
  printer.spoolerPid = pid;
}

}  // namespace

std::string PrinterTarget() {
  const std::string value = EnvironmentValue("QUIRE_PRINTER");
  return !value.empty() ? value : std::string(kDefaultPrinter);
}

void OpenPrinterDevice(PrinterState& printer, const std::string& target) {
  printer.target = target;
  printer.fd = -1;
  printer.isPipe = false;
  printer.spoolerPid = -1;
  printer.cutShort = false;
  if (target.empty()) return;
  if (target[0] == '|') {
    OpenSpooler(printer, target.substr(1));
    return;
  }
  // Not blocking on the open: a device or pipe with no one behind it is
  // simply no printer.
  int flags = O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
  if (target != kDefaultPrinter) flags |= O_CREAT;
  int fd = ::open(target.c_str(), flags, 0644);
  if (fd < 0) return;
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return;
  }
  printer.fd = fd;
}

uint8_t PrinterStatusByte(const PrinterState& printer) {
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
  // A spooler gets the time to take the rest of its input, unless the run
  // ends because its input was cut short or a signal ends it: then it goes
  // on alone, its input closed.
  if (printer.spoolerPid > 0 && !printer.cutShort) {
    int status = 0;
    while (::waitpid(printer.spoolerPid, &status, 0) < 0 && errno == EINTR) {
      if (PendingTermination() != 0 || BreakPending()) break;
    }
  }
  printer.spoolerPid = -1;
  printer.isPipe = false;
  printer.cutShort = false;
}

}  // namespace quire
