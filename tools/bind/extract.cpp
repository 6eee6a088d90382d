// Writing a bound book back out as its source; see extract.h. The manifest
// sets every field explicitly (so that changed defaults cannot change the
// book), except a definition's line count and width where they are what
// binding derives anyway.
#include "tools/bind/extract.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "platform/io_error.h"
#include "platform/os_file.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/manifest.h"
#include "tools/bind/manifest_fields.h"
#include "tools/bind/psf_font.h"
#include "tools/bind/text_source.h"

namespace quire::bind {
namespace {

// A TOML basic string of UTF-8 text.
std::string TomlString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string Cp437Toml(const std::string& cp437) { return TomlString(Cp437BytesToUtf8(cp437)); }

std::string FlagValue(uint8_t v) { return v == 0 ? "false" : v == 1 ? "true" : std::to_string(v); }

std::string Numbered(const char* folder, size_t n, size_t digits) {
  std::string number = std::to_string(n);
  if (number.size() < digits) number.insert(0, digits - number.size(), '0');
  return std::string(folder) + "/" + number + ".txt";
}

void WriteFile(const std::string& path, const std::string& bytes) {
  try {
    OsFile file(path, OsFile::Mode::CreateTruncate);
    file.Write(bytes.data(), bytes.size());
    file.Close();
  } catch (const IoError& e) {
    Fail(path, 0, 0, std::string("cannot be written: ") + e.what());
  }
}

}  // namespace

std::string ManifestText(const BoundBook& book) {
  std::ostringstream out;
  const std::string name = std::filesystem::path(book.path).filename().string();
  out << "# The source of " << name << ", extracted by quire-bind.\n";
  out << "# Bind it again with: quire-bind book.toml -o " << name << "\n\n";
  if (book.ChapterCount > 1) {
    const BookHeader& h = book.header;
    out << "title_lines = [" << Cp437Toml(h.TitleLines[0]) << ", " << Cp437Toml(h.TitleLines[1]) << ", "
        << Cp437Toml(h.TitleLines[2]) << "]\n";
    for (const HeaderField& f : kHeaderFields) out << f.key << " = " << int{h.*f.field} << "\n";
    out << "opening_command = " << Cp437Toml(h.OpeningCommand) << "\n";
    out << "closing_command = " << Cp437Toml(h.ClosingCommand) << "\n";
  }
  if (book.font) out << "font = \"font.psf\"\n";

  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const ChapterRecord& r = book.chapters[n].record;
    out << "\n[[chapter]]\n";
    out << "title = " << Cp437Toml(r.Title) << "\n";
    out << "file = \"" << Numbered("chapters", n + 1, 2) << "\"\n";
    for (const ChapterField& f : kChapterFields) {
      const uint8_t v = r.*f.field;
      out << f.key << " = " << (f.kind == FieldKind::Flag ? FlagValue(v) : std::to_string(v)) << "\n";
    }
  }

  if (book.dictionary) {
    out << "\n[dictionary]\n";
    out << "window_fg = " << int{book.dictionary->WindowFg} << "\n";
    out << "window_bg = " << int{book.dictionary->WindowBg} << "\n";
    for (size_t k = 0; k < book.entries.size(); ++k) {
      const BoundEntry& e = book.entries[k];
      out << "\n[[dictionary.entry]]\n";
      out << "word = " << Cp437Toml(e.entry.Word) << "\n";
      out << "file = \"" << Numbered("definitions", k + 1, 4) << "\"\n";
      // Only what binding would not derive from the definition by itself.
      EntrySource derived;
      derived.definition.lines = e.lines;
      if (e.entry.LineCount != e.lines.size()) {
        out << "line_count = " << int{e.entry.LineCount} << "\n";
        derived.lineCount = e.entry.LineCount;
      }
      if (e.entry.Width != DefinitionWidth(derived)) out << "width = " << int{e.entry.Width} << "\n";
    }
  }
  return out.str();
}

ExtractResult ExtractBook(const BoundBook& book, const std::string& dir) {
  std::error_code error;
  for (const char* folder : {"", "chapters", "definitions"}) {
    if (std::string(folder) == "definitions" && book.entries.empty()) continue;
    std::filesystem::create_directories(std::filesystem::path(dir) / folder, error);
    if (error) Fail(dir, 0, 0, "cannot be made: " + error.message());
  }
  ExtractResult result;
  result.manifestPath = (std::filesystem::path(dir) / "book.toml").string();
  WriteFile(result.manifestPath, ManifestText(book));
  ++result.filesWritten;
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    WriteFile((std::filesystem::path(dir) / Numbered("chapters", n + 1, 2)).string(),
              LinesToUtf8(book.chapters[n].lines));
    ++result.filesWritten;
  }
  for (size_t k = 0; k < book.entries.size(); ++k) {
    WriteFile((std::filesystem::path(dir) / Numbered("definitions", k + 1, 4)).string(),
              LinesToUtf8(book.entries[k].lines));
    ++result.filesWritten;
  }
  if (book.font) {
    const std::vector<uint8_t> psf = PsfFromFont(*book.font);
    WriteFile((std::filesystem::path(dir) / "font.psf").string(), std::string(psf.begin(), psf.end()));
    ++result.filesWritten;
  }

  // Bind what was written to the same reader bytes and compare.
  try {
    const BookSource source = LoadManifest(result.manifestPath);
    ReaderImage reader;
    reader.bytes.assign(book.file.begin(), book.file.begin() + static_cast<long>(book.bookStart));
    std::vector<uint8_t> rebound;
    // Only a stamp within the reader's bytes is the reader's own; a marker
    // found inside the book leaves nothing to bind to.
    const bool stampInReader =
        book.stampAt && *book.stampAt + kStampOffsetField + sizeof(uint32_t) <= reader.bytes.size();
    if (stampInReader) {
      reader.stampAt = *book.stampAt;
      PutU32(reader.bytes.data() + reader.stampAt + kStampOffsetField, 0);
      rebound = BindBook(reader, source);
    }
    result.rebindsIdentically = stampInReader && rebound == book.file;
  } catch (const std::exception&) {
    result.rebindsIdentically = false;
  }
  return result;
}

}  // namespace quire::bind
