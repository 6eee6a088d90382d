// The reader's stamp and the search for a stamp in another file. The stamp is
// the only place the marker's bytes exist in the reader: every use of them
// reads the stamp through a volatile access, so that the compiler neither
// folds the offset (which quire-bind patches after the build) nor copies the
// marker elsewhere. Read by start-up and by the unbound reader.
#include "app/stamp.h"

#include <algorithm>
#include <vector>

#include "book/records.h"
#include "platform/os_file.h"

namespace quire {
namespace {

// An unbound reader's stamp: the marker, then zeros (no book).
consteval std::array<uint8_t, kStampSize> UnboundStamp() {
  std::array<uint8_t, kStampSize> stamp{};
  for (size_t i = 0; i < kStampMarkerSize; ++i) stamp[i] = static_cast<uint8_t>(kStampMarker[i]);
  return stamp;
}

}  // namespace
}  // namespace quire

// The linker is told to keep this symbol in every reader (see CMakeLists.txt),
// so a reader can be bound whatever its entry reads.
extern "C" {
extern const std::array<uint8_t, quire::kStampSize> quire_book_stamp;
alignas(8) constinit const std::array<uint8_t, quire::kStampSize> quire_book_stamp = quire::UnboundStamp();
}

namespace quire {
namespace {

uint8_t StampByte(size_t i) {
  const volatile uint8_t* stamp = quire_book_stamp.data();
  return stamp[i];
}

// The DOS executable header: "MZ", bytes in the last 512-byte page, pages.
constexpr size_t kDosHeaderSize = 6;
constexpr int64_t kDosPage = 512;

std::optional<int64_t> DosLoadImageEnd(const uint8_t* header) {
  if (header[0] != 'M' || header[1] != 'Z') return std::nullopt;
  const int64_t lastPageBytes = ReadU16(header + 2);
  const int64_t pages = ReadU16(header + 4);
  if (pages == 0) return std::nullopt;
  return lastPageBytes == 0 ? pages * kDosPage : (pages - 1) * kDosPage + lastPageBytes;
}

}  // namespace

int64_t BookStartOffset() {
  uint8_t field[4];
  for (size_t i = 0; i < sizeof field; ++i) field[i] = StampByte(kStampOffsetAt + i);
  return ReadU32(field);
}

std::array<uint8_t, kStampMarkerSize> StampMarker() {
  std::array<uint8_t, kStampMarkerSize> marker{};
  for (size_t i = 0; i < marker.size(); ++i) marker[i] = StampByte(i);
  return marker;
}

std::optional<int64_t> FindBookStart(const std::string& path) {
  OsFile file(path, OsFile::Mode::Read);
  return FindBookStart(file);
}

std::optional<int64_t> FindBookStart(OsFile& file) {
  const auto marker = StampMarker();
  const int64_t fileSize = file.Size();
  file.Seek(0);
  // A start at or past the end of the file has no book behind it: a reader
  // or a DOS program with nothing appended.
  const auto bookBehind = [fileSize](std::optional<int64_t> start) -> std::optional<int64_t> {
    if (start && *start < fileSize) return start;
    return std::nullopt;
  };

  // Read in chunks, keeping the last stamp-size bytes of each in front of
  // the next so that a stamp across a chunk boundary is found too.
  constexpr size_t kChunk = 1 << 16;
  std::vector<uint8_t> window;
  std::vector<uint8_t> chunk(kChunk);
  uint8_t dosHeader[kDosHeaderSize] = {};
  size_t dosHeaderBytes = 0;
  bool first = true;
  for (;;) {
    const size_t n = file.ReadSome(chunk.data(), kChunk);
    if (first) {
      first = false;
      dosHeaderBytes = std::min(n, kDosHeaderSize);
      std::copy_n(chunk.begin(), dosHeaderBytes, dosHeader);
    }
    window.insert(window.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
    const auto hit = std::search(window.begin(), window.end(), marker.begin(), marker.end());
    if (hit != window.end()) {
      const auto at = static_cast<size_t>(hit - window.begin());
      if (at + kStampSize <= window.size()) {
        const uint32_t offset = ReadU32(window.data() + at + kStampOffsetAt);
        if (offset != 0) return bookBehind(offset);
        break;  // an unbound reader's stamp: no book behind it
      }
      if (n == 0) break;  // a marker cut off by the end of the file
    }
    if (n == 0) break;
    const size_t keep = std::min(window.size(), kStampSize - 1);
    window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep));
  }
  if (dosHeaderBytes == kDosHeaderSize) return bookBehind(DosLoadImageEnd(dosHeader));
  return std::nullopt;
}

}  // namespace quire
