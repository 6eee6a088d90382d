// The keys of each table of the manifest, and what to tell an author who
// writes another: the key meant, when one is near by spelling, or the table
// where a known key belongs.
#pragma once

#include <string>
#include <vector>

namespace quire::bind {

enum class KeyTable { Top, Chapter, ChapterDefaults, Dictionary, Entry };

// Every key the table takes.
std::vector<std::string> KeysOf(KeyTable table);

bool IsKeyOf(KeyTable table, const std::string& key);

// The message for a key the table does not take; `where` names the table
// for the author (" in chapter 2", " in [chapter_defaults]", "" at the top).
//   unknown key 'titel' in chapter 1; did you mean 'title'?
//   'positions_enabled' belongs in [[chapter]] or [chapter_defaults]
std::string UnknownKeyMessage(const std::string& key, KeyTable table, const std::string& where);

// The candidate nearest to `word` by KeyDistance, when it is near enough to
// be what was meant (1 for a word of up to 4 letters, else 2); else empty.
std::string Nearest(const std::string& word, const std::vector<std::string>& candidates);

// The key of the table that an unknown key is a misspelling of; empty for a
// key of the table or one near none.
std::string MeantKey(const std::string& key, KeyTable table);

// The edit distance of two keys: insertions, deletions, substitutions and
// swaps of neighbours each count one; letter case does not count.
size_t KeyDistance(const std::string& a, const std::string& b);

}  // namespace quire::bind
