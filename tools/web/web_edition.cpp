// Making a web edition; see web_edition.h. The book's bytes go into the page
// compressed by zlib and as base64 text, its name HTML-escaped; the
// placeholders are the first of their kind in the page, which come before
// the scripts.
#include "tools/web/web_edition.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "book/bound_file.h"
#include "book/open_book.h"
#include "system/arena.h"
#include "system/cp437.h"
#include "system/os_file.h"
#include "system/quoted_name.h"

namespace quire::web {

namespace {

constexpr char kNameMarker[] = "@QUIRE_BOOK_NAME@";
constexpr char kTitleMarker[] = "@QUIRE_BOOK_TITLE@";
constexpr char kBytesMarker[] = "@QUIRE_BOOK_BYTES@";
// The page's language; a page without the place keeps its own.
constexpr char kLanguageMarker[] = "@QUIRE_BOOK_LANG@";
// Where the book's runs of zeros go; a page without the place holds them.
constexpr char kZerosMarker[] = "@QUIRE_BOOK_ZEROS@";
// The shortest run of zeros left out of the page's bytes: long enough that
// the list stays short, short enough to take the program's cleared part,
// which is most of a bound book's file.
constexpr size_t kShortestLeftOut = 4096;

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t v = uint32_t{bytes[i]} << 16;
    if (n > 1) v |= uint32_t{bytes[i + 1]} << 8;
    if (n > 2) v |= bytes[i + 2];
    out.push_back(kDigits[(v >> 18) & 63]);
    out.push_back(kDigits[(v >> 12) & 63]);
    out.push_back(n > 1 ? kDigits[(v >> 6) & 63] : '=');
    out.push_back(n > 2 ? kDigits[v & 63] : '=');
  }
  return out;
}

std::string HtmlEscaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// Replaces every marker in the part of the page before its first script.
void Fill(std::string& page, const std::string& marker, const std::string& text) {
  const size_t end = page.find("<script>");
  size_t at = page.find(marker);
  if (at == std::string::npos || at > end) throw PageError("the page has no place for " + marker);
  while (at != std::string::npos && at < page.find("<script>")) {
    page.replace(at, marker.size(), text);
    at = page.find(marker, at + text.size());
  }
}

std::vector<uint8_t> Compressed(const std::vector<uint8_t>& bytes) {
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, bytes.data(), static_cast<uLong>(bytes.size()), Z_BEST_COMPRESSION) !=
      Z_OK)
    throw WebEditionError("the book's bytes could not be compressed");
  out.resize(size);
  return out;
}

// The book's bytes without their long runs of zeros, and the runs as the
// page lists them: "AT,LENGTH" for each, in the file's order, the places
// those of the whole file.
std::pair<std::vector<uint8_t>, std::string> WithoutZeros(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> kept;
  std::string runs;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes[i] != 0) {
      kept.push_back(bytes[i++]);
      continue;
    }
    size_t end = i;
    while (end < bytes.size() && bytes[end] == 0) ++end;
    if (end - i >= kShortestLeftOut) {
      if (!runs.empty()) runs += ' ';
      runs += std::to_string(i) + ',' + std::to_string(end - i);
    } else {
      kept.insert(kept.end(), end - i, 0);
    }
    i = end;
  }
  return {kept, runs};
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw WebEditionError(PlainOrQuotedName(path) + ": cannot be read");
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Letters, digits and hyphens, starting with a letter: what a language
// tag is made of, and nothing that could leave the attribute.
bool LanguageTag(const std::string& tag) {
  if (tag.empty() || tag.size() > 35 || !std::isalpha(static_cast<unsigned char>(tag[0]))) return false;
  return std::all_of(tag.begin(), tag.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-'; });
}

// A line of single characters between single blanks, as a title is spaced
// out on the screen, closed up into its word.
std::string ClosedUp(const std::string& line) {
  if (line.size() < 3) return line;
  for (size_t i = 0; i < line.size(); ++i)
    if ((i % 2 == 1) != (line[i] == ' ')) return line;
  std::string out;
  for (size_t i = 0; i < line.size(); i += 2) out.push_back(line[i]);
  return out;
}

}  // namespace

std::string BookTitle(const std::string& bookPath, int64_t bookStart) {
  Arena arena;
  BookContext book;
  OpenBook(book, arena, bookPath, bookStart);
  std::string title;
  for (const std::string& stored : book.header.TitleLines) {
    const std::string line = Cp437ToUtf8(stored);
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    if (!title.empty()) title += " \u2014 ";
    title += ClosedUp(line.substr(first, line.find_last_not_of(' ') - first + 1));
  }
  return title;
}

bool TrailingSumMatches(const std::vector<uint8_t>& file) { return quire::TrailingSumMatches(file); }

std::string MakeWebEdition(const std::string& page, const std::vector<uint8_t>& bookFile,
                           const std::string& bookName, const WebEditionOptions& options) {
  if (!TrailingSumMatches(bookFile))
    throw WebEditionError(PlainOrQuotedName(bookName) +
                          ": its trailing sum does not match; the file is damaged");
  if (!LanguageTag(options.language))
    throw WebEditionError("'" + options.language + "' is not a language tag (such as en or pt-BR)");
  std::string out = page;
  if (out.find(kLanguageMarker) < out.find("<script>")) Fill(out, kLanguageMarker, options.language);
  Fill(out, kTitleMarker, HtmlEscaped(options.title.empty() ? bookName : options.title));
  Fill(out, kNameMarker, HtmlEscaped(bookName));
  // The page leaves the book's long runs of zeros out, when it has a place
  // to list them: the reader's page puts them back, which is quicker than
  // inflating them.
  if (out.find(kZerosMarker) < out.find("<script>")) {
    const auto [kept, runs] = WithoutZeros(bookFile);
    Fill(out, kZerosMarker, runs);
    Fill(out, kBytesMarker, Base64(Compressed(kept)));
  } else {
    Fill(out, kBytesMarker, Base64(Compressed(bookFile)));
  }
  return out;
}

std::vector<uint8_t> ClearProgram(const std::vector<uint8_t>& bookFile, int64_t bookStart) {
  std::vector<uint8_t> out = bookFile;
  const size_t end = std::min(static_cast<size_t>(std::max<int64_t>(bookStart, 0)), out.size());
  if (end <= kSumBlockSize) return out;
  // The first stamp after the kept block, if the program holds one.
  const std::vector<size_t> stamps =
      FindStampMarkers(std::span(bookFile).subspan(kSumBlockSize, end - kSumBlockSize), kStampMarkerBytes);
  const size_t stampAt = stamps.empty() ? end : kSumBlockSize + stamps.front();
  // Before a short book the summed block at the end reaches into the
  // program; that part is kept.
  const size_t summedEnd = out.size() >= kSumTailStart ? out.size() - kSumTailStart : 0;
  for (size_t i = kSumBlockSize; i < std::min(end, summedEnd); ++i)
    if (i < stampAt || i >= stampAt + kStampSize) out[i] = 0;
  return out;
}

std::string WebEditionOfFile(const std::string& pagePath, const std::string& bookPath,
                             const std::string& bookName, WebEditionOptions options) {
  const std::vector<uint8_t> pageBytes = ReadWhole(pagePath);
  const std::string page(pageBytes.begin(), pageBytes.end());
  std::optional<int64_t> start;
  try {
    start = BookStartInFile(bookPath, kStampMarkerBytes);
  } catch (const std::exception& e) {
    throw WebEditionError(PlainOrQuotedName(bookPath) + ": " + e.what());
  }
  if (!start) throw WebEditionError(PlainOrQuotedName(bookPath) + ": holds no book");
  const std::vector<uint8_t> book = ReadWhole(bookPath);
  if (!TrailingSumMatches(book))
    throw WebEditionError(PlainOrQuotedName(bookPath) +
                          ": its trailing sum does not match; the file is damaged");
  if (options.title.empty()) {
    try {
      options.title = BookTitle(bookPath, *start);
    } catch (const std::exception& e) {
      throw WebEditionError(PlainOrQuotedName(bookPath) + ": " + e.what());
    }
  }
  try {
    return MakeWebEdition(page, ClearProgram(book, *start), bookName, options);
  } catch (const PageError& e) {
    throw WebEditionError(PlainOrQuotedName(pagePath) + ": " + e.what() + ": not a page of the web build");
  }
}

void WriteWebEdition(const std::string& pagePath, const std::string& bookPath, const std::string& outputPath,
                     const WebEditionOptions& options) {
  const std::string name = std::filesystem::path(bookPath).filename().string();
  const std::string html = WebEditionOfFile(pagePath, bookPath, name, options);
  if (const auto failure = WriteReplacing(outputPath, html.data(), html.size(), 0644)) {
    throw WebEditionError(PlainOrQuotedName(outputPath) + ": cannot be written (" + failure->step +
                          "): " + std::strerror(failure->error));
  }
}

std::optional<std::string> PageOfThisProgram() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe", error);
  if (error) return std::nullopt;
  for (const std::filesystem::path& place :
       {self.parent_path() / "quire-page.html",
        self.parent_path().parent_path() / "share/quire/quire-page.html"}) {
    if (std::filesystem::is_regular_file(place, error)) return place.string();
  }
  return std::nullopt;
}

}  // namespace quire::web
