// State of the start-up sequence: the command line, the chapter to open
// directly, the reading positions (their table, their file's name and
// where it is kept) and the font-loaded flag.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/arena.h"

namespace quire {

struct ReaderState {
  std::vector<std::string> args;  // the command line, program name excluded
  uint8_t StartChapter = 0;
  bool openDirectly = false;
  bool fontLoaded = false;
  ArenaBlock bookmarkBlock;             // the 500-byte BookmarkTable
  std::string bookmarkFileName;         // the name of the ".BMK" file, no directory
  bool bookmarksInStateDir = false;     // kept in the per-user state directory
  int16_t Bookmark(int chapter) const;  // entry 1..250
  void SetBookmark(int chapter, int16_t topLine);
};

}  // namespace quire
