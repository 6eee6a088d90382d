// Fuzz target: quire-bind from manifest to bound book and back. The input is
// a book source in up to four parts split at the first three NUL bytes: the
// TOML manifest, then the files it may name, "text.txt", "definition.txt"
// and "font.psf" (the last part takes the rest, NULs and all). They are
// written into a scratch directory of this process and bound to a stand-in
// reader with the tool's own library. A source the tool refuses (BindError)
// ends the input; a book it binds must then hold up all the way round:
//   - read back (ReadBoundBook, which reads the header block with OpenBook)
//     with the chapters and lines the source gave, and opened by the reader
//     (OpenBook, each chapter read and unpacked as the reader opens it) with
//     the same titles and lines;
//   - its trailing sum holds and inspect reports on it;
//   - extract writes it out, and binding what extract wrote gives the same
//     bytes again.
// Anything else (a crash, an exception other than BindError, a mismatch) is
// a fault: the target says which and aborts.
#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "app/stamp.h"
#include "book/open_book.h"
#include "book/unpack_text.h"
#include "nav/chapter_menu.h"
#include "support/scratch_dir.h"
#include "system/arena.h"
#include "system/arena.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/book_report.h"
#include "tools/bind/book_source.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/extract.h"
#include "tools/bind/manifest.h"
#include "viewer/chapter_opener.h"

namespace {

namespace fs = std::filesystem;

fs::path gScratch;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "fuzz_bind: %s\n", what.c_str());
  std::abort();
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fault("cannot write " + path.string());
}

// A stand-in reader: filler bytes holding one unbound stamp.
quire::bind::ReaderImage StandInReader() {
  std::vector<uint8_t> bytes(1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const auto marker = quire::StampMarker();
  constexpr size_t kStampAt = 200;
  std::copy(marker.begin(), marker.end(), bytes.begin() + kStampAt);
  std::fill(bytes.begin() + kStampAt + quire::kStampMarkerSize,
            bytes.begin() + kStampAt + quire::kStampSize, 0);
  return quire::bind::ReaderFromBytes(std::move(bytes), "reader");
}

// The input's parts at its first three NUL bytes.
std::vector<std::string_view> SplitParts(std::string_view input) {
  std::vector<std::string_view> parts;
  while (parts.size() < 3) {
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos) break;
    parts.push_back(input.substr(0, nul));
    input.remove_prefix(nul + 1);
  }
  parts.push_back(input);
  return parts;
}

// The book as the reader opens it: OpenBook at the book start, then each
// chapter opened by OpenChapter, as the chapter menu and start-up open it:
// the same title and the same lines as the source.
void CheckReaderOpens(const fs::path& file, const quire::bind::BoundBook& bound,
                      const quire::bind::BookSource& source) {
  auto p = std::make_unique<quire::Program>();
  quire::ChapterState& c = p->chapter;
  const size_t count = source.chapters.size();
  try {
    quire::OpenBook(p->book, p->arena, file.string(), bound.bookStart);
    if (count > 1 ? p->book.ChapterCount != count : p->book.ChapterCount > 1) {
      Fault("the reader sees another chapter count");
    }
    for (size_t n = 0; n < count; ++n) {
      quire::OpenChapter(p->chapter, p->arena, p->book, static_cast<int>(n + 1));
      if (c.record.Title != source.chapters[n].record.Title) {
        Fault("the reader sees another chapter title");
      }
      const std::vector<std::string>& lines = source.chapters[n].text.lines;
      if (c.lineCount != lines.size()) {
        Fault("the reader unpacks chapter " + std::to_string(n + 1) + " to another line count");
      }
      for (size_t i = 0; i < lines.size(); ++i) {
        const quire::LineRecord& line = c.lines()[i];
        if (std::string_view(reinterpret_cast<const char*>(line.text), line.length) != lines[i]) {
          Fault("the reader unpacks line " + std::to_string(i + 1) + " of chapter " +
                std::to_string(n + 1) + " to other text");
        }
      }
      c.packedBlock.Reset();
      c.lineBlock.Reset();
      c.recordBlock.Reset();
    }
  } catch (const std::exception& e) {
    Fault(std::string("the reader cannot read the bound book: ") + e.what());
  }
}

void CheckBoundBook(const fs::path& file, const quire::bind::BookSource& source,
                    const std::vector<uint8_t>& bytes) {
  using namespace quire::bind;
  BoundBook bound;
  try {
    bound = ReadBoundBook(file.string());
  } catch (const std::exception& e) {
    Fault(std::string("a bound book does not read back: ") + e.what());
  }
  if (bound.file != bytes) Fault("the file read back is not the file written");
  if (!SumHolds(bound)) Fault("the trailing sum of a bound book does not hold");
  if (InspectReport(bound).empty()) Fault("inspect says nothing");
  if (bound.chapters.size() != source.chapters.size()) {
    Fault("another number of chapters read back");
  }
  for (size_t n = 0; n < source.chapters.size(); ++n) {
    if (bound.chapters[n].lines != source.chapters[n].text.lines) {
      Fault("chapter " + std::to_string(n + 1) + " reads back with other lines");
    }
  }
  const size_t entries = source.dictionary ? source.dictionary->entries.size() : 0;
  if (bound.entries.size() != entries) Fault("another number of definitions read back");
  if (bound.font.has_value() != source.font.has_value()) Fault("the font is lost or gained");
  CheckReaderOpens(file, bound, source);

  const fs::path extracted = gScratch / "extracted";
  std::error_code ignored;
  fs::remove_all(extracted, ignored);
  ExtractResult result;
  BookSource again;
  try {
    result = ExtractBook(bound, extracted.string());
    again = LoadManifest(result.manifestPath);
  } catch (const std::exception& e) {
    Fault(std::string("the extracted source does not bind: ") + e.what());
  }
  std::vector<uint8_t> rebound;
  try {
    rebound = BindBook(StandInReader(), again);
  } catch (const std::exception& e) {
    Fault(std::string("the extracted source is refused: ") + e.what());
  }
  if (rebound != bytes) Fault("binding the extracted source gives other bytes");
  if (!result.rebindsIdentically) Fault("extract says its source does not bind to the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The tests' scratch directory, for the whole run: removed at its end.
  static const quire::test::ScratchDir scratch;
  gScratch = scratch.path();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quire::bind;
  const fs::path source = gScratch / "source";
  std::error_code ignored;
  fs::remove_all(source, ignored);
  fs::create_directory(source);
  static const char* const kNames[] = {"book.toml", "text.txt", "definition.txt", "font.psf"};
  const std::vector<std::string_view> parts =
      SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
  // A manifest may name any file; the devices and the kernel's files (an
  // endless /dev/zero, a terminal) are not sources an author binds.
  for (const std::string_view system : {"/dev/", "/proc/", "/sys/"}) {
    if (parts[0].find(system) != std::string_view::npos) return 0;
  }
  for (size_t i = 0; i < parts.size(); ++i) WriteFile(source / kNames[i], parts[i]);

  BookSource book;
  std::vector<uint8_t> bytes;
  try {
    book = LoadManifest((source / "book.toml").string());
    bytes = BindBook(StandInReader(), book);
  } catch (const BindError&) {
    return 0;  // refused, with a message naming the place
  }
  const fs::path out = gScratch / "bound";
  WriteBoundFile(out.string(), bytes);
  CheckBoundBook(out, book, bytes);
  return 0;
}
