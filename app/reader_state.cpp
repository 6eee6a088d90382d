// The BookmarkTable's entries: 250 signed 16-bit numbers, low byte first.
#include "app/reader_state.h"

#include "book/records.h"

namespace quire {

int16_t ReaderState::Bookmark(int chapter) const {
  if (!bookmarkBlock || chapter < 1 || chapter > kMaxChapters) return 0;
  return ReadI16(bookmarkBlock.data() + (chapter - 1) * 2);
}

void ReaderState::SetBookmark(int chapter, int16_t topLine) {
  if (!bookmarkBlock || chapter < 1 || chapter > kMaxChapters) return;
  PutU16(bookmarkBlock.data() + (chapter - 1) * 2, static_cast<uint16_t>(topLine));
}

}  // namespace quire
