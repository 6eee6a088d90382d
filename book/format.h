// The facts of a book file that lie outside its records: the reader's stamp
// that quire-bind patches, the trailing sum the self-check compares, the
// escape in the packed texts, the reading-position table, and the marks
// the authoring step puts into a stored line. The reader, quire-bind and the
// web edition's packager take them from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "book/records.h"

namespace quire {

// The stamp: the marker, the book start offset (uint32, little-endian; 0 in
// a reader with no book) and four reserved bytes.
inline constexpr std::string_view kStampMarker = "QUIRE:BOOKSTART:";
inline constexpr size_t kStampMarkerSize = 16;
inline constexpr size_t kStampOffsetAt = 16;
inline constexpr size_t kStampSize = 24;
static_assert(kStampMarker.size() == kStampMarkerSize);

// The self-check sums the first 512 bytes and the 512 that start 517 bytes
// before the end, which stops short of the stored sum (the last
// kTrailingSumSize bytes) and the byte before it.
inline constexpr size_t kSumBlockSize = 512;
inline constexpr size_t kSumTailStart = 517;

// A packed text's nibble that escapes a byte the code table does not hold:
// the two nibbles after it give the byte.
inline constexpr uint8_t kEscapeNibble = 15;
static_assert(kEscapeNibble == kCodeTableSize);

// The reading-position file: a position of two bytes for each chapter.
inline constexpr size_t kPositionTableSize = 2 * kMaxChapters;

// The marks in a stored line: a tilde makes the line literal, the first two
// bars enclose a hypertext word of at most kMaxWord - 1 characters, and
// back-quotes switch to the highlight colour and back.
inline constexpr char kLiteralMark = '~';
inline constexpr char kWordMark = '|';
inline constexpr char kHighlightMark = '`';

}  // namespace quire
