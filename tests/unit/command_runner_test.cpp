// The command runner: the program switch, the swap-file name, the return to
// the reader's directory and the interpreter it runs through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/program.h"
#include "external/command_runner.h"
#include "platform/terminal.h"

namespace quire {
namespace {

namespace fs = std::filesystem;

// A scratch directory that is the current directory for the test's length.
class InScratchDir {
 public:
  InScratchDir() : saved_(fs::current_path()) {
    char pattern[] = "/tmp/quire-runner-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    fs::current_path(dir_);
  }
  ~InScratchDir() {
    fs::current_path(saved_);
    fs::remove_all(dir_);
  }
  const fs::path& dir() const { return dir_; }

 private:
  fs::path saved_;
  fs::path dir_;
};

// Counts the hand-overs of the terminal.
class HandOverTerminal : public Terminal {
 public:
  void Present(const Screen&) override {}
  void Pump(int) override {}
  uint32_t Ticks() override { return 0; }
  void Sleep(int) override {}
  bool ColourDisplay() const override { return true; }
  void Suspend() override { ++suspends; }
  void Resume() override { ++resumes; }
  void Shutdown() override {}
  int suspends = 0;
  int resumes = 0;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RunCommand, ReturnsToTheReadersDirectoryWithoutCOMSPEC) {
  InScratchDir scratch;
  fs::create_directory(scratch.dir() / "sub");
  ::unsetenv("COMSPEC");
  Program p;
  RunCommand(p, "cd sub && pwd > where.txt");
  EXPECT_EQ(fs::current_path(), scratch.dir());
  EXPECT_EQ(Slurp(scratch.dir() / "sub" / "where.txt"), (scratch.dir() / "sub").string() + "\n");
}

TEST(RunCommand, AFailingCommandShowsNothingAndTheReaderGoesOn) {
  InScratchDir scratch;
  HandOverTerminal terminal;
  Program p;
  p.tk.terminal = &terminal;
  const Screen before = p.tk.screen;
  RunCommand(p, "no-such-program-anywhere 2>/dev/null; exit 3");
  EXPECT_EQ(p.tk.screen, before);
  EXPECT_EQ(fs::current_path(), scratch.dir());
  EXPECT_EQ(terminal.suspends, 1);
  EXPECT_EQ(terminal.resumes, 1);
}

}  // namespace
}  // namespace quire
