// The self-check of the program's own file; see verify_self.h. The file is
// opened by its full path, however long; the path is split only for the
// name shown in the messages.
#include "app/verify_self.h"

#include <array>

#include "book/bound_file.h"
#include "screen/console.h"
#include "system/exit_chain.h"
#include "system/file_names.h"
#include "system/os_file.h"

namespace quire {
namespace {

constexpr auto kTailOffset = static_cast<int64_t>(kSumTailStart);
constexpr auto kSumOffset = static_cast<int64_t>(kTrailingSumSize);

[[noreturn]] void ShowFailure(Toolkit& tk, const std::string& name) {
  SetColours(tk, 7, 0);
  ClearScreen(tk);
  HideCursor(tk);
  OpenWindow(tk, 10, 8, 70, 15, 15, 4, 2);
  WriteAt(tk, 34, 8, 14, 4, " WARNING!!! ");
  WriteAt(tk, 14, 10, 14, 4, name + " has failed the self-verification test!!");
  WriteAt(tk, 14, 11, 14, 4, "The program may have been accidentally corrupted, or");
  WriteAt(tk, 14, 12, 14, 4, "it may have been infected by a computer virus.");
  WriteAt(tk, 14, 13, 14, 4, "Please run your Anti-virus program to check your PC.");
  TimedWait(tk, 10000);
  CloseWindow(tk);
  ShowCursor(tk);
  RestoreStartColours(tk);
  Halt(0);
}

}  // namespace

void VerifySelf(Toolkit& tk, const std::string& path, bool quiet) {
  OsFile file(path, OsFile::Mode::Read);
  VerifySelf(tk, file, path, quiet);
}

void VerifySelf(Toolkit& tk, OsFile& file, const std::string& path, bool quiet) {
  ClearScreen(tk);
  HideCursor(tk);
  // Only the name is shown, taken from the whole path: a path cut to a
  // fixed length could end inside one of its directories.
  const std::string name = FileNamePart(path);
  if (!quiet) {
    OpenWindow(tk, 20, 10, 60, 14, 14, 1, 2);
    WriteCentred(tk, 20, 60, 11, 14, 1, "Performing Virus check on ");
    WriteCentred(tk, 20, 60, 12, 14, 1, name);
    TimedWait(tk, 1000);
  }
  const int64_t size = file.Size();
  file.Seek(size - kSumOffset);
  std::array<uint8_t, kTrailingSumSize> stored{};
  file.ReadExact(stored.data(), stored.size());
  std::array<uint8_t, kSumBlockSize> head{};
  file.Seek(0);
  file.ReadExact(head.data(), head.size());
  std::array<uint8_t, kSumBlockSize> tail{};
  file.Seek(size - kTailOffset);
  file.ReadExact(tail.data(), tail.size());
  if (SelfCheckSum(head, tail) != StoredSum(stored)) ShowFailure(tk, name);
  if (!quiet) {
    WriteCentred(tk, 20, 60, 13, 14, 1, "Passed.. program clear.");
    TimedWait(tk, 1000);
    CloseWindow(tk);
  }
  RestoreStartColours(tk);
  ClearScreen(tk);
  ShowCursor(tk);
}

}  // namespace quire
