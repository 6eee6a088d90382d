// The rules of a bound file; see bound_file.h. Nothing here names the
// stamp's marker: it always comes from the caller.
#include "book/bound_file.h"

#include <algorithm>
#include <numeric>

#include "book/records.h"
#include "system/os_file.h"

namespace quire {

// Each search resumes one byte after the last hit, so occurrences that overlap are found too, and
// positions come out in ascending order.
std::vector<size_t> FindStampMarkers(std::span<const uint8_t> bytes, std::span<const uint8_t> marker) {
  std::vector<size_t> found;
  auto from = bytes.begin();
  for (;;) {
    const auto hit = std::search(from, bytes.end(), marker.begin(), marker.end());
    if (hit == bytes.end()) return found;
    found.push_back(static_cast<size_t>(hit - bytes.begin()));
    from = hit + 1;
  }
}

// The length test comes before the read, so a marker too close to the end gives no value, which
// callers can tell from a stored offset of 0.
std::optional<uint32_t> StampOffsetAt(std::span<const uint8_t> bytes, size_t markerAt) {
  if (markerAt + kStampSize > bytes.size()) return std::nullopt;
  return ReadU32(bytes.data() + markerAt + kStampOffsetAt);
}

std::optional<int64_t> DosLoadImageEnd(std::span<const uint8_t> head) {
  if (head.size() < kDosHeaderSize || head[0] != 'M' || head[1] != 'Z') return std::nullopt;
  const int64_t lastPageBytes = ReadU16(head.data() + 2);
  const int64_t pages = ReadU16(head.data() + 4);
  if (pages == 0) return std::nullopt;
  // With 3 pages and 100 bytes in the last, the end is 2 * 512 + 100 = 1124; with 0 bytes in the
  // last it is 3 * 512 = 1536.
  return lastPageBytes == 0 ? pages * kDosPageSize : (pages - 1) * kDosPageSize + lastPageBytes;
}

namespace {

// The first stamp of a file read in pieces, and where it lies. Each piece
// is searched with the last stamp-size bytes before it kept in front, so
// that a stamp across two pieces is found too.
struct FirstStamp {
  // Set together with the position. A value of 0 is a whole stamp without a book; no value means
  // no whole stamp was found.
  std::optional<uint32_t> offset;
  std::optional<size_t> at;
};

FirstStamp FindFirstStamp(const ReadPiece& read, std::span<const uint8_t> marker,
                          std::vector<uint8_t>& head) {
  constexpr size_t kPiece = 1 << 16;
  std::vector<uint8_t> window;
  std::vector<uint8_t> piece(kPiece);
  size_t windowAt = 0;  // the file position of window[0]
  bool first = true;
  for (;;) {
    const size_t n = read(piece.data(), kPiece);
    if (first) {
      first = false;
      // Taken from the first piece alone, so that read must deliver the header bytes if the file
      // has them.
      head.assign(piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(std::min(n, kDosHeaderSize)));
    }
    window.insert(window.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    const std::vector<size_t> markers = FindStampMarkers(window, marker);
    if (!markers.empty()) {
      // Trying the first marker is enough: if its stamp runs past the window, so does that of
      // every later marker.
      const std::optional<uint32_t> offset = StampOffsetAt(window, markers[0]);
      if (offset) return {offset, windowAt + markers[0]};
    }
    // At the end, a marker cut off by it holds no stamp.
    if (n == 0) return {};
    // A stamp still incomplete has at most kStampSize - 1 bytes here. With 24-byte stamps, a full
    // first piece of 65,536 bytes keeps 23, and windowAt becomes 65,513.
    const size_t keep = std::min(window.size(), kStampSize - 1);
    windowAt += window.size() - keep;
    window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep));
  }
}

}  // namespace

BookStart LocateBook(const ReadPiece& read, std::span<const uint8_t> marker) {
  std::vector<uint8_t> head;
  const FirstStamp stamp = FindFirstStamp(read, marker, head);
  BookStart start;
  // Recorded before the source is chosen, so it is also set when the DOS header decides the start.
  start.stampAt = stamp.at;
  if (stamp.offset && *stamp.offset != 0) {
    start.from = BookStart::From::Stamp;
    start.at = *stamp.offset;
  } else if (const std::optional<int64_t> end = DosLoadImageEnd(head)) {
    start.from = BookStart::From::DosHeader;
    start.at = *end;
  } else if (stamp.offset) {
    start.from = BookStart::From::UnboundStamp;
  }
  return start;
}

BookStart LocateBook(std::span<const uint8_t> file, std::span<const uint8_t> marker) {
  size_t at = 0;
  // The position is captured by reference, so it advances between calls; once it reaches the size,
  // the count is 0 and the search ends.
  return LocateBook(
      [file, &at](uint8_t* buffer, size_t n) {
        const size_t count = std::min(n, file.size() - at);
        std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(at), count, buffer);
        at += count;
        return count;
      },
      marker);
}

std::optional<int64_t> BookStartInFile(const std::string& path, std::span<const uint8_t> marker) {
  OsFile file(path, OsFile::Mode::Read);
  return BookStartInFile(file, marker);
}

std::optional<int64_t> BookStartInFile(OsFile& file, std::span<const uint8_t> marker) {
  const int64_t fileSize = file.Size();
  // The caller may have left the file at another position.
  file.Seek(0);
  const BookStart start =
      LocateBook([&file](uint8_t* buffer, size_t n) { return file.ReadSome(buffer, n); }, marker);
  if (!start.found() || start.at >= fileSize) return std::nullopt;
  return start.at;
}

// The head's total seeds the tail's. In a file shorter than both blocks together they overlap, and
// the shared bytes count twice.
uint32_t SelfCheckSum(std::span<const uint8_t, kSumBlockSize> head,
                      std::span<const uint8_t, kSumBlockSize> tail) {
  return std::accumulate(tail.begin(), tail.end(), std::accumulate(head.begin(), head.end(), uint32_t{0}));
}

// The file must hold at least kSumTailStart bytes, or the unsigned subtraction wraps.
uint32_t SelfCheckSum(std::span<const uint8_t> file) {
  return SelfCheckSum(file.first<kSumBlockSize>(),
                      file.subspan(file.size() - kSumTailStart).first<kSumBlockSize>());
}

uint32_t StoredSum(std::span<const uint8_t> file) { return ReadU32(file.last<kTrailingSumSize>().data()); }

bool TrailingSumMatches(std::span<const uint8_t> file) {
  // The size test must come first: it keeps the sums from being taken over a file too short for
  // them.
  return file.size() >= kMinimumBoundSize && SelfCheckSum(file) == StoredSum(file);
}

}  // namespace quire
