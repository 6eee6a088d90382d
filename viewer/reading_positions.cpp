// The reading positions: the position table of one top line per chapter, read
// from its ".BMK" file at start-up, written back whole each time the pager
// leaves a chapter that keeps positions (over what the file holds by then,
// so that another reader's positions stay), and the question whether to
// resume that the pager asks on entry. Called by start-up (loading) and by
// the pager (asking and saving).
//
// Where the file is kept: in the current directory wherever that works,
// that is when the directory holds a regular NAME.BMK of this user or can
// take a new file. A NAME.BMK that is not a regular file (a link, a FIFO, a
// device, a directory) or is another user's (in a shared folder) counts as
// absent and is never opened nor written; then, and when the
// directory takes no new file, the positions are kept under the same name
// in the per-user state directory. Start-up decides the place once and
// reads the file found there; a save that finds the current directory no
// longer fit moves to the state directory for the rest of the run.
#include "viewer/reading_positions.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "book/format.h"
#include "book/records.h"
#include "screen/toolkit.h"
#include "system/file_names.h"
#include "system/io_error.h"
#include "system/replace_file.h"
#include "system/state_dir.h"
#include "viewer/pager_state.h"

namespace quire {

namespace {

constexpr std::string_view kResumeQuestion = "You have already started this Chapter. Resume (y/n) ?";

// The table exists from start-up to the end of the run; start-up takes it
// from the arena before it loads the file.
uint8_t* Table(ReadingPositions& positions, Arena& arena) {
  if (!positions.table) positions.table = ArenaBlock(arena, kPositionTableSize);
  return positions.table.data();
}

// Gives the file at `path` what it holds now (the run's own table when it
// holds none) with the run's stored entries put in, replacing it whole, so
// that a run killed while it writes never leaves a short file; a reader
// that saved since this run read the file keeps its entries. Under the
// directory's lock, so that no other save comes between the read and the
// replace. On success the table takes the file's contents.
ReplaceOutcome SaveInto(const std::string& path, const ReadingPositions& positions, uint8_t* table) {
  const DirectoryLock lock(DirName(path));
  std::array<uint8_t, kPositionTableSize> merged{};
  if (!ReadRegularFile(path, merged.data(), merged.size())) std::memcpy(merged.data(), table, merged.size());
  for (size_t n = 0; n < positions.stored.size(); ++n) {
    if (positions.stored.test(n)) std::memcpy(merged.data() + n * 2, table + n * 2, 2);
  }
  const ReplaceOutcome outcome = ReplaceFileContents(path, merged.data(), merged.size(), {}, FileOwner::Self);
  if (outcome == ReplaceOutcome::Written) std::memcpy(table, merged.data(), merged.size());
  return outcome;
}

}  // namespace

// The table's entries: 250 signed 16-bit numbers, low byte first.
int16_t ReadingPositions::TopLine(int chapter) const {
  if (!table || chapter < 1 || chapter > kMaxChapters) return 0;
  return ReadI16(table.data() + (chapter - 1) * 2);
}

void ReadingPositions::SetTopLine(int chapter, int16_t topLine) {
  if (!table || chapter < 1 || chapter > kMaxChapters) return;
  PutU16(table.data() + (chapter - 1) * 2, static_cast<uint16_t>(topLine));
  stored.set(static_cast<size_t>(chapter - 1));
}

void LoadReadingPositions(ReadingPositions& positions, Arena& arena) {
  uint8_t* table = Table(positions, arena);
  const std::string& name = positions.fileName;
  positions.inStateDir = false;
  // Only the first record counts; a longer file is read no further and a
  // shorter one cannot give a whole record (code 100).
  switch (KindOfFile(name, FileOwner::Self)) {
    case FileKind::Regular:
      if (ReadRegularFile(name, table, kPositionTableSize)) return;
      break;
    case FileKind::Other: break;
    case FileKind::Absent: {
      // The state directory is asked only when it holds a table; the
      // current directory keeps it wherever it can take the file.
      const std::string stateDir = UsableStateDirectory(positions.stateDirectory);
      if (stateDir.empty() || KindOfFile(stateDir + "/" + name) != FileKind::Regular) return;
      if (DirectoryTakesNewFile(name)) return;
      break;
    }
  }
  positions.inStateDir = true;
  const std::string stateDir = UsableStateDirectory(positions.stateDirectory);
  if (!stateDir.empty()) ReadRegularFile(stateDir + "/" + name, table, kPositionTableSize);
}

void AskResume(Toolkit& tk, const ReadingPositions& positions, int chapter, PagerState& state) {
  ClearScreen(tk);
  HideCursor(tk);
  OpenWindow(tk, 12, 10, 69, 12, 14, 1, 2);
  WriteAt(tk, 14, 11, 14, 1, kResumeQuestion);
  for (;;) {
    const uint8_t code = ReadKey(tk);
    if (code == 'Y' || code == 'y') {
      state.topLine = positions.TopLine(chapter);
      break;
    }
    if (code == 'N' || code == 'n') break;
  }
  CloseWindow(tk);
}

void SaveReadingPositions(ReadingPositions& positions, Arena& arena) {
  const std::string& name = positions.fileName;
  if (!positions.inStateDir) {
    if (SaveInto(name, positions, Table(positions, arena)) == ReplaceOutcome::Written) return;
    positions.inStateDir = true;
  }
  const std::string path = MakeStateDirectory(positions.stateDirectory) + "/" + name;
  if (SaveInto(path, positions, Table(positions, arena)) != ReplaceOutcome::Written) {
    throw IoError(5, "the reading positions cannot be kept in " + path);
  }
}

void KeepOpenPosition(ReadingPositions& positions, Arena& arena) {
  if (positions.openChapter == 0 || !positions.table) return;
  positions.SetTopLine(positions.openChapter, positions.openTopLine);
  SaveReadingPositions(positions, arena);
}

}  // namespace quire
