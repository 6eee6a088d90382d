// The H key: the dictionary read afresh, the page's hypertext words offered
// in a pick list, and the chosen word's entry found and shown. The pager
// calls LookupHypertext with the page's words, between saving the screen in
// its slot (screen_slot::kHypertextLookup) and releasing the entry table
// (ReleaseEntryTable) and putting the slot back.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "hypertext/dictionary_state.h"
#include "hypertext/lookup_context.h"

namespace quire {

struct PagerState;

// Loads the dictionary, lets the reader choose one of the page's words (or
// takes the only one) and shows its definition. Repeated words are dropped
// from state.pageWords and state.wordCount lowered; state.entryNumber holds
// the last entry looked up. The entry table is still allocated on return.
// Does nothing when the book has no dictionary or the page has no words.
void LookupHypertext(const LookupContext& lookup, PagerState& state);

// The number of the last entry whose Word equals word without regard to the
// case of a..z; 0 when the dictionary does not hold it.
uint16_t FindDictionaryWord(const DictionaryState& dictionary, std::string_view word);

// Gives the entry table back to the arena (58,500 bytes). The pager calls it
// after LookupHypertext returns.
void ReleaseEntryTable(DictionaryState& dictionary);

}  // namespace quire
