// The web edition of a book: one HTML file that holds the web reader, its
// script, the built-in font and the bytes of a book file the unbound reader
// can read (a bound book, or a DOS program with a book appended). The page
// (quire-page.html, made by the web build) waits for the book's name and
// bytes; MakeWebEdition puts them in. The web edition's command line calls
// it, and so do quire-bind's web command and its --web flag.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quire::web {

struct WebEditionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The page given is not one the web build makes.
struct PageError : WebEditionError {
  using WebEditionError::WebEditionError;
};

// What a web edition says about its book besides the bytes.
struct WebEditionOptions {
  std::string title;            // the document's title; empty: the book's name
  std::string language = "en";  // the page's language, a BCP 47 tag
};

// The page with the book in it, its bytes compressed (zlib's format, which
// the page decompresses). A page with a place for them (data-zeros) gets the
// bytes without their runs of 4096 zeros or more, and the runs listed there
// as "AT,LENGTH ..." for the page to put back. `bookName` is the book's file name, under which
// the browser keeps its reading positions. Throws PageError when the page
// has no place for a book, WebEditionError when the file's trailing sum
// does not match its bytes as the reader checks it at start, or when the
// language is not a tag of letters, digits and hyphens.
std::string MakeWebEdition(const std::string& page, const std::vector<uint8_t>& bookFile,
                           const std::string& bookName, const WebEditionOptions& options = {});

// The book's title as one line of UTF-8: its title lines, each trimmed and
// a spaced-out word ("Q U I R E") closed up, joined by dashes; empty when
// the book has no title lines.
std::string BookTitle(const std::string& bookPath, int64_t bookStart);

// The book file as the web reader needs it: the program before the book
// (the terminal reader, or a DOS program), which never runs in a browser,
// cleared to zeros but for its first 512 bytes, the stamp that tells where
// the book starts, and whatever of it the summed block at the end covers.
// The length, the sum and every offset stay.
std::vector<uint8_t> ClearProgram(const std::vector<uint8_t>& bookFile, int64_t bookStart);

// Whether the file's stored sum (its last four bytes) matches its first 512
// bytes and the 512 that start 517 bytes before its end, which stop one byte
// short of the sum (book/bound_file.h's rule).
bool TrailingSumMatches(const std::vector<uint8_t>& file);

// Reads the page and the book file, checks that the file holds a book the
// reader finds, and returns the web edition with the book under `bookName`.
// Throws WebEditionError naming the file that fails.
// The title is the book's (BookTitle) unless the options give one.
std::string WebEditionOfFile(const std::string& pagePath, const std::string& bookPath,
                             const std::string& bookName, WebEditionOptions options = {});

// WebEditionOfFile under the book file's own name, written to `outputPath`.
void WriteWebEdition(const std::string& pagePath, const std::string& bookPath, const std::string& outputPath,
                     const WebEditionOptions& options = {});

// The page where the web build puts it for the running program: beside it
// (the build folder), else where an installation keeps it
// (../share/quire/quire-page.html from the program's folder). None when
// neither is there.
std::optional<std::string> PageOfThisProgram();

}  // namespace quire::web
