// The file-name probes of saving: whether a file (or one matching a
// wild-card name) is there.
#include "system/file_probe.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "support/scratch_dir.h"

namespace quire {
namespace {

TEST(FileProbe, FileExistsFindsFilesDirectoriesAndWildCards) {
  const test::ScratchDir scratch;
  const std::string dir = scratch.path();
  std::ofstream(dir + "/READER.BMK") << "x";
  ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0700), 0);
  struct Case {
    std::string name;
    bool exists;
  } cases[] = {
      {dir + "/READER.BMK", true}, {dir + "/sub", true},       {dir + "/missing", false},
      {dir + "/*.BMK", true},      {dir + "/READER.???", true}, {dir + "/*.TXT", false},
      {dir + "/s?b", true},        {"", false},                 {dir + "/sub/*", false},
  };
  for (const Case& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

}  // namespace
}  // namespace quire
