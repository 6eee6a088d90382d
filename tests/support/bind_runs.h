// Running quire-bind for the tests: in this process through its command-line
// entry, or as the built program in a child process whose peak memory is
// measured (and, in a build without the address sanitizer, capped, so that a
// runaway read fails fast instead of taking the machine's memory). Also a
// stand-in reader holding one unbound stamp, and the self-check's sum.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quire::test {

struct ToolRun {
  int code;
  std::string out;
  std::string err;
};

// RunBindTool with argv[0] "quire-bind".
ToolRun RunBindInProcess(std::vector<std::string> args);

struct ChildRun {
  int code = -1;         // the exit code, or 128 + the signal that ended it
  bool timedOut = false;  // killed after the time allowed
  long peakKiB = 0;       // the child's peak resident memory
  std::string out;
  std::string err;
};

// The built quire-bind with these arguments, ended after `seconds`; its
// address space capped at capMiB where the build allows a cap.
ChildRun RunBindChild(const std::vector<std::string>& args, const std::string& scratch, int seconds = 60,
                      unsigned long capMiB = 1024);

// Whether RunBindChild can cap the child's memory (not under the address
// sanitizer).
bool ChildMemoryCanBeCapped();

// `size` bytes of varied filler holding one unbound stamp at stampAt.
std::vector<uint8_t> FakeReader(size_t size, size_t stampAt);

// The self-check's sum, from its definition: the first 512 bytes and the 512
// bytes from 517 before the end; overlaps count twice.
uint32_t IndependentSum(const std::vector<uint8_t>& file);

}  // namespace quire::test
