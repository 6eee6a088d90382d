// The command runner: the program switch, the swap-file name, the return to
// the reader's directory, the interpreter it runs through and the terminal
// handed over, with the reader swapped out and without.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "external/command_runner.h"
#include "external/swap_executor.h"
#include "screen/terminal.h"
#include "support/scratch_dir.h"
#include "system/exit_chain.h"
#include "system/settings.h"
#include "system/signals.h"

namespace quire {
namespace {

namespace fs = std::filesystem;

// Counts the hand-overs of the terminal.
class HandOverTerminal : public Terminal {
 public:
  void Present(const Screen&) override {}
  std::optional<InputEvent> Next(int) override { return std::nullopt; }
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

// How a command runs: swapped out to expanded memory, to the swap file, or
// directly (hooks not connected).
enum class Way { Expanded, SwapFile, Direct };
constexpr Way kAllWays[] = {Way::Expanded, Way::SwapFile, Way::Direct};

// A scratch directory that is the current directory for one test, with a
// private swap directory inside it and COMSPEC unset.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    swapDir_ = dir_ / "swap";
    fs::create_directory(swapDir_);
    fs::permissions(swapDir_, fs::perms::owner_all);
    ::setenv("QUIRE_SWAP_DIR", swapDir_.c_str(), 1);
    if (const char* c = std::getenv("COMSPEC")) comspec_ = c;
    ::unsetenv("COMSPEC");
  }
  void TearDown() override {
    for (int fd : held_) ::close(fd);
    ::unsetenv("QUIRE_SWAP_DIR");
    if (comspec_) ::setenv("COMSPEC", comspec_->c_str(), 1);
  }

  // A Program on the counting terminal, made to run commands one way; the
  // block returned is the reader's memory in use, the image to swap out.
  [[nodiscard]] ArenaBlock Prepare(Program& p, Way way) {
    p.settings = ReadSettings();  // the swap directory and COMSPEC as set here
    p.tk.terminal = &terminal_;
    p.swap.ems.Configure(way == Way::Expanded, 64);
    if (way != Way::Direct) ConnectSwapHooks(p.hooks, p.swap, p.arena);
    return ArenaBlock(p.arena, 40000);
  }
  // A shell script in the scratch directory.
  fs::path Script(const std::string& name, const std::string& body) {
    const fs::path path = dir_ / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  // A swap file of name number n, as a reader that is running holds it
  // (locked until the test ends), or as one that was killed left it.
  void SwapFileOfALiveReader(int n) {
    const fs::path path = swapDir_ / ("~vxtemp.00" + std::to_string(n));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    held_.push_back(fd);
  }
  void SwapFileLeftBehind(int n) {
    std::ofstream(swapDir_ / ("~vxtemp.00" + std::to_string(n))) << std::string(5000, 'x');
    fs::permissions(swapDir_ / ("~vxtemp.00" + std::to_string(n)), fs::perms::owner_read | fs::perms::owner_write);
  }

  test::InScratchDir scratch_;
  fs::path dir_ = scratch_.path();
  fs::path swapDir_;
  std::vector<int> held_;
  std::optional<std::string> comspec_;
  HandOverTerminal terminal_;
};

TEST(ApplyProgramSwitch, OnlyThePictureShowProgramGetsTheSwitch) {
  struct Case {
    std::string command, expected;
  };
  const Case cases[] = {
      {"C:\\PICS\\VorPix.Exe one.pcx two.pcx", "C:\\PICS\\VorPix.Exe /VX  one.pcx two.pcx"},
      {"/opt/show/vorpix.sh a.pcx", "/opt/show/vorpix.sh /VX  a.pcx"},
      {"VORPIX", "VORPIX"},
      {"VORPIXX.EXE a.pcx", "VORPIXX.EXE a.pcx"},
      {"SHOW VORPIX a.pcx", "SHOW VORPIX a.pcx"},
  };
  for (const Case& c : cases) {
    std::string command = c.command;
    ApplyProgramSwitch(command);
    EXPECT_EQ(command, c.expected);
  }
}

TEST_F(RunnerTest, TheSwitchIsAddedOnceWhicheverWayTheCommandRuns) {
  const fs::path out = dir_ / "args";
  Script("vorpix", "printf '%s|' \"$@\" > " + out.string());
  for (Way way : kAllWays) {
    Program p;
    ArenaBlock inUse = Prepare(p, way);
    RunCommand(p.Commands(), "./vorpix a.pcx b.pcx");
    EXPECT_EQ(Slurp(out), "/VX|a.pcx|b.pcx|");
    fs::remove(out);
  }
}

TEST_F(RunnerTest, EachWayHoldsItsOwnMediumWhileTheCommandRuns) {
  const fs::path out = dir_ / "medium";
  const fs::path look = Script("look",
                               "m=none; for f in /proc/$PPID/fd/*; do case $(readlink $f) in *quire-ems*) m=ems;; esac; done\n"
                               "[ -e " + (swapDir_ / "~vxtemp.001").string() + " ] && m=file\n"
                               "echo $m > " + out.string());
  const std::pair<Way, const char*> cases[] = {{Way::Expanded, "ems\n"}, {Way::SwapFile, "file\n"}, {Way::Direct, "none\n"}};
  for (const auto& [way, medium] : cases) {
    Program p;
    ArenaBlock inUse = Prepare(p, way);
    RunCommand(p.Commands(), ". " + look.string());
    EXPECT_EQ(Slurp(out), medium);
  }
}

TEST_F(RunnerTest, TheFirstFreeSwapFileNameIsTaken) {
  for (int n = 1; n <= 3; ++n) SwapFileOfALiveReader(n);
  Program p;
  ArenaBlock inUse = Prepare(p, Way::SwapFile);
  RunCommand(p.Commands(), "ls -a " + swapDir_.string() + " > " + (dir_ / "seen").string());
  EXPECT_EQ(Slurp(dir_ / "seen"), ".\n..\n~vxtemp.001\n~vxtemp.002\n~vxtemp.003\n~vxtemp.004\n");
  EXPECT_FALSE(fs::exists(swapDir_ / "~vxtemp.004"));
}

TEST_F(RunnerTest, AllNineNamesTakenSkipsTheCommand) {
  for (int n = 1; n <= 9; ++n) SwapFileOfALiveReader(n);
  Program p;
  ArenaBlock inUse = Prepare(p, Way::Expanded);
  RunCommand(p.Commands(), "touch ran");
  EXPECT_FALSE(fs::exists(dir_ / "ran"));
  EXPECT_EQ(terminal_.suspends, 0);
}

// Files left by readers that were killed never silence the commands: the
// first name that no running reader holds is taken over (emptied, used,
// removed), in the order of the names.
TEST_F(RunnerTest, SwapFilesOfEndedReadersAreTakenOver) {
  SwapFileOfALiveReader(1);
  for (int n = 2; n <= 9; ++n) SwapFileLeftBehind(n);
  Program p;
  ArenaBlock inUse = Prepare(p, Way::SwapFile);
  RunCommand(p.Commands(), "stat -c '%n %s' " + swapDir_.string() + "/~vxtemp.002 > " + (dir_ / "seen").string());
  // While the command ran, 002 held the reader's image, not what was left.
  EXPECT_EQ(Slurp(dir_ / "seen"), (swapDir_ / "~vxtemp.002").string() + " 40000\n");
  EXPECT_TRUE(fs::exists(swapDir_ / "~vxtemp.001"));
  EXPECT_FALSE(fs::exists(swapDir_ / "~vxtemp.002"));
  EXPECT_TRUE(fs::exists(swapDir_ / "~vxtemp.003"));
}

TEST_F(RunnerTest, NineStaleSwapFilesDoNotStopACommand) {
  for (int n = 1; n <= 9; ++n) SwapFileLeftBehind(n);
  for (Way way : {Way::Expanded, Way::SwapFile}) {
    Program p;
    ArenaBlock inUse = Prepare(p, way);
    RunCommand(p.Commands(), "touch ran");
    EXPECT_TRUE(fs::exists(dir_ / "ran"));
    fs::remove(dir_ / "ran");
  }
}

TEST_F(RunnerTest, TheReaderComesBackToItsOwnDirectoryHoweverLong) {
  fs::path deep = dir_;
  while (deep.string().size() <= 200) deep /= "a-rather-long-directory-name";
  fs::create_directories(deep);
  fs::create_directory(dir_ / "elsewhere");
  for (Way way : kAllWays) {
    fs::current_path(deep);
    Program p;
    ArenaBlock inUse = Prepare(p, way);
    RunCommand(p.Commands(), "cd " + (dir_ / "elsewhere").string() + " && pwd > where");
    EXPECT_EQ(fs::current_path(), deep);
    EXPECT_EQ(Slurp(dir_ / "elsewhere" / "where"), (dir_ / "elsewhere").string() + "\n");
  }
}

TEST_F(RunnerTest, TheCommandRunsThroughCOMSPECOrTheShell) {
  const fs::path out = dir_ / "interpreter";
  const fs::path shell = Script("myshell", "{ printf myshell; printf ' %s|' \"$@\"; } > " + out.string());
  for (bool set : {false, true}) {
    for (Way way : kAllWays) {
      if (set) ::setenv("COMSPEC", shell.c_str(), 1); else ::unsetenv("COMSPEC");
      Program p;
      ArenaBlock inUse = Prepare(p, way);
      RunCommand(p.Commands(), "echo hello > " + out.string());
      EXPECT_EQ(Slurp(out), set ? "myshell -c| echo hello > " + out.string() + "|" : "hello\n");
    }
  }
}

TEST_F(RunnerTest, AFailingCommandShowsNothingAndTheTerminalComesBack) {
  for (Way way : kAllWays) {
    terminal_.suspends = terminal_.resumes = 0;
    Program p;
    ArenaBlock inUse = Prepare(p, way);
    const Screen before = p.tk.screen;
    RunCommand(p.Commands(), "no-such-program-anywhere 2>/dev/null; exit 3");
    EXPECT_EQ(p.tk.screen, before);
    EXPECT_EQ(fs::current_path(), dir_);
    EXPECT_EQ(terminal_.suspends, 1);
    EXPECT_EQ(terminal_.resumes, 1);
    EXPECT_FALSE(p.swap.expandedInUse || p.swap.swapFileInUse);
  }
}

// A termination signal while a program runs is passed on to the program,
// and the run ends (128 + the signal) once the reader has its memory back.
TEST_F(RunnerTest, ATerminationSignalWhileAProgramRunsEndsTheRunAfterIt) {
  InstallSignals();
  const pthread_t reader = ::pthread_self();
  for (Way way : kAllWays) {
    SCOPED_TRACE(static_cast<int>(way));
    ClearPendingSignals();
    Program p;
    ArenaBlock inUse = Prepare(p, way);
    std::thread sender([reader] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      ::pthread_kill(reader, SIGTERM);
    });
    const auto start = std::chrono::steady_clock::now();
    int code = 0;
    try {
      RunCommand(p.Commands(), "exec sleep 10");
    } catch (const ProgramHalt& halt) {
      code = halt.code;
    }
    sender.join();
    EXPECT_EQ(code, 128 + SIGTERM);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(fs::current_path(), dir_);
    ReleaseSwap(p.swap);
  }
  ClearPendingSignals();
}

}  // namespace
}  // namespace quire
