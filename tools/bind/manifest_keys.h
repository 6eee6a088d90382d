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

// The edit distance of two keys: insertions, deletions, substitutions and
// swaps of neighbours each count one; letter case does not count.
size_t KeyDistance(const std::string& a, const std::string& b);

}  // namespace quire::bind
