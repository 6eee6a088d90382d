// The EPUB edition's command; see epub_command.h. A manifest is bound to a
// stand-in reader of 512 bytes and read back as a book file is, so that
// both roads give the edition the same book through the same reading (and
// the same manifest, bound to any reader, gives the same edition).
#include "tools/bind/epub_command.h"

#include <filesystem>
#include <vector>

#include "book/format.h"
#include "system/quoted_name.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/book_report.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/epub_edition.h"
#include "tools/bind/epub_xhtml.h"
#include "tools/bind/manifest.h"
#include "tools/bind/source_file.h"
#include "tools/bind/text_source.h"

namespace quire::bind {
namespace {

namespace fs = std::filesystem;

constexpr int kRefused = 1;

// A reader of 512 bytes that holds nothing but its stamp: the book laid out
// after it is read back as any bound book is, and it never runs.
ReaderImage StandInReader() {
  std::vector<uint8_t> bytes(kSumBlockSize, 0);
  std::copy(kStampMarker.begin(), kStampMarker.end(), bytes.begin());
  return ReaderFromBytes(std::move(bytes), "the stand-in reader");
}

std::string Summary(const BoundBook& book, size_t size) {
  size_t commands = 0;
  for (const BoundChapter& c : book.chapters) commands += IsCommandChapter(c) ? 1 : 0;
  const size_t texts = book.chapters.size() - commands;
  std::string text = Thousands(texts) + (texts == 1 ? " chapter" : " chapters");
  if (commands > 0)
    text += " (" + Thousands(commands) + (commands == 1 ? " that runs a program" : " that run programs") +
            " left out)";
  text += ", " + (book.entries.empty()
                      ? std::string("no dictionary")
                      : Thousands(book.entries.size()) + (book.entries.size() == 1 ? " note" : " notes"));
  return text + ", " + Thousands(size) + (size == 1 ? " byte" : " bytes");
}

void Write(const BoundBook& book, const EpubOptions& options, const std::string& output, std::ostream& out) {
  const std::vector<uint8_t> epub = MakeEpub(book, options);
  WriteBoundFile(output, epub, 0644);
  out << "wrote " << PlainOrQuotedName(output) << ": EPUB edition of " << PlainOrQuotedName(options.name)
      << ", " << Summary(book, epub.size()) << "\n";
}

int FromManifest(const EpubRun& run, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics;
  Conversion conversion(diagnostics, run.asciiFallback);
  const LoadedManifest loaded = LoadManifest(run.book, conversion);
  if (!diagnostics.HasErrors()) CheckPackedSizes(loaded.book, diagnostics);
  if (const auto refusal = OutputRefusal(run.output, loaded.inputs, "making the EPUB edition"))
    diagnostics.Error(run.output, {}, *refusal);
  if (diagnostics.HasErrors()) {
    diagnostics.Print(err);
    return kRefused;
  }
  const TemporaryFile bound(run.output);
  WriteBoundFile(bound.path(), BindBook(StandInReader(), loaded.book));
  const BoundBook book = ReadBoundBook(bound.path());
  diagnostics.Print(err);
  // Named after the edition, as a web edition bound from a manifest is.
  Write(book, {fs::path(run.output).stem().string(), loaded.book.language, run.keepLines}, run.output, out);
  return 0;
}

int FromBookFile(const EpubRun& run, std::ostream& out, std::ostream& err) {
  if (const auto refusal =
          OutputRefusal(run.output, {{run.book, "the book file"}}, "making the EPUB edition"))
    throw BindError(PlainOrQuotedName(run.output) + ": " + *refusal);
  const BoundBook book = ReadBoundBook(run.book);
  if (!SumHolds(book))
    throw BindError(PlainOrQuotedName(run.book) + ": its trailing sum does not match; the file is damaged");
  for (const std::string& problem : book.problems) err << run.book << ": warning: " << problem << "\n";
  Write(book, {fs::path(run.book).stem().string(), kDefaultLanguage, run.keepLines}, run.output, out);
  return 0;
}

bool IsManifestPath(const std::string& path) { return fs::path(path).extension() == ".toml"; }

}  // namespace

int WriteEpubEdition(const EpubRun& run, std::ostream& out, std::ostream& err) {
  return IsManifestPath(run.book) ? FromManifest(run, out, err) : FromBookFile(run, out, err);
}

}  // namespace quire::bind
