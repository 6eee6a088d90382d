// The rules of a bound file that lie outside its book blocks: finding a
// stamp, where the book starts (a stamp's offset field, else the end of a DOS
// program's load image, else nowhere), and the trailing sum the self-check
// compares. The reader, quire-bind and the web packager all follow them from
// here.
//
// Every search for a stamp takes its marker from the caller: the reader
// passes the marker read from its own stamp (StampMarker), so that the
// marker's bytes occur in it only once; the programs that are not the reader
// pass kStampMarkerBytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "book/format.h"
#include "system/os_file.h"

namespace quire {

// The marker as the format writes it, for quire-bind and the web packager,
// which look for a stamp in a file given to them. Never used by the reader
// (see above).
inline constexpr std::array<uint8_t, kStampMarkerSize> kStampMarkerBytes = [] {
  std::array<uint8_t, kStampMarkerSize> marker{};
  for (size_t i = 0; i < kStampMarkerSize; ++i) marker[i] = static_cast<uint8_t>(kStampMarker[i]);
  return marker;
}();

// The fields of a DOS executable header that say where its load image ends:
// "MZ", the bytes in the last page (0: the page is full) and the pages.
inline constexpr size_t kDosHeaderSize = 6;
inline constexpr int64_t kDosPageSize = 512;

// A file holds a stored sum only when it is as long as the self-check's
// summed tail.
inline constexpr size_t kMinimumBoundSize = kSumTailStart;

// Every place in bytes where the marker starts.
std::vector<size_t> FindStampMarkers(std::span<const uint8_t> bytes, std::span<const uint8_t> marker);

// The offset field of the stamp whose marker starts at markerAt, when the
// whole stamp lies in bytes.
std::optional<uint32_t> StampOffsetAt(std::span<const uint8_t> bytes, size_t markerAt);

// The end of a DOS program's load image from the first bytes of its file:
// none when they are fewer than kDosHeaderSize, do not start with "MZ", or
// count no pages.
std::optional<int64_t> DosLoadImageEnd(std::span<const uint8_t> head);

// Where a file's book starts, and what said so.
struct BookStart {
  enum class From {
    Stamp,         // the first stamp's offset field, not 0
    DosHeader,     // the first stamp is unbound or absent; a DOS header is there
    UnboundStamp,  // the first stamp's offset is 0 and no DOS header is there
    Nothing,       // no whole stamp and no DOS header
  };
  From from = From::Nothing;
  int64_t at = 0;                 // for Stamp and DosHeader
  std::optional<size_t> stampAt;  // where the first whole stamp lies
  bool found() const { return from == From::Stamp || from == From::DosHeader; }
};

// Fills up to n bytes at the buffer with the file's next bytes and gives how
// many; 0 at its end.
using ReadPiece = std::function<size_t(uint8_t* buffer, size_t n)>;

// The book start of a file read front to back through `read`: the offset
// field of the first stamp when it is not 0; otherwise the DOS header's
// load-image end; otherwise none. Reading stops at the first whole stamp.
BookStart LocateBook(const ReadPiece& read, std::span<const uint8_t> marker);
BookStart LocateBook(std::span<const uint8_t> file, std::span<const uint8_t> marker);

// The book start of the file at path as the unbound reader finds it:
// LocateBook's, and none when it lies at or past the end of the file (a
// reader or a DOS program with nothing appended). IoError when the file
// cannot be opened or read (NotRegularFile for anything but a regular file).
std::optional<int64_t> BookStartInFile(const std::string& path, std::span<const uint8_t> marker);
// The same, read through a file already open, from its start; it is left
// open.
std::optional<int64_t> BookStartInFile(OsFile& file, std::span<const uint8_t> marker);

// The self-check's sum: the bytes of the file's first kSumBlockSize and of
// the kSumBlockSize that start kSumTailStart bytes before its end, added as
// a 32-bit total.
uint32_t SelfCheckSum(std::span<const uint8_t, kSumBlockSize> head,
                      std::span<const uint8_t, kSumBlockSize> tail);
// The same over a whole file of kMinimumBoundSize bytes or more.
uint32_t SelfCheckSum(std::span<const uint8_t> file);

// The sum stored in a file's last kTrailingSumSize bytes (little-endian).
uint32_t StoredSum(std::span<const uint8_t> file);

// Whether a file is long enough to hold a sum and its stored sum is the one
// the self-check computes.
bool TrailingSumMatches(std::span<const uint8_t> file);

}  // namespace quire
