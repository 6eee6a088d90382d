// Fuzz target: arbitrary bytes as a bound book that quire-bind reads back,
// reports on and writes out again. The bytes are written to a scratch file
// and read back (ReadBoundBook: the stamp or DOS header, then the book's
// records, texts, dictionary and font); a file that holds no book is refused
// with a BindError, which is the expected way out. A file that does read
// back gets its report (InspectReport, the sum check) and is extracted into
// a scratch folder, as quire-bind's commands for them do. Any other
// exception, a crash or an overrun found by the sanitizers is a fault.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_report.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/extract.h"

namespace {

namespace fs = std::filesystem;

fs::path gScratch;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The tests' scratch directory, for the whole run: removed at its end.
  static const quire::test::ScratchDir scratch;
  gScratch = scratch.path();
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
