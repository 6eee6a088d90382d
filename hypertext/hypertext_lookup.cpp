// The H key of the pager: reads the book's dictionary afresh, offers the
// page's hypertext words in the pick list (or takes the only one), finds the
// chosen word's entry and hands it to the definition window. Called by the
// pager; ShowDefinition reads the header and entry table filled here.
#include "hypertext/hypertext_lookup.h"

#include <algorithm>
#include <array>
#include <string>

#include "book/open_book.h"
#include "hypertext/definition_window.h"
#include "nav/pick_list.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/buffered_reader.h"
#include "system/font_loader.h"
#include "system/font_state.h"
#include "system/text.h"
#include "viewer/pager_state.h"

namespace quire {
namespace {

constexpr std::string_view kNotDefined = "That word is not defined.";

// The dictionary is read through a buffer of this size: the header and a
// full table of 1,500 entries take a handful of reads instead of one per
// record.
constexpr size_t kDictionaryReadBuffer = 16384;

constexpr size_t kItemSize = kMaxWord + 1;  // a word list item: String[30]

// Allocates the zero-filled entry table and reads the header and the
// entries, one record at a time, at the dictionary base. An EntryCount above
// the table's room reads the first 1,500 entries.
void LoadDictionary(const LookupContext& c) {
  DictionaryState& d = c.dictionary;
  d.entryTable.Reset();
  d.entryCount = 0;
  d.entryTable = ArenaBlock(c.arena, DictionaryState::kEntryTableSize);

  BufferedReader reader(c.book.file, c.arena, kDictionaryReadBuffer);
  const int64_t base = c.book.DictionaryOffset;
  uint8_t raw[kDictionaryHeaderSize];
  reader.Seek(base);
  reader.ReadExact(raw, sizeof raw);
  d.header = ParseDictionaryHeader(raw);

  reader.Seek(base + d.header.EntriesOffset);
  const int count = std::clamp<int>(d.header.EntryCount, 0, kMaxDictionaryEntries);
  for (int k = 1; k <= count; ++k) {
    reader.ReadExact(d.entryTable.data() + static_cast<size_t>(k - 1) * kDictionaryEntrySize,
                     kDictionaryEntrySize);
  }
  d.entryCount = count;
}

// Looks the word up and shows its definition, or says that it is not
// defined. Returns false when the word is not defined.
bool ShowWord(const LookupContext& c, PagerState& state, const std::string& word) {
  state.entryNumber = FindDictionaryWord(c.dictionary, word);
  if (state.entryNumber == 0) {
    MessageBar(c.tk, kNotDefined);
    return false;
  }
  ShowDefinition(c, state.entryNumber);
  // A definition's commands may have left the display with its own font.
  if (c.font.loaded) ReapplyScreenFont(c.font);
  return true;
}

// Keeps the first occurrence of every word of the page, in page order, and
// lowers wordCount to their number.
void DropRepeatedWords(PagerState& state, int count) {
  struct Slot {
    std::string word;
    bool repeat = false;
  };
  std::array<Slot, PagerState::kMaxPageWords + 1> slots;
  for (int i = 1; i <= count; ++i) slots[i].word = state.pageWords[i].substr(0, kMaxWord);
  for (int i = 1; i < count; ++i) {
    if (slots[i].repeat) continue;
    for (int j = i + 1; j <= count; ++j) {
      if (slots[j].word == slots[i].word) slots[j].repeat = true;
    }
  }
  int kept = 0;
  for (int i = 1; i <= count; ++i) {
    if (!slots[i].repeat) state.pageWords[++kept] = slots[i].word;
  }
  state.wordCount = static_cast<uint8_t>(kept);
}

}  // namespace

uint16_t FindDictionaryWord(const DictionaryState& dictionary, std::string_view word) {
  const std::string wanted = UpperCase(word);
  uint16_t result = 0;
  for (int k = 1; k <= dictionary.entryCount; ++k) {
    const uint8_t* entry = dictionary.entryTable.data() + static_cast<size_t>(k - 1) * kDictionaryEntrySize;
    // The length byte first: only words of the same length can be equal.
    if (std::min<size_t>(entry[0], kMaxWord) != wanted.size()) continue;
    if (UpperCase(ReadPString(entry, kMaxWord)) == wanted) result = static_cast<uint16_t>(k);
  }
  return result;
}

void ReleaseEntryTable(DictionaryState& dictionary) {
  dictionary.entryTable.Reset();
  dictionary.entryCount = 0;
}

void LookupHypertext(const LookupContext& lookup, PagerState& state) {
  const int count = std::min<int>(state.wordCount, PagerState::kMaxPageWords);
  if (lookup.book.DictionaryOffset == 0 || count == 0) return;
  LoadDictionary(lookup);

  if (count == 1) {
    ShowWord(lookup, state, state.pageWords[1]);
    return;
  }

  DropRepeatedWords(state, count);
  const int words = state.wordCount;
  std::array<uint8_t, PagerState::kMaxPageWords * kItemSize> items{};
  for (int i = 1; i <= words; ++i) {
    PutPString(items.data() + static_cast<size_t>(i - 1) * kItemSize, kMaxWord, state.pageWords[i]);
  }

  // Each list of one lookup starts where the previous one ended.
  int selection = 1;
  int top = 1;
  for (;;) {
    const PickResult pick =
        PickFromList(lookup.tk, lookup.pickList, items.data(), kMaxWord, words, selection, top);
    selection = pick.selection;
    top = pick.top;
    if (pick.key == key::kEsc || pick.key == key::kRightButton) return;
    if (!ShowWord(lookup, state, state.pageWords[selection])) return;
  }
}

}  // namespace quire
