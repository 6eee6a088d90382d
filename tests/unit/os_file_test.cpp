// The file layer's opens: only regular files, and never a wait on a FIFO or
// a device, whichever way the file is opened.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/io_error.h"
#include "system/os_file.h"

namespace quire {
namespace {

// The code a refused open ends with; -1 when it opened.
int OpenCode(const std::string& path, OsFile::Mode mode) {
  try {
    OsFile file(path, mode);
    return -1;
  } catch (const IoError& e) {
    return e.code;
  }
}

TEST(OsFile, OnlyRegularFilesOpenAndNothingWaits) {
  test::InScratchDir dir;
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink(dir.File("fifo").c_str(), dir.File("link-to-fifo").c_str()), 0);
  // A FIFO that has a reader: a write would go to it, not to a file.
  ASSERT_EQ(::mkfifo(dir.File("read-fifo").c_str(), 0600), 0);
  const int reader = ::open(dir.File("read-fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  struct Case {
    std::string path;
    OsFile::Mode mode;
  };
  const Case refused[] = {
      {dir.File("fifo"), OsFile::Mode::Read},
      {dir.File("fifo"), OsFile::Mode::CreateTruncate},
      {dir.File("link-to-fifo"), OsFile::Mode::ReadWrite},
      {dir.File("read-fifo"), OsFile::Mode::CreateTruncate},
      {"/dev/zero", OsFile::Mode::Read},
      {"/dev/null", OsFile::Mode::CreateTruncate},
      {dir.path(), OsFile::Mode::Read},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(OpenCode(c.path, c.mode), 5);
  }
  ::close(reader);

  std::ofstream(dir.File("plain")) << "text";
  OsFile plain(dir.File("plain"), OsFile::Mode::Read);
  EXPECT_EQ(::fcntl(plain.fd(), F_GETFL) & O_NONBLOCK, 0);
  char buffer[4];
  plain.ReadExact(buffer, 4);
  EXPECT_EQ(std::string(buffer, 4), "text");
  EXPECT_EQ(OpenCode(dir.File("new"), OsFile::Mode::CreateTruncate), -1);
}

}  // namespace
}  // namespace quire
