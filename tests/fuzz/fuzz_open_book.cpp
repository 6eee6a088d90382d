// Fuzz target: arbitrary bytes as a book file. The bytes are written to a
// temporary file, OpenBook reads it at offset 0, and every chapter is opened
// with OpenChapter, as the chapter menu and start-up open it (the pager that
// would show it is the key-script target's). IoError is the expected way for
// a damaged book to fail; anything else (a crash, an overrun found by the
// sanitizers, more lines than the line array holds, a buffer not given
// back) is a fault.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/program.h"
#include "book/format.h"
#include "book/open_book.h"
#include "system/arena.h"
#include "system/io_error.h"
#include "viewer/chapter_opener.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/quire-fuzz-book-" +
         std::to_string(::getpid());
}

// Every chapter opened, its buffers given back; a book of no chapters or one
// opens its one record.
void ReadEveryChapter(quire::Program& p) {
  quire::ChapterState& c = p.chapter;
  for (int n = 1; n <= std::max<int>(p.book.ChapterCount, 1); ++n) {
    quire::OpenChapter(c, p.arena, p.book, n);
    if (c.lineCount > quire::kMaxChapterLines) std::abort();
    if (c.packedBlock) std::abort();  // the packed text's block is given back once unpacked
    c.lineBlock.Reset();
    c.recordBlock.Reset();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = [] {
    std::atexit([] { std::remove(TempPath().c_str()); });
    return TempPath();
  }();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  auto p = std::make_unique<quire::Program>();
  try {
    quire::OpenBook(p->book, p->arena, path, 0);
    ReadEveryChapter(*p);
  } catch (const quire::IoError&) {
    // A damaged book stops the reader through the exit report.
  }
  // Every buffer is given back: the book's own, and any a failed read left.
  p->chapter.packedBlock.Reset();
  p->chapter.lineBlock.Reset();
  p->chapter.recordBlock.Reset();
  p->book.headerBlock.Reset();
  p->book.chapterTableBlock.Reset();
  p->book.singleRecordBlock.Reset();
  if (p->arena.InUse() != 0) std::abort();
  return 0;
}
