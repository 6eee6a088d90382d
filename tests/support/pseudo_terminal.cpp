// The pseudo-terminal of the curses tests and benchmarks; see
// pseudo_terminal.h.
#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace quire {

// The order matters: the far side has to be granted and unlocked before the program's side can be
// opened. O_NOCTTY keeps the test process from taking this as its controlling terminal.
PseudoTerminal::PseudoTerminal(int columns, int rows) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
  if (slave_ < 0) throw std::runtime_error("cannot open the pseudo-terminal");
  Resize(columns, rows);
  // The stream gets a duplicate descriptor because fclose closes the one it holds; slave_ is
  // closed separately in the destructor.
  stream_ = ::fdopen(::dup(slave_), "r+");
  // Started last, since the thread uses master_ at once.
  reader_ = std::thread([this] { Drain(); });
}

PseudoTerminal::~PseudoTerminal() {
  HangUp();
  std::fclose(stream_);
  ::close(slave_);
}

void PseudoTerminal::HangUp() {
  {
    // The lock is released before the join, because Drain needs it to see stop_.
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  // The thread ends before master_ is closed, so it cannot poll a closed descriptor. With the two
  // conditions here a second call, such as the destructor's, does nothing more.
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

void PseudoTerminal::Drain() {
  char buffer[4096];
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (stop_) return;
    }
    pollfd p{master_, POLLIN, 0};
    // The wait of 20 ms bounds how long HangUp waits for the thread. The mutex is not held during
    // it, so output can be taken meanwhile.
    if (::poll(&p, 1, 20) <= 0) continue;
    const ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n <= 0) continue;
    std::lock_guard<std::mutex> lock(mutex_);
    output_.append(buffer, static_cast<size_t>(n));
    count_ += static_cast<size_t>(n);
  }
}

void PseudoTerminal::Type(const std::string& bytes) {
  // A partial write counts as a failure too.
  if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot type on the pseudo-terminal");
}

void PseudoTerminal::Resize(int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

std::string PseudoTerminal::TakeOutput() {
  // No real size equals this value, so at least two looks 10 ms apart are needed to call the
  // output quiet. Output that keeps coming is taken after 100 rounds, about a second.
  size_t seen = static_cast<size_t>(-1);
  for (int i = 0; i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::lock_guard<std::mutex> lock(mutex_);
    if (output_.size() == seen) break;
    seen = output_.size();
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::string out;
  out.swap(output_);
  return out;
}

size_t PseudoTerminal::count() {
  // This waits for the output to settle and also discards it. It must come before the lock, as
  // TakeOutput locks the same mutex, which is not recursive.
  TakeOutput();
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

void PseudoTerminal::ResetCount() {
  TakeOutput();
  std::lock_guard<std::mutex> lock(mutex_);
  count_ = 0;
}

}  // namespace quire
