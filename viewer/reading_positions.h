// Reading positions: the position table and its ".BMK" file (in the current
// directory, else in the per-user state directory), and the question
// whether to resume a chapter.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "book/records.h"
#include "system/arena.h"

namespace quire {

struct PagerState;
struct Toolkit;

struct ReadingPositions {
  ArenaBlock table;      // the 500-byte position table
  std::string fileName;  // the name of the ".BMK" file, no directory
  // The per-user state directory's path (StateDirectoryPath of the
  // settings), whether it exists or not; empty when there is none.
  std::string stateDirectory;
  bool inStateDir = false;  // kept in the per-user state directory
  // The entries this run has stored (bit n - 1 for chapter n): a save
  // changes these alone in what the file holds by then.
  std::bitset<kMaxChapters> stored;
  // The chapter open in the pager (0 for none) and its top line now, which
  // becomes its position when the chapter is left.
  int openChapter = 0;
  int16_t openTopLine = 0;
  // Entry 1..250: the top line stored for that chapter; 0 for another
  // chapter or while there is no table.
  int16_t TopLine(int chapter) const;
  void SetTopLine(int chapter, int16_t topLine);
};

// Decides where the file named positions.fileName is kept and reads the
// table from it when there is one; a missing file leaves the table as it
// is. The table is taken from the arena when there is none yet.
void LoadReadingPositions(ReadingPositions& positions, Arena& arena);
// Asks whether to resume chapter `chapter` at its stored top line; Y sets
// state.topLine to it.
void AskResume(Toolkit& tk, const ReadingPositions& positions, int chapter, PagerState& state);
// Under a lock on the file's directory, reads the file again, puts this
// run's stored entries into what it holds, and replaces it whole; the table
// then holds what the file holds.
void SaveReadingPositions(ReadingPositions& positions, Arena& arena);
// Stores the open chapter's top line as its position and saves the table,
// as leaving the chapter would; nothing when no chapter that keeps
// positions is open. For a host that may end the run without a key (the
// web page being closed).
void KeepOpenPosition(ReadingPositions& positions, Arena& arena);

}  // namespace quire
