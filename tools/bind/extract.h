// quire-bind extract: a bound book written back out as a manifest, UTF-8
// texts and a PSF font, which quire-bind binds to the same book.
#pragma once

#include <string>

#include "tools/bind/bound_book.h"

namespace quire::bind {

struct ExtractResult {
  std::string manifestPath;
  size_t filesWritten = 0;
  size_t bytesWritten = 0;
  // Whether binding the manifest to this book's reader bytes gives the file
  // back byte for byte (a book not made by quire-bind may pack differently).
  bool rebindsIdentically = false;
};

// Writes DIR/book.toml, DIR/chapters/NN.txt, DIR/definitions/NNNN.txt and
// DIR/font.psf. DIR must be new or empty, unless `force`, which replaces
// the regular files it writes. Each file is created exclusively; a symbolic
// link where a file or folder goes is refused before anything is written.
// BindError on a refusal or a write failure.
ExtractResult ExtractBook(const BoundBook& book, const std::string& dir, bool force = false);

// The manifest text alone, as ExtractBook writes it.
std::string ManifestText(const BoundBook& book);

}  // namespace quire::bind
