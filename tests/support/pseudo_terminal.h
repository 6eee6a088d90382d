// A pseudo-terminal for driving the curses back-end in tests and benchmarks:
// the program side is a stream pair for the back-end, the other side is read
// by a thread that keeps everything the back-end writes, and written to as a
// user typing.
#pragma once

#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace quire {

class PseudoTerminal {
 public:
  PseudoTerminal(int columns, int rows);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  std::FILE* stream() const { return stream_; }
  // Sends bytes as if typed on the terminal.
  void Type(const std::string& bytes);
  // Closes the terminal's far side, as a window that is closed does: the
  // program's reads then find the hang-up.
  void HangUp();
  // Changes the terminal's size (the program learns of it through SIGWINCH).
  void Resize(int columns, int rows);
  // Waits until the output has been quiet for a moment, then returns all of
  // it since the last call and forgets it.
  std::string TakeOutput();
  // Bytes written since the last ResetCount.
  size_t count();
  void ResetCount();

 private:
  void Drain();
  int master_ = -1;
  int slave_ = -1;
  std::FILE* stream_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::string output_;
  size_t count_ = 0;
  bool stop_ = false;
};

}  // namespace quire
