// Program start and wait through posix_spawn; see process.h.
#include "system/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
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

std::string CommandInterpreter() {
  std::string comspec = EnvironmentValue("COMSPEC");
  return comspec.empty() ? std::string("/bin/sh") : comspec;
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

}  // namespace

int RunProgram(const std::string& path, const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  if (!InitChildSpawnAttributes(attr)) return 8;

  ChildWaitSignals signals;
  pid_t pid = 0;
  const int err = ::posix_spawn(&pid, path.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (err != 0) return RunTimeCodeForErrno(err);
  // A termination signal cannot end the run while the program runs: the
  // reader's image may be out of memory. It is passed on to the program,
  // once, and the run ends when the program has ended and the caller has
  // its memory back.
  int status = 0;
  bool passedOn = false;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    if (PendingTermination() != 0 && !passedOn) {
      ::kill(pid, PendingTermination());
      passedOn = true;
    }
  }
  return 0;
}

void EndProcessAtOnce(int code) { ::_exit(code); }

}  // namespace quire
