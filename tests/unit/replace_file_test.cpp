// Rewriting a file whole through a fresh file renamed over it: the bytes
// and the permission bits kept, nothing left beside it, a name holding a
// link, a FIFO or a directory left alone, a directory that takes no file,
// the temporary files of runs gone removed, and the failures a rewrite in
// place would have had.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/scratch_dir.h"
#include "system/io_error.h"
#include "system/replace_file.h"

namespace quire {
namespace {

namespace fs = std::filesystem;
using test::InScratchDir;
using test::ReadFileText;
using test::WriteFileBytes;

int EntriesIn(const std::string& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ReplaceFileContents, ReplacesTheBytesAndKeepsTheModeAndNothingElse) {
  InScratchDir dir;
  WriteFileBytes("old.bin", std::string(600, 'o'));
  ::chmod("old.bin", 0640);
  EXPECT_EQ(ReplaceFileContents("old.bin", std::string(500, 'n').data(), 500), ReplaceOutcome::Written);
  EXPECT_EQ(ReadFileText("old.bin"), std::string(500, 'n'));
  struct stat st {};
  ASSERT_EQ(::stat("old.bin", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  EXPECT_EQ(ReplaceFileContents("fresh.bin", "abc", 3), ReplaceOutcome::Written);
  EXPECT_EQ(ReadFileText("fresh.bin"), "abc");
  EXPECT_EQ(EntriesIn(dir.path()), 2);
}

// The owner and group: kept where the user may give them (root both; a
// member of the file's group the group), so that a team's file that one of
// them replaces stays the team's to write.
TEST(ReplaceFileContents, KeepsTheOwnerAndTheGroupWhereTheUserMay) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make another user's file";
  constexpr uid_t kOwner = 12345;
  constexpr gid_t kTeam = 23456;
  constexpr uid_t kMember = 65534;
  InScratchDir dir;
  ::chmod(dir.path().c_str(), 0777);
  WriteFileBytes("team.txt", "old\n");
  ::chmod("team.txt", 0664);
  ASSERT_EQ(::chown("team.txt", kOwner, kTeam), 0);
  EXPECT_EQ(ReplaceFileContents("team.txt", "root\n", 5), ReplaceOutcome::Written);
  struct stat st {};
  ASSERT_EQ(::stat("team.txt", &st), 0);
  EXPECT_EQ(st.st_uid, kOwner);
  EXPECT_EQ(st.st_gid, kTeam);

  // Another member of the team: the file becomes theirs, and stays the team's.
  const pid_t child = ::fork();
  if (child == 0) {
    const gid_t groups[] = {kTeam};
    if (::setgroups(1, groups) != 0 || ::setgid(kMember) != 0 || ::setuid(kMember) != 0) ::_exit(2);
    try {
      ::_exit(ReplaceFileContents("team.txt", "member\n", 7) == ReplaceOutcome::Written ? 0 : 1);
    } catch (const IoError&) {
      ::_exit(3);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFileText("team.txt"), "member\n");
  ASSERT_EQ(::stat("team.txt", &st), 0);
  EXPECT_EQ(st.st_uid, kMember);
  EXPECT_EQ(st.st_gid, kTeam);
  EXPECT_EQ(st.st_mode & 07777, 0664u);
}

TEST(ReplaceFileContents, LeavesANameThatHoldsNoRegularFileAlone) {
  InScratchDir dir;
  fs::create_directory("real");
  WriteFileBytes("real/target.bin", "old");
  fs::create_symlink("real/target.bin", "link.bin");
  ASSERT_EQ(::mkfifo("fifo.bin", 0600), 0);
  fs::create_directory("taken");
  for (const char* name : {"link.bin", "fifo.bin", "taken"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReplaceFileContents(name, "new", 3), ReplaceOutcome::NotRegular);
  }
  EXPECT_TRUE(fs::is_symlink("link.bin"));
  EXPECT_EQ(ReadFileText("real/target.bin"), "old");
  EXPECT_EQ(fs::status("fifo.bin").type(), fs::file_type::fifo);
  EXPECT_TRUE(fs::is_directory("taken"));
  EXPECT_EQ(EntriesIn(dir.path()), 4);
  EXPECT_EQ(EntriesIn(dir.path() + "/real"), 1);
}

TEST(ReplaceFileContents, ADirectoryThatTakesNoNewFileIsSaidToBeClosed) {
  // No file can be made in /proc, whoever runs the test.
  EXPECT_FALSE(DirectoryTakesNewFile("/proc/quire-test.bin"));
  EXPECT_EQ(ReplaceFileContents("/proc/quire-test.bin", "x", 1), ReplaceOutcome::DirectoryClosed);
  InScratchDir dir;
  EXPECT_TRUE(DirectoryTakesNewFile("fresh.bin"));
  EXPECT_EQ(EntriesIn(dir.path()), 0);
}

TEST(ReplaceFileContents, RemovesTheTemporaryFilesOfRunsThatNoLongerRun) {
  InScratchDir dir;
  const pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string stale = ".pos.bin." + std::to_string(gone) + ".0.new";
  const std::string live = ".pos.bin." + std::to_string(::getppid()) + ".0.new";
  const std::string other = ".other.bin." + std::to_string(gone) + ".0.new";
  for (const std::string& name : {stale, live, other}) WriteFileBytes(name, "left");
  EXPECT_EQ(ReplaceFileContents("pos.bin", "abc", 3), ReplaceOutcome::Written);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(fs::exists(other));
  EXPECT_EQ(ReadFileText("pos.bin"), "abc");
}

TEST(ReplaceFileContents, FailuresKeepTheOldStateAndCarryTheirCodes) {
  InScratchDir dir;
  try {
    ReplaceFileContents("missing/dir/file.bin", "x", 1);
    FAIL() << "a file was written into a missing directory";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 2);
  }
  EXPECT_EQ(EntriesIn(dir.path()), 0);
}

}  // namespace
}  // namespace quire
