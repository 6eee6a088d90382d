// The reader's stamp and the search for a stamp in another file. The stamp is
// the only place the marker's bytes exist in the reader: every use of them
// reads the stamp through a volatile access, so that the compiler neither
// folds the offset (which quire-bind patches after the build) nor copies the
// marker elsewhere. Read by start-up and by the unbound reader.
#include "app/stamp.h"

#include "book/bound_file.h"
#include "book/records.h"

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
  const auto marker = StampMarker();
  return BookStartInFile(path, marker);
}

std::optional<int64_t> FindBookStart(OsFile& file) {
  const auto marker = StampMarker();
  return BookStartInFile(file, marker);
}

}  // namespace quire
