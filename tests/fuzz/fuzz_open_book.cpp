// Fuzz target: arbitrary bytes as a book file. The bytes are written to a
// temporary file, OpenBook reads it at offset 0, and every chapter's text is
// read as the chapter opening reads it (up to PackedSize bytes, a short read
// accepted) and unpacked into a 790-line array. IoError is the expected way
// for a damaged book to fail; anything else (a crash, an overrun found by
// the sanitizers) is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "book/open_book.h"
#include "book/unpack_text.h"
#include "platform/arena.h"
#include "platform/io_error.h"

namespace {

std::string TempPath() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/quire-fuzz-book-" + std::to_string(::getpid());
}

void ReadChapter(quire::BookContext& book, quire::Arena& arena, const quire::ChapterRecord& record) {
  quire::ArenaBlock packed(arena, quire::kMaxPackedText);
  book.file.Seek(record.TextOffset);
  const size_t wanted = record.PackedSize < quire::kMaxPackedText ? record.PackedSize : quire::kMaxPackedText;
  const size_t got = book.file.ReadSome(packed.data(), wanted);
  quire::ArenaBlock lines(arena, quire::kMaxChapterLines * sizeof(quire::LineRecord));
  uint16_t lineCount = 0;
  quire::UnpackText(reinterpret_cast<quire::LineRecord*>(lines.data()), quire::kMaxChapterLines, lineCount,
                    packed.data(), static_cast<uint16_t>(got), record.CodeTable);
  if (lineCount > quire::kMaxChapterLines) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = TempPath();
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);

  static quire::Arena arena;
  try {
    quire::BookContext book;
    quire::OpenBook(book, arena, path, 0);
    if (book.ChapterCount > 1) {
      for (int n = 1; n <= book.ChapterCount; ++n) ReadChapter(book, arena, book.chapterTable[n]);
    } else {
      ReadChapter(book, arena, book.singleRecord);
    }
  } catch (const quire::IoError&) {
    // A damaged book stops the reader through the exit report.
  }
  if (arena.InUse() != 0) std::abort();  // every buffer given back
  return 0;
}
