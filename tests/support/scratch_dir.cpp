// Temporary directories and whole-file reads and writes for the tests.
#include "support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace quire::test {

ScratchDir::ScratchDir() {
  const char* tmp = std::getenv("TMPDIR");
  // A TMPDIR that is unset or empty falls back to /tmp.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quire-test-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // A destructor must not throw, so the calls that report through an error code are used and the
  // result is dropped.
  std::error_code ignored;
  // A test may have taken its own rights away to see a failure; give them back
  // so that everything inside can be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

// Creates the directories above the file but not the file itself: "a/b.txt" makes the directory a
// and returns the full path.
std::string ScratchDir::File(const std::string& relative) const {
  const std::filesystem::path full = std::filesystem::path(path_) / relative;
  std::filesystem::create_directories(full.parent_path());
  return full.string();
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream failed as well, so this one test covers both opening and
  // writing.
  if (!out) throw std::runtime_error("cannot write " + path);
}

void WriteFileText(const std::string& path, const std::string& text) {
  WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// Throws when the file cannot be opened, unlike ReadFileText, which then returns an empty string.
std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The old directory is saved before the change. The working directory belongs to the whole
// process, so other threads see the change, and nested objects must end in reverse order.
InScratchDir::InScratchDir() : saved_(std::filesystem::current_path().string()) {
  std::filesystem::current_path(path());
}

InScratchDir::~InScratchDir() {
  std::error_code ignored;
  std::filesystem::current_path(saved_, ignored);
}

// A missing file and an empty one look the same here; PathExists tells them apart.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Unlike the overload for a vector, this one does not report a failed write.
void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool PathExists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace quire::test
