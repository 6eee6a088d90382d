// quire-bind runs for the tests; see bind_runs.h.
#include "support/bind_runs.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "app/stamp.h"
#include "tools/bind/bind_tool.h"

namespace quire::test {
namespace {

// A file that cannot be opened reads as an empty string, because the iterator of a failed stream
// equals the end iterator at once.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ToolRun RunBindInProcess(std::vector<std::string> args) {
  args.insert(args.begin(), "quire-bind");
  std::vector<const char*> argv;
  // The pointers refer into args, which must not change again until the tool returns; the program
  // name is therefore inserted first.
  for (const std::string& a : args) argv.push_back(a.c_str());
  std::ostringstream out, err;
  const int code = bind::RunBindTool(static_cast<int>(argv.size()), argv.data(), out, err);
  return {code, out.str(), err.str()};
}

bool ChildMemoryCanBeCapped() {
#if defined(__SANITIZE_ADDRESS__)
  return false;
#else
  return true;
#endif
}

// Arguments and environment are built in full before the fork, so the child has nothing to
// allocate: it redirects its output, sets the cap where there is one, and executes. The parent
// polls until the child ends or its time is up, then reads the two output files in scratch.
ChildRun RunBindChild(const std::vector<std::string>& args, const std::string& scratch, int seconds,
                      unsigned long capMiB) {
  const std::string program = std::string(QUIRE_BINARY_DIR) + "/quire-bind";
  const std::string outPath = scratch + "/child.out", errPath = scratch + "/child.err";
  std::vector<std::string> all = {program};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // argv points into the strings of `all`, so that vector must be complete by now: growing it
  // later would move them.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The environment as it is, but for the sanitizer, which holds freed
  // memory back (256 MiB of it by default) to catch late uses: a small hold
  // keeps the peak the program's own.
  std::vector<std::string> environment;
  std::string asan = "ASAN_OPTIONS=";
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry(*e);
    if (entry.rfind(asan, 0) == 0) {
      // Options already set are kept and the new one is joined with a colon: "ASAN_OPTIONS=a=1"
      // becomes "ASAN_OPTIONS=a=1:quarantine_size_mb=4".
      asan = entry + ":";
    } else {
      environment.push_back(entry);
    }
  }
  environment.push_back(asan + "quarantine_size_mb=4");
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Leaving by _exit skips the exit handlers and buffered output copied from the parent. Code
    // 126 means the output files could not be opened, 127 that the program could not be executed.
    if (out < 0 || err < 0) ::_exit(126);
    ::dup2(out, 1);
    ::dup2(err, 2);
#if !defined(__SANITIZE_ADDRESS__)
    // A cap far above what a sound run needs; the sanitizer reserves
    // terabytes of address space and cannot run under one.
    const rlimit cap{capMiB << 20, capMiB << 20};
    ::setrlimit(RLIMIT_AS, &cap);
#else
    (void)capMiB;
#endif
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ChildRun run;
  // A failed fork returns the defaults: code -1, not timed out.
  if (pid < 0) return run;
  int status = 0;
  rusage usage{};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    // wait4 reports the usage of this one child, where getrusage would give the largest of all
    // children waited for. It returns 0 while the child still runs.
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    // The deadline is tested after the wait, so a child that has already ended is not counted as
    // timed out. A killed child is still waited for, which fills in status and usage and leaves no
    // zombie.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A child killed at the deadline by SIGKILL, signal 9, gives 128 + 9 = 137.
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peakKiB = usage.ru_maxrss;
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

// The whole stamp must fit: stampAt + kStampSize may not exceed size. Zeros behind the marker make
// the stamp unbound.
std::vector<uint8_t> FakeReader(size_t size, size_t stampAt) {
  std::vector<uint8_t> bytes(size);
  // The factor 7 is odd, so any 256 bytes in a row hold every value once: 3, 10, 17 and so on.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const auto marker = StampMarker();
  std::copy(marker.begin(), marker.end(), bytes.begin() + static_cast<long>(stampAt));
  std::fill(bytes.begin() + static_cast<long>(stampAt + kStampMarkerSize),
            bytes.begin() + static_cast<long>(stampAt + kStampSize), 0);
  return bytes;
}

// A file too short for either block makes at() throw. With the sizes given in bind_runs.h, a file
// of 600 bytes has its tail block at 83 to 594, so bytes 83 to 511 count twice.
uint32_t IndependentSum(const std::vector<uint8_t>& file) {
  uint64_t total = 0;
  for (size_t i = 0; i < kSumBlockSize; ++i) total += file.at(i);
  for (size_t i = 0; i < kSumBlockSize; ++i) total += file.at(file.size() - kSumTailStart + i);
  return static_cast<uint32_t>(total);
}

}  // namespace quire::test
