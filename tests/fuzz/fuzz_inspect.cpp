// Fuzz target: arbitrary bytes as a file handed to quire-bind inspect and
// extract. The bytes are written to a scratch file and read back as a bound
// book (ReadBoundBook: the stamp or DOS header, then the book's records,
// texts, dictionary and font); a file that holds no book is refused with a
// BindError, which is the expected way out. A file that does read back is
// reported on (InspectReport, the sum check) and extracted into a scratch
// folder, as `quire-bind inspect` and `quire-bind extract` do. Any other
// exception, a crash or an overrun found by the sanitizers is a fault.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/bind/bind_error.h"
#include "tools/bind/book_report.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/extract.h"

namespace {

namespace fs = std::filesystem;

fs::path gScratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quire-fuzz-inspect-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  gScratch = pattern;
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(gScratch, ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quire::bind;
  const fs::path file = gScratch / "book";
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(data, 1, size, out);
  std::fclose(out);

  BoundBook book;
  try {
    book = ReadBoundBook(file.string());
  } catch (const BindError&) {
    return 0;  // no book in it: refused with a message
  }
  if (InspectReport(book).empty()) std::abort();
  static_cast<void>(SumHolds(book));
  const fs::path dir = gScratch / "extracted";
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  try {
    static_cast<void>(ExtractBook(book, dir.string()));
  } catch (const BindError&) {
    // A write that failed is reported, not a fault of the book.
  }
  return 0;
}
