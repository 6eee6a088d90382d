// quire-bind extract on a file whose only stamp marker lies inside the book,
// past the book start it names: the marker is no stamp of the reader's bytes,
// so extract writes the source and says it does not bind to the same file,
// without touching anything beyond the reader's bytes. Found by the inspect
// fuzz target (a write past the reader's copy under AddressSanitizer).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/stamp.h"
#include "book/records.h"
#include "support/scratch_dir.h"
#include "tools/bind/book_image.h"
#include "tools/bind/book_source.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/extract.h"
#include "tools/bind/manifest.h"

namespace quire {
namespace {

using test::PathExists;
using test::ScratchDir;
using test::WriteFileBytes;
using test::WriteFileText;

TEST(ExtractStampTest, MarkerInsideTheBookIsNotPatchedAsTheReadersStamp) {
  ScratchDir dir;
  const std::string manifest = dir.File("book.toml");
  WriteFileText(manifest, "[[chapter]]\ntitle = \"Only\"\ntext = \"One line\"\n");
  const bind::BookSource source = bind::LoadManifest(manifest);

  // 256 bytes of a reader without a stamp, the book laid out behind them,
  // then a stamp naming 256 as the book start.
  constexpr size_t kReaderSize = 256;
  std::vector<uint8_t> file(kReaderSize, 'x');
  const std::vector<uint8_t> blocks = bind::LayOutBook(source, kReaderSize);
  file.insert(file.end(), blocks.begin(), blocks.end());
  const size_t markerAt = file.size();
  const auto marker = StampMarker();
  file.insert(file.end(), marker.begin(), marker.end());
  file.resize(file.size() + kStampSize - kStampMarkerSize, 0);
  PutU32(file.data() + markerAt + kStampOffsetAt, kReaderSize);
  const std::string path = dir.File("bound");
  WriteFileBytes(path, file);

  const bind::BoundBook book = bind::ReadBoundBook(path);
  ASSERT_EQ(book.bookStart, static_cast<int64_t>(kReaderSize));
  ASSERT_EQ(book.stampAt, markerAt);

  const bind::ExtractResult result = bind::ExtractBook(book, dir.File("out"));
  EXPECT_TRUE(PathExists(result.manifestPath));
  EXPECT_FALSE(result.rebindsIdentically);
}

}  // namespace
}  // namespace quire
