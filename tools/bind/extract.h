// quire-bind extract: a bound book written back out as a manifest, UTF-8
// texts and a PSF font, which quire-bind binds to the same book.
#pragma once

#include <string>

#include "tools/bind/bound_book.h"

namespace quire::bind {

struct ExtractResult {
  std::string manifestPath;
  size_t filesWritten = 0;
  // Whether binding the manifest to this book's reader bytes gives the file
  // back byte for byte (a book not made by quire-bind may pack differently).
  bool rebindsIdentically = false;
};

// Writes DIR/book.toml, DIR/chapters/NN.txt, DIR/definitions/NNNN.txt and
// DIR/font.psf (DIR is created). BindError on a write failure.
ExtractResult ExtractBook(const BoundBook& book, const std::string& dir);

// The manifest text alone, as ExtractBook writes it.
std::string ManifestText(const BoundBook& book);

}  // namespace quire::bind
