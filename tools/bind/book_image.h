// Laying a checked book out as bytes and binding it to a reader: the reader's
// bytes with its stamp patched to their length, the book's blocks, and the
// trailing sum the reader's self-check expects (the stamp's search and the
// sum are book/bound_file.h's).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "book/format.h"
#include "tools/bind/book_source.h"
#include "tools/bind/diagnostics.h"

namespace quire::bind {

// The book's blocks, as they follow a reader of bookStart bytes: the header
// block, the chapter table, the packed texts, the dictionary and the font.
// Capacities the manifest could not see (packed sizes) are checked here.
std::vector<uint8_t> LayOutBook(const BookSource& book, int64_t bookStart);

// Tells every text whose packed size passes its limit, at the line where it
// does; LayOutBook refuses such a book.
void CheckPackedSizes(const BookSource& book, Diagnostics& diagnostics);

// A reader to bind to: its bytes and where its one stamp lies.
struct ReaderImage {
  std::string name;
  std::vector<uint8_t> bytes;
  size_t stampAt = 0;
};

// Refused (BindError): no marker, more than one, a reader that already holds
// a book, or one too large for the book's 32-bit offsets.
ReaderImage ReaderFromBytes(std::vector<uint8_t> bytes, const std::string& name);
ReaderImage LoadReader(const std::string& path);

// The whole bound file, ready to write.
std::vector<uint8_t> BindBook(const ReaderImage& reader, const BookSource& book);

// Writes the file through a temporary file beside it, renamed into place,
// with the mode given (a bound book runs: 0755); on any failure nothing is
// left at the path (BindError).
void WriteBoundFile(const std::string& path, const std::vector<uint8_t>& bytes, unsigned mode = 0755);

}  // namespace quire::bind
