// The swap-out executor over the emulated expanded memory and the private
// swap file: which medium is prepared, the image saved and brought back,
// the arena given back while the program runs, and the ends when the image
// cannot come back.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>

#include "app/program.h"
#include "external/swap_executor.h"
#include "support/scratch_dir.h"

namespace quire {
namespace {

namespace fs = std::filesystem;

// A private scratch directory named by QUIRE_SWAP_DIR for one test.
class SwapDirFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("QUIRE_SWAP_DIR", dir_.c_str(), 1);
    swapName_ = (dir_ / "~vxtemp.001").string();
  }
  void TearDown() override { ::unsetenv("QUIRE_SWAP_DIR"); }

  // Fills `bytes` of the arena with a pattern and returns its sum.
  static uint64_t FillArena(Program& p, ArenaBlock& block, size_t bytes) {
    block = ArenaBlock(p.arena, bytes);
    for (size_t i = 0; i < bytes; ++i) block.data()[i] = static_cast<uint8_t>(i * 131 + i / 977);
    return ArenaSum(p, bytes);
  }
  static uint64_t ArenaSum(const Program& p, size_t bytes) {
    uint64_t sum = 0;
    for (size_t i = 0; i < bytes; ++i) sum = sum * 31 + p.arena.base()[i];
    return sum;
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::ScratchDir scratch_;
  fs::path dir_ = scratch_.path();
  std::string swapName_;
};

// Gives a Program the emulated expanded memory (with a page limit) or none,
// and a free-space figure for the swap file's disk.
void SetMedia(Program& p, bool ems, int pageLimit, uint64_t freeSpace) {
  p.swap.ems.Configure(ems, pageLimit);
  p.swap.freeSpace = [freeSpace](const std::string&) { return std::optional<uint64_t>(freeSpace); };
}

TEST_F(SwapDirFixture, PrepareChoosesTheMedium) {
  struct Case {
    const char* what;
    size_t heapTop;
    bool ems;
    int pageLimit;
    uint64_t freeSpace;
    bool name;
    bool prepared;
    int pagesTaken;  // expanded-memory pages held afterwards
    bool swapFile;
  };
  const Case cases[] = {
      {"heap top at the base", 0, true, 64, 1 << 20, true, false, 0, false},
      {"heap top beyond the arena", Arena::kDefaultSize + 16, true, 64, 1 << 30, true, false, 0, false},
      {"one page exactly", 16384, true, 64, 0, true, true, 1, false},
      {"one byte more takes two", 16385, true, 64, 0, true, true, 2, false},
      {"too few pages: the swap file", 16385, true, 1, 16386, true, true, 0, true},
      {"no expanded memory: the swap file", 100, false, 0, 101, true, true, 0, true},
      {"free space equal to the image", 100, false, 0, 100, true, false, 0, false},
      {"no name and no expanded memory", 100, false, 0, 1 << 20, false, false, 0, false},
      {"no name, expanded memory still used", 100, true, 4, 0, false, true, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    SetMedia(p, c.ems, c.pageLimit, c.freeSpace);
    const int freeBefore = p.swap.ems.FreePages();
    EXPECT_EQ(PrepareSwap(p.swap, p.arena, c.heapTop, c.name ? swapName_ : std::string()), c.prepared);
    EXPECT_EQ(freeBefore - p.swap.ems.FreePages(), c.pagesTaken);
    EXPECT_EQ(p.swap.expandedInUse, c.pagesTaken > 0);
    EXPECT_EQ(p.swap.swapFileInUse, c.swapFile);
    EXPECT_EQ(fs::exists(swapName_), c.swapFile);
    if (c.swapFile) {
      struct stat st {};
      ASSERT_EQ(::lstat(swapName_.c_str(), &st), 0);
      EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    ReleaseSwap(p.swap);
    EXPECT_FALSE(fs::exists(swapName_));
    EXPECT_EQ(p.swap.ems.FreePages(), freeBefore);
  }
}

TEST_F(SwapDirFixture, APreparedMediumIsNotPreparedAgain) {
  Program p;
  SetMedia(p, true, 8, 0);
  ASSERT_TRUE(PrepareSwap(p.swap, p.arena, 4096, swapName_));
  const int handle = p.swap.emsHandle;
  EXPECT_FALSE(PrepareSwap(p.swap, p.arena, 4096, swapName_));
  EXPECT_EQ(p.swap.emsHandle, handle);
  EXPECT_EQ(p.swap.ems.FreePages(), 7);
}

TEST_F(SwapDirFixture, AnExistingFileOrLinkIsNeverTakenOver) {
  const fs::path victim = dir_ / "victim";
  std::ofstream(victim) << "keep me";
  fs::create_symlink(victim, swapName_);
  Program p;
  SetMedia(p, false, 0, 1 << 30);
  EXPECT_FALSE(PrepareSwap(p.swap, p.arena, 4096, swapName_));
  EXPECT_EQ(Slurp(victim), "keep me");
}

TEST_F(SwapDirFixture, RunWithNothingPreparedRunsNothing) {
  Program p;
  const fs::path marker = dir_ / "ran";
  EXPECT_EQ(RunSwapped(p.swap, p.arena, "/bin/sh", "/c touch " + marker.string()), 1);
  EXPECT_FALSE(fs::exists(marker));
}

TEST_F(SwapDirFixture, TheImageComesBackWhateverTheProgramDoes) {
  struct Case {
    const char* what;
    bool ems;
    std::string path;
    uint16_t result;
  };
  const Case cases[] = {
      {"expanded memory, missing program", true, "/no/such/program", 2},
      {"swap file, missing program", false, "/no/such/program", 2},
      {"expanded memory, program run", true, "/bin/sh", 0},
      {"swap file, program run", false, "/bin/sh", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Program p;
    SetMedia(p, c.ems, 64, 1 << 30);
    ArenaBlock block;
    const size_t bytes = 200000;
    const uint64_t sum = FillArena(p, block, bytes);
    ASSERT_TRUE(PrepareSwap(p.swap, p.arena, p.arena.TopInUse(), swapName_));
    EXPECT_EQ(RunSwapped(p.swap, p.arena, c.path, "/c exit 7"), c.result);
    EXPECT_EQ(ArenaSum(p, bytes), sum);
    ReleaseSwap(p.swap);
  }
}

TEST(RunData, PathAndTailAreCut) {
  struct Case {
    size_t pathLength, tailLength, keptPath, keptTail;
  };
  const Case cases[] = {{70, 130, 63, 126}, {63, 126, 63, 126}, {10, 0, 10, 0}};
  for (const Case& c : cases) {
    RunData data;
    const std::string path(c.pathLength, 'p');
    const std::string tail(c.tailLength, 't');
    FillRunData(data, path, tail);
    EXPECT_EQ(data.PathText(), path.substr(0, c.keptPath));
    EXPECT_EQ(data.path[c.keptPath], '\0');
    EXPECT_EQ(data.tail[0], c.keptTail);
    EXPECT_EQ(data.TailText(), tail.substr(0, c.keptTail));
    EXPECT_EQ(data.tail[1 + c.keptTail], 13);
  }
}

TEST_F(SwapDirFixture, TheProgramIsStartedWithThePathAndTailAsCut) {
  // A program whose path is the first 63 characters of a 70-character one.
  fs::path longDir = dir_;
  while (longDir.string().size() < 60) longDir /= "d";
  fs::create_directories(longDir);
  std::string program = (longDir / "").string();
  program += std::string(63 - program.size(), 'x');
  const fs::path out = dir_ / "args";
  std::ofstream(program) << "#!/bin/sh\nprintf '%s' \"$*\" > " << out.string() << "\n";
  fs::permissions(program, fs::perms::owner_all);

  Program p;
  SetMedia(p, false, 0, 1 << 30);
  ASSERT_TRUE(PrepareSwap(p.swap, p.arena, 64, swapName_));
  const std::string tail = " " + std::string(129, 'a');
  EXPECT_EQ(RunSwapped(p.swap, p.arena, program + "1234567", tail), 0);
  EXPECT_EQ(Slurp(out), std::string(125, 'a'));
  ReleaseSwap(p.swap);
}

// Reads a count in kB (VmRSS, RssAnon) from /proc/<pid>/status text.
long StatusKb(const std::string& status, const std::string& field) {
  const size_t at = status.find("\n" + field + ":");
  return at == std::string::npos ? -1 : std::strtol(status.c_str() + at + field.size() + 2, nullptr, 10);
}

TEST_F(SwapDirFixture, WhileTheProgramRunsTheImageIsOutOfMemory) {
  const fs::path out = dir_ / "seen";
  const fs::path script = dir_ / "look";
  std::ofstream(script) << "{ stat -c %s '" << swapName_ << "' 2>/dev/null || echo none\n"
                        << "cat /proc/$PPID/status; } > '" << out.string() << "'\n";
  for (bool ems : {false, true}) {
    SCOPED_TRACE(ems ? "expanded memory" : "swap file");
    Program p;
    SetMedia(p, ems, 64, 1 << 30);
    ArenaBlock block;
    const size_t bytes = Arena::kDefaultSize - 4096;
    FillArena(p, block, bytes);
    ASSERT_TRUE(PrepareSwap(p.swap, p.arena, p.arena.TopInUse(), swapName_));
    // Read twice: the first read may itself take memory.
    Slurp("/proc/self/status");
    const std::string before = Slurp("/proc/self/status");
    ASSERT_EQ(RunSwapped(p.swap, p.arena, "/bin/sh", "/c . " + script.string()), 0);
    const std::string seen = Slurp(out);
    const size_t line = seen.find('\n');
    EXPECT_EQ(seen.substr(0, line), ems ? "none" : std::to_string(p.arena.TopInUse()));
    const std::string during = seen.substr(line);
    // The reader's resident memory falls by the image; the kernel's counts
    // may lag by up to 64 pages. Nor is the image kept in shared memory
    // (expanded memory's file mapped in the reader) instead. Pages of
    // program text read in while the program starts (file pages, many more
    // in a sanitizer build under load) count in neither.
    const long image = static_cast<long>(bytes / 1024);
    EXPECT_LE(StatusKb(during, "RssAnon"), StatusKb(before, "RssAnon") - image + 256);
    EXPECT_LT(StatusKb(during, "RssAnon") + StatusKb(during, "RssShmem"),
              StatusKb(before, "RssAnon") + StatusKb(before, "RssShmem") - image / 2);
    ReleaseSwap(p.swap);
  }
}

TEST_F(SwapDirFixture, AnImageThatCannotComeBackEndsTheRunAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The program takes the medium away from under the reader.
  const std::string dropFile = "/c : > " + swapName_;
  const std::string dropPages =
      "/c for f in /proc/$PPID/fd/*; do case $(readlink $f) in *quire-ems*) : > $f;; esac; done";
  // Or it leaves the reader no room to open its memory again.
  const std::string dropRoom =
      "/c prlimit --pid $PPID --data=$(( ($(awk '/^VmData:/ { print $2 }' /proc/$PPID/status) + 64) * 1024 ))";
  struct Case {
    bool ems;
    std::string command;
    int code;
  };
  const Case cases[] = {{false, dropFile, 254}, {true, dropPages, 253}, {false, dropRoom, 255}, {true, dropRoom, 255}};
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          Program p;
          SetMedia(p, c.ems, 64, 1 << 30);
          ArenaBlock block(p.arena, 50000);
          PrepareSwap(p.swap, p.arena, p.arena.TopInUse(), swapName_);
          RunSwapped(p.swap, p.arena, "/bin/sh", c.command);
          std::exit(0);
        },
        ::testing::ExitedWithCode(c.code), "");
  }
}

// Under a file-size limit smaller than the image, the swap file's write
// fails with its error: the program is not run, the cut file is removed, and
// the reader lives on. The emulated expanded memory, a file too, is refused
// by the limit the same way and the swap file is tried.
TEST_F(SwapDirFixture, AFileSizeLimitFailsTheSwapInsteadOfEndingTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path marker = dir_ / "ran";
  for (bool ems : {false, true}) {
    SCOPED_TRACE(ems ? "expanded memory offered" : "swap file");
    EXPECT_EXIT(
        {
          rlimit limit;
          limit.rlim_cur = limit.rlim_max = 16 * 1024;
          ::setrlimit(RLIMIT_FSIZE, &limit);
          Program p;
          SetMedia(p, ems, 64, 1 << 30);
          ArenaBlock block(p.arena, 100000);
          if (!PrepareSwap(p.swap, p.arena, p.arena.TopInUse(), swapName_)) std::exit(10);
          if (!p.swap.swapFileInUse) std::exit(11);
          const uint16_t result = RunSwapped(p.swap, p.arena, "/bin/sh", "/c touch " + marker.string());
          ReleaseSwap(p.swap);
          if (result != 1) std::exit(12);
          if (fs::exists(marker)) std::exit(13);
          if (fs::exists(swapName_)) std::exit(14);
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(SwapDirFixture, TheExitProcedureReleasesAMediumStillHeld) {
  Program p;
  SetMedia(p, false, 0, 1 << 30);
  InstallSwapExitHook(p.swap, p.exits);
  ASSERT_TRUE(PrepareSwap(p.swap, p.arena, 4096, swapName_));
  ASSERT_TRUE(fs::exists(swapName_));
  ExitState state;
  p.exits.Run(state);
  EXPECT_FALSE(fs::exists(swapName_));
  EXPECT_FALSE(p.swap.swapFileInUse);
}

}  // namespace
}  // namespace quire
