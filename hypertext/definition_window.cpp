// Reads a dictionary entry's packed definition, unpacks it into at most 19
// lines, and shows it in a centred window or runs the command lines it
// holds. Called by the hypertext lookup for the entry it found.
#include "hypertext/definition_window.h"

#include <algorithm>
#include <string>

#include "book/open_book.h"
#include "external/command_runner.h"
#include "hypertext/dictionary_state.h"
#include "screen/console.h"
#include "screen/toolkit.h"

namespace quire {
namespace {

// The line block has the reader's fixed size, which holds the 19 lines a
// definition may have.
constexpr size_t kLineBlockSize = 1560;
static_assert(static_cast<size_t>(kMaxDefinitionLines) * sizeof(LineRecord) <= kLineBlockSize);

// The screen slot that holds the screen while a definition's commands run.
constexpr int kCommandSlot = 12;
constexpr int kWindowFrame = 2;

std::string_view LineText(const LineRecord& line) {
  return {reinterpret_cast<const char*>(line.text), std::min<size_t>(line.length, kMaxLineLength)};
}

bool IsCommandLine(const LineRecord& line) { return line.length >= 2 && line.text[1] == '#'; }

bool IsOneBlank(const LineRecord& line) { return line.length == 1 && line.text[0] == ' '; }

}  // namespace

void ShowDefinition(const LookupContext& lookup, int entryNumber) {
  const DictionaryState& d = lookup.dictionary;
  if (entryNumber < 1 || entryNumber > d.entryCount) return;
  const DictionaryEntry entry =
      ParseDictionaryEntry(d.entryTable.data() + static_cast<size_t>(entryNumber - 1) * kDictionaryEntrySize);

  ArenaBlock lineBlock(lookup.arena, kLineBlockSize);
  ArenaBlock packedBlock(lookup.arena, kMaxPackedDefinition);
  // A damaged entry asking for more than the block holds reads what fits.
  const auto size = static_cast<uint16_t>(std::min<int>(entry.PackedSize, kMaxPackedDefinition));
  lookup.book.file.Seek(static_cast<int64_t>(lookup.book.DictionaryOffset) + entry.DefinitionOffset);
  lookup.book.file.ReadExact(packedBlock.data(), size);

  auto* lines = reinterpret_cast<LineRecord*>(lineBlock.data());
  uint16_t unpacked = 0;  // LineCount decides how many lines count, not the unpacker
  UnpackText(lines, kMaxDefinitionLines, unpacked, packedBlock.data(), size, d.header.CodeTable);
  packedBlock.Reset();

  DispatchDefinition(lookup.commands, lines, std::min<int>(entry.LineCount, kMaxDefinitionLines),
                     std::min<int>(entry.Width, kMaxDefinitionWidth), d.header.WindowFg, d.header.WindowBg);
}

void DispatchDefinition(const CommandRunner& commands, const LineRecord* lines, int lineCount, int width,
                        int fg, int bg) {
  Toolkit& tk = commands.tk;
  if (!std::any_of(lines, lines + lineCount, IsCommandLine)) {
    ShowDefinitionWindow(tk, lines, lineCount, width, fg, bg);
    return;
  }
  // The commands may draw anything; the screen comes back as it was.
  SaveScreenSlot(tk, kCommandSlot);
  for (int i = 0; i < lineCount; ++i) {
    if (IsCommandLine(lines[i])) RunDefinitionCommand(commands, LineText(lines[i]).substr(1));
  }
  RestoreScreenSlot(tk, kCommandSlot);
  DisposeScreenSlot(tk, kCommandSlot);
}

void RunDefinitionCommand(const CommandRunner& commands, std::string_view text) {
  std::string command(text.substr(std::min<size_t>(2, text.size())));
  const size_t comma = command.find(',');
  if (comma == std::string::npos) {
    RunCommand(commands, command);
  } else {
    // "program,argument" is the program run with its argument after a blank;
    // such a command also puts the console colours back to those of the start.
    command = command.substr(0, comma) + " " + command.substr(comma + 1);
    RunCommand(commands, command);
    RestoreStartColours(commands.tk);
  }
  HideCursor(commands.tk);
}

void ShowDefinitionWindow(Toolkit& tk, const LineRecord* lines, int lineCount, int width, int fg, int bg) {
  // Trailing lines of one blank are not shown; empty lines count as text.
  int last = 0;
  for (int i = 1; i <= lineCount; ++i) {
    if (!IsOneBlank(lines[i - 1])) last = i;
  }
  // Centred on the 80 columns with a blank column on either side of the
  // text, and on the 24 rows above the status line. A definition with no
  // text to show gets an empty frame on rows 12 and 13.
  const int left = std::max(1, (80 - (width + 2)) / 2);
  const int right = std::min(80, left + width + 3);
  const int top = (24 - last) / 2;
  const int bottom = top + last + 1;
  OpenWindow(tk, left, top, right, bottom, fg, bg, kWindowFrame);
  for (int i = 1; i <= last; ++i) WriteAt(tk, left + 2, top + i, fg, bg, LineText(lines[i - 1]));
  WaitKey(tk);
  CloseWindow(tk);
}

}  // namespace quire
