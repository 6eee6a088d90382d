// quire-bind new: a starter book to write one's own from. Three chapters, a
// dictionary with a definition the first chapter marks, and every key of
// the manifest's top and of [chapter_defaults] written out with its default
// and a comment saying what it does; it binds without a warning.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quire::bind {

// The files of the starter book, each a path below DIR and its text.
std::vector<std::pair<std::string, std::string>> StarterBookFiles();

// Writes them into DIR, which must be new or empty; each file is created
// exclusively. BindError on a refusal or a write failure. Returns the
// manifest's path.
std::string WriteStarterBook(const std::string& dir);

}  // namespace quire::bind
