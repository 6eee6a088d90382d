// The reading positions: the BookmarkTable of one top line per chapter, read
// from the ".BMK" file of the current directory at start-up, written back
// whole each time the pager leaves a chapter that keeps positions, and the
// question whether to resume that the pager asks on entry. Called by
// start-up (loading) and by the pager (asking and saving).
#include "viewer/reading_positions.h"

#include <cstddef>
#include <string_view>

#include "app/program.h"
#include "platform/console.h"
#include "platform/os_file.h"
#include "platform/replace_file.h"
#include "platform/toolkit.h"
#include "viewer/pager_state.h"

namespace quire {

namespace {

// 250 chapters of one 16-bit entry each: the file is exactly this long.
constexpr size_t kTableSize = 500;

constexpr std::string_view kResumeQuestion = "You have already started this Chapter. Resume (y/n) ?";

// The table exists from start-up to the end of the run; start-up takes it
// from the arena before it loads the file.
uint8_t* Table(Program& p) {
  if (!p.reader.bookmarkBlock) p.reader.bookmarkBlock = ArenaBlock(p.arena, kTableSize);
  return p.reader.bookmarkBlock.data();
}

}  // namespace

void LoadReadingPositions(Program& p) {
  uint8_t* table = Table(p);
  OsFile file(p.reader.bookmarkFileName, OsFile::Mode::Read);
  // Only the first record counts; a longer file is read no further and a
  // shorter one cannot give a whole record (code 100).
  file.ReadExact(table, kTableSize);
  file.Close();
}

void AskResume(Program& p, PagerState& state) {
  Toolkit& tk = p.tk;
  ClearScreen(tk);
  HideCursor(tk);
  OpenWindow(tk, 12, 10, 69, 12, 14, 1, 2);
  WriteAt(tk, 14, 11, 14, 1, kResumeQuestion);
  for (;;) {
    const uint8_t code = ReadKey(tk);
    if (code == 'Y' || code == 'y') {
      state.topLine = p.reader.Bookmark(p.chapter.number);
      break;
    }
    if (code == 'N' || code == 'n') break;
  }
  CloseWindow(tk);
}

void SaveReadingPositions(Program& p) {
  // Written to a fresh file and renamed over the old one, so that a run
  // that is killed while it writes never leaves a short file behind.
  ReplaceFileContents(p.reader.bookmarkFileName, Table(p), kTableSize);
}

}  // namespace quire
