// The dictionary of one hypertext lookup: the copy of the book's dictionary
// header and the entry table, filled by LookupHypertext at every H key, read
// by FindDictionaryWord and ShowDefinition, and released by the pager when
// the lookup has returned.
#pragma once

#include <cstddef>

#include "book/records.h"
#include "system/arena.h"

namespace quire {

struct DictionaryState {
  // The entry table: room for 1,500 entries of 39 bytes, entry k (from 1)
  // at byte (k - 1) * 39.
  static constexpr size_t kEntryTableSize =
      static_cast<size_t>(kMaxDictionaryEntries) * kDictionaryEntrySize;  // 58,500

  DictionaryHeader header;  // the 27-byte header as read
  ArenaBlock entryTable;    // allocated by the lookup, released by the pager
  int entryCount = 0;       // entries in the table: EntryCount cut to 0..1,500
};
static_assert(DictionaryState::kEntryTableSize == 58500);

}  // namespace quire
