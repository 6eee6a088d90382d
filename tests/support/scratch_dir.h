// A private temporary directory for tests that write files (books, manifests,
// texts), removed with everything in it when the test ends; and byte-exact
// file reading and writing for the book tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quire::testing_support {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of a file inside; its folders are created.
  std::string File(const std::string& relative) const;

 private:
  std::string path_;
};

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFileText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool PathExists(const std::string& path);

}  // namespace quire::testing_support
