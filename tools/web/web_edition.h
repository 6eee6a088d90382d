// The web edition of a book: one HTML file that holds the web reader, its
// script, the built-in font and the bytes of a book file the unbound reader
// can read (a bound book, or a DOS program with a book appended). The page
// (quire-page.html, made by the web build) waits for the book's name and
// bytes; MakeWebEdition puts them in. The web edition's command line calls
// it; quire-bind can call it the same way.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace quire::web {

struct WebEditionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The page with the book in it, its bytes compressed (zlib's format, which
// the page decompresses). `bookName` is the book's file name, under which
// the browser keeps its reading positions. Throws WebEditionError when the
// page has no place for a book, or the file's trailing sum does not match
// its bytes as the reader checks it at start.
std::string MakeWebEdition(const std::string& page, const std::vector<uint8_t>& bookFile,
                           const std::string& bookName);

// The book file as the web reader needs it: the program before the book
// (the terminal reader, or a DOS program), which never runs in a browser,
// cleared to zeros but for its first 512 bytes and the stamp that tells
// where the book starts. The length, the sum and every offset stay.
std::vector<uint8_t> ClearProgram(const std::vector<uint8_t>& bookFile, int64_t bookStart);

// Whether the file's stored sum (its last four bytes) matches its first 512
// bytes and the 512 that end five bytes before the sum.
bool TrailingSumMatches(const std::vector<uint8_t>& file);

// Reads the page and the book file, checks that the file holds a book the
// reader finds, and writes the web edition to `outputPath`. Throws
// WebEditionError naming the file that fails.
void WriteWebEdition(const std::string& pagePath, const std::string& bookPath, const std::string& outputPath);

}  // namespace quire::web
