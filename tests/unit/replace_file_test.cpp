// Rewriting a file whole through a fresh file renamed over it: the bytes,
// the permission bits and a link kept, nothing left beside it, and the
// failures a rewrite in place would have had.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/io_error.h"
#include "platform/replace_file.h"
#include "support/chapter_fixture.h"

namespace quire {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;

int EntriesIn(const std::string& dir) {
  return static_cast<int>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(ReplaceFileContents, ReplacesTheBytesAndKeepsTheModeAndNothingElse) {
  ScratchDir dir;
  WriteFileBytes("old.bin", std::string(600, 'o'));
  ::chmod("old.bin", 0640);
  ReplaceFileContents("old.bin", std::string(500, 'n').data(), 500);
  EXPECT_EQ(ReadFileBytes("old.bin"), std::string(500, 'n'));
  struct stat st {};
  ASSERT_EQ(::stat("old.bin", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  ReplaceFileContents("fresh.bin", "abc", 3);
  EXPECT_EQ(ReadFileBytes("fresh.bin"), "abc");
  EXPECT_EQ(EntriesIn(dir.path()), 2);
}

TEST(ReplaceFileContents, WritesThroughALink) {
  ScratchDir dir;
  fs::create_directory("real");
  WriteFileBytes("real/target.bin", "old");
  fs::create_symlink("real/target.bin", "link.bin");
  ReplaceFileContents("link.bin", "new", 3);
  EXPECT_TRUE(fs::is_symlink("link.bin"));
  EXPECT_EQ(ReadFileBytes("real/target.bin"), "new");
  EXPECT_EQ(EntriesIn(dir.path() + "/real"), 1);
}

TEST(ReplaceFileContents, FailuresKeepTheOldStateAndCarryTheirCodes) {
  ScratchDir dir;
  fs::create_directory("taken");
  try {
    ReplaceFileContents("taken", "x", 1);
    FAIL() << "a directory was replaced";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 5);
  }
  EXPECT_TRUE(fs::is_directory("taken"));

  try {
    ReplaceFileContents("missing/dir/file.bin", "x", 1);
    FAIL() << "a file was written into a missing directory";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 2);
  }
  EXPECT_EQ(EntriesIn(dir.path()), 1);
}

}  // namespace
}  // namespace quire
