// Program start and wait through posix_spawn; see process.h.
#include "system/process.h"

#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "system/io_error.h"
#include "system/signals.h"
#include "system/spawn_attributes.h"

extern char** environ;

namespace quire {

std::string CurrentDirectory() {
  std::string buffer(PATH_MAX, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) ThrowErrno("getcwd", ".");
    buffer.resize(buffer.size() * 2);
  }
}

void ChangeDirectory(const std::string& directory) {
  if (::chdir(directory.c_str()) != 0) ThrowErrno("chdir", directory);
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> CommandTailArguments(std::string_view tail) {
  size_t i = 0;
  while (i < tail.size() && tail[i] == ' ') ++i;
  if (i + 1 < tail.size() && tail[i] == '/' && (tail[i + 1] == 'c' || tail[i + 1] == 'C')) {
    size_t rest = i + 2;
    while (rest < tail.size() && tail[rest] == ' ') ++rest;
    return {"-c", std::string(tail.substr(rest))};
  }
  std::vector<std::string> words;
  while (i < tail.size()) {
    size_t end = tail.find(' ', i);
    if (end == std::string_view::npos) end = tail.size();
    words.emplace_back(tail.substr(i, end - i));
    i = end;
    while (i < tail.size() && tail[i] == ' ') ++i;
  }
  return words;
}

namespace {

// Keeps the reader's dispositions of the signals it changes while a child
// runs, and puts them back when it goes out of scope.
class ChildWaitSignals {
 public:
  ChildWaitSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &interrupt_);
    ::sigaction(SIGQUIT, &ignore, &quit_);
    // A child that cannot be waited for would be lost: SIGCHLD must not be
    // ignored while we wait.
    struct sigaction deflt {};
    deflt.sa_handler = SIG_DFL;
    sigemptyset(&deflt.sa_mask);
    ::sigaction(SIGCHLD, &deflt, &child_);
  }
  ~ChildWaitSignals() {
    ::sigaction(SIGCHLD, &child_, nullptr);
    ::sigaction(SIGQUIT, &quit_, nullptr);
    ::sigaction(SIGINT, &interrupt_, nullptr);
  }
  ChildWaitSignals(const ChildWaitSignals&) = delete;
  ChildWaitSignals& operator=(const ChildWaitSignals&) = delete;

 private:
  struct sigaction interrupt_ {};
  struct sigaction quit_ {};
  struct sigaction child_ {};
};

// The terminal the reader has in the foreground (standard input, output or
// error), or -1: a run without one hands nothing over.
int ForegroundTerminal() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::isatty(fd) != 0 && ::tcgetpgrp(fd) == ::getpgrp()) return fd;
  }
  return -1;
}

// Makes `group` the terminal's foreground process group, so that it may
// read the terminal and take its keyboard signals. The reader itself may be
// in the background then, where tcsetpgrp would stop it with SIGTTOU: the
// signal is blocked for the call.
void GiveTerminalTo(int terminal, pid_t group) {
  if (terminal < 0) return;
  sigset_t ttou, before;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  ::pthread_sigmask(SIG_BLOCK, &ttou, &before);
  ::tcsetpgrp(terminal, group);
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Waits for the program to end. A termination signal cannot end the run
// while the program runs (the reader's image may be out of memory): it is
// passed on, once, to the program's whole group, and the run ends when the
// caller has its memory back. A program stopped for reading the terminal
// before it was handed over is given it and goes on, once; one stopped by
// the user (Ctrl-Z), or again for the terminal, stops the reader too, with
// the terminal given back, and both go on together (the terminal handed
// over again if the reader has it then). Returns whether a termination was
// passed on.
bool WaitForProgram(pid_t pid, int& terminal) {
  bool passedOn = false;
  bool handedAgain = false;  // the terminal was given on a stop for it
  for (;;) {
    int status = 0;
    const pid_t got = ::waitpid(pid, &status, WUNTRACED);
    if (got < 0 && errno != EINTR) return passedOn;
    if (got < 0) {
      if (PendingTermination() != 0 && !passedOn) {
        ::kill(-pid, PendingTermination());
        ::kill(-pid, SIGCONT);
        passedOn = true;
      }
      continue;
    }
    if (!WIFSTOPPED(status)) return passedOn;
    const int stop = WSTOPSIG(status);
    const bool forTheTerminal = (stop == SIGTTIN || stop == SIGTTOU) && terminal >= 0 && !handedAgain;
    if (!forTheTerminal && !passedOn) {
      GiveTerminalTo(terminal, ::getpgrp());
      ::kill(::getpid(), SIGSTOP);
      terminal = ForegroundTerminal();
    }
    handedAgain = forTheTerminal;
    GiveTerminalTo(terminal, pid);
    ::kill(-pid, SIGCONT);
  }
}

// After a termination: waits until nothing of the program's group is left
// (its children end with it), a second at most, then ends what is left.
void WaitForGroup(pid_t group) {
  constexpr int kPolls = 100;
  constexpr useconds_t kPollMicroseconds = 10000;
  for (int i = 0; i < kPolls && ::kill(-group, 0) == 0; ++i) ::usleep(kPollMicroseconds);
  if (::kill(-group, SIGKILL) != 0) return;
  for (int i = 0; i < kPolls && ::kill(-group, 0) == 0; ++i) ::usleep(kPollMicroseconds);
}

}  // namespace

int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The program leads a process group of its own (its group id is its pid),
  // so that a termination can reach everything it started.
  posix_spawnattr_t attr;
  if (!InitChildSpawnAttributes(attr, POSIX_SPAWN_SETPGROUP) || posix_spawnattr_setpgroup(&attr, 0) != 0)
    return 8;

  ChildWaitSignals signals;
  int terminal = ForegroundTerminal();
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return RunTimeCodeForErrno(err);
  GiveTerminalTo(terminal, pid);
  const bool terminated = WaitForProgram(pid, terminal);
  if (terminated) WaitForGroup(pid);
  GiveTerminalTo(terminal, ::getpgrp());
  return 0;
}

void EndProcessAtOnce(int code) { ::_exit(code); }

}  // namespace quire
