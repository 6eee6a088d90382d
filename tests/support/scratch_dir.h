// The one scratch directory of the tests: a private temporary directory for
// tests that write files (books, manifests, texts), removed with everything in
// it when the test ends; the same made the current directory while it lives,
// for the reader's own files; and byte-exact file reading and writing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quire::test {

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

// A scratch directory that is the current directory while it lives.
class InScratchDir : public ScratchDir {
 public:
  InScratchDir();
  ~InScratchDir();
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

 private:
  std::string saved_;
};

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
void WriteFileText(const std::string& path, const std::string& text);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
// Without a throw: a missing file reads as empty, a write that fails is
// left to the test's own check of the file.
std::string ReadFileText(const std::string& path);
void WriteFileBytes(const std::string& path, std::string_view bytes);
bool PathExists(const std::string& path);

}  // namespace quire::test
