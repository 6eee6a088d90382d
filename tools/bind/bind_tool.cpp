// The quire-bind commands; see bind_tool.h.
//   quire-bind BOOK.toml -o OUT [--reader PATH]
//   quire-bind inspect FILE
//   quire-bind extract FILE -d DIR
#include "tools/bind/bind_tool.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <filesystem>
#include <vector>

#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/extract.h"
#include "tools/bind/book_report.h"
#include "tools/bind/manifest.h"

namespace quire::bind {
namespace {

constexpr int kRefused = 1;
constexpr int kUsage = 2;

// The reader beside this program: "quire" in the folder of its executable.
std::string DefaultReader() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw BindError("cannot find this program's own folder (/proc/self/exe): give --reader");
  return (self.parent_path() / "quire").string();
}

int Bind(const std::string& manifest, const std::string& output, const std::string& readerPath,
         std::ostream& out, std::ostream& err) {
  const BookSource book = LoadManifest(manifest);
  for (const std::string& warning : book.warnings) err << warning << "\n";
  std::string from = readerPath;
  if (from.empty()) {
    from = DefaultReader();
    if (!std::filesystem::exists(from)) {
      throw BindError(from + ": no reader here, beside quire-bind: build quire, or give --reader PATH");
    }
  }
  const ReaderImage reader = LoadReader(from);
  const std::vector<uint8_t> file = BindBook(reader, book);
  WriteBoundFile(output, file);
  out << "bound " << book.chapters.size() << " chapter" << (book.chapters.size() == 1 ? "" : "s") << " to "
      << reader.name << ": " << output << ", " << file.size() << " bytes\n";
  return 0;
}

}  // namespace

int RunBindTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App app{"quire-bind: binds a book to the Quire reader, and reads bound books back"};
  app.require_subcommand(0, 1);
  std::string manifest, output, readerPath;
  app.add_option("manifest", manifest, "the book's manifest (TOML)");
  app.add_option("-o,--output", output, "the bound book to write");
  app.add_option("--reader", readerPath, "the reader to bind to (default: quire beside quire-bind)");

  CLI::App* inspect = app.add_subcommand("inspect", "show a bound book's structure and check its sum");
  std::string inspectFile;
  inspect->add_option("file", inspectFile, "the bound book")->required();

  CLI::App* extract = app.add_subcommand("extract", "write a bound book back out as a manifest and texts");
  std::string extractFile, extractDir;
  extract->add_option("file", extractFile, "the bound book")->required();
  extract->add_option("-d,--dir", extractDir, "the folder to write")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e, out, err);
    return code == 0 ? 0 : kUsage;
  }

  try {
    if (inspect->parsed()) {
      const BoundBook book = ReadBoundBook(inspectFile);
      out << InspectReport(book);
      return SumHolds(book) ? 0 : kRefused;
    }
    if (extract->parsed()) {
      const BoundBook book = ReadBoundBook(extractFile);
      const ExtractResult result = ExtractBook(book, extractDir);
      out << "wrote " << result.manifestPath << " and " << result.filesWritten - 1 << " more files\n";
      if (!result.rebindsIdentically) {
        err << extractFile << ": warning: binding the extracted source does not give this file back byte for"
            << " byte (it was not bound by this quire-bind)\n";
      }
      return 0;
    }
    if (manifest.empty() || output.empty()) {
      err << "quire-bind: give a manifest and -o OUT (or inspect FILE, extract FILE -d DIR); see --help\n";
      return kUsage;
    }
    return Bind(manifest, output, readerPath, out, err);
  } catch (const BindError& e) {
    err << e.what() << "\n";
    return kRefused;
  }
}

}  // namespace quire::bind
