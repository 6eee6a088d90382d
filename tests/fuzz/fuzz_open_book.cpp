// Fuzz target: arbitrary bytes as a book file. The bytes are written to a
// temporary file, OpenBook reads it at offset 0, and every chapter is opened
// the way the chapter menu opens it: SelectChapter (or, for a one-chapter
// book, CopyChapterSettings on the one record, as start-up does),
// ReadPackedText, then its packed bytes unpacked into the 790-line array with
// the call ShowChapterText makes (ShowChapterText itself goes on to run the
// pager, which the key-script target drives). IoError is the expected way for
// a damaged book to fail; anything else (a crash, an overrun found by the
// sanitizers, a buffer not given back) is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/program.h"
#include "book/open_book.h"
#include "book/unpack_text.h"
#include "nav/chapter_menu.h"
#include "system/arena.h"
#include "system/io_error.h"
#include "viewer/chapter_opener.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/quire-fuzz-book-" +
         std::to_string(::getpid());
}

// The current chapter's text read and unpacked, its buffers given back.
void ReadCurrentChapter(quire::Program& p) {
  quire::ChapterState& c = p.chapter;
  quire::ReadPackedText(p.chapter, p.arena, p.book.file);
  c.lineBlock = quire::ArenaBlock(p.arena, quire::kMaxChapterLines * sizeof(quire::LineRecord));
  c.lineCount = 0;
  quire::UnpackText(c.lines(), quire::kMaxChapterLines, c.lineCount, c.packedBlock.data(),
                    c.packedRead, c.record.CodeTable);
  if (c.lineCount > quire::kMaxChapterLines) std::abort();
  c.packedBlock.Reset();
  c.lineBlock.Reset();
  c.recordBlock.Reset();
}

void ReadEveryChapter(quire::Program& p) {
  if (p.book.ChapterCount > 1) {
    for (int n = 1; n <= p.book.ChapterCount; ++n) {
      quire::SelectChapter(p.chapter, p.arena, p.book, n);
      ReadCurrentChapter(p);
    }
  } else {
    p.chapter.recordBlock = std::move(p.book.singleRecordBlock);
    p.chapter.record = p.book.singleRecord;
    ReadCurrentChapter(p);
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
