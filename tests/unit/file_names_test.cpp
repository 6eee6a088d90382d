// File names: the short name of a file, without its directory and extension.
#include "system/file_names.h"

#include <gtest/gtest.h>

#include <string>

namespace quire {
namespace {

TEST(FileNames, FileNamePartDropsDirectoryAndExtensionAndKeepsEightCharacters) {
  struct Case {
    std::string path;
    const char* name;
  } cases[] = {
      {"/home/ann/books/guide", "guide"},
      {"READER.EXE", "READER"},
      {"C:\\BOOKS\\READER.EXE", "READER"},
      {"A:READER", "READER"},
      {"notes.tar.gz", "notes"},
      {"/opt/a.b/longbookname.text", "longbook"},
      {"/srv/", ""},
      {"/" + std::string(100, 'd') + "/book", "book"},
  };
  for (const Case& c : cases) EXPECT_EQ(FileNamePart(c.path), c.name) << c.path;
}

}  // namespace
}  // namespace quire
