// File names: finding the running program's file by the name it was started
// by (a command without a "/" is looked up along PATH as a shell does), and
// the short name of a file, without its directory and extension.
#include "system/file_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace quire {
namespace {

TEST(CommandSearch, FindsTheFileAShellRuns) {
  test::InScratchDir dir;
  for (const char* folder : {"bin", "sbin", "here"}) ::mkdir(dir.File(folder).c_str(), 0755);
  const auto put = [&](const std::string& name, mode_t mode) {
    std::ofstream(dir.File(name)) << "x";
    ::chmod(dir.File(name).c_str(), mode);
  };
  put("bin/tea", 0755);
  put("sbin/tea", 0755);
  put("bin/notes", 0644);
  put("sbin/notes", 0755);
  put("tea", 0755);
  ::mkdir(dir.File("bin/box").c_str(), 0755);
  put("sbin/box", 0755);
  const std::string bin = dir.File("bin"), sbin = dir.File("sbin");
  struct Case {
    std::string name, path, found;
  };
  const std::vector<Case> cases = {
      {"tea", bin + ":" + sbin, bin + "/tea"},
      {"tea", sbin + ":" + bin, sbin + "/tea"},
      // Not executable, or not a file: the search goes on.
      {"notes", bin + ":" + sbin, sbin + "/notes"},
      {"box", bin + ":" + sbin, sbin + "/box"},
      // The current directory only where PATH names it (empty or ".").
      {"tea", dir.File("here") + ":" + bin, bin + "/tea"},
      {"tea", ":" + bin, "./tea"},
      {"tea", bin + "::", bin + "/tea"},
      {"tea", dir.File("here") + ":", "./tea"},
      {"tea", ".", "./tea"},
      // Nowhere on the way.
      {"tea", dir.File("here"), ""},
      {"milk", bin + ":" + sbin, ""},
      {"", bin, ""},
      // A name with a "/" is a path, never looked up.
      {"./tea", bin, "./tea"},
      {"bin/notes", sbin, "bin/notes"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandSearch(c.name, c.path), c.found) << c.name << " along " << c.path;
  }
}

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
