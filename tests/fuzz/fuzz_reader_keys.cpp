// Fuzz target: a whole run of the reader on the headless terminal, a book and
// a script of keys and mouse events from the input. RunReader opens the book
// as the unbound reader opens a book file, then the script pages, finds, goes
// to lines, follows hypertext, opens definitions, prints and saves, and keeps
// reading positions, as a user at the keyboard would.
//
// The input: two bytes (little-endian) giving the script's length, one byte
// choosing the reader's argument and its memory, the script, and the book's
// bytes (a book laid out from offset 0, like the seeds). The trailing sum the
// self-check wants is appended, so that a changed book still gets past the
// check and reaches the menu and the pager.
//
// The run is kept to itself: each input runs in a fresh directory inside a
// private scratch directory of this process, where reading positions and
// saved chapters land (the script never types a '/', so a typed file name
// cannot leave it); the printer is a file there, swap files go there, and
// the console font goes to an in-memory device. The book's commands start
// no real program: every program the reader starts is the command
// interpreter, COMSPEC, and COMSPEC names a path below a regular file, which
// can never be executed (ENOTDIR), so each command fails to start as with a
// missing interpreter. When the script runs dry the terminal answers the
// reader's waits with Esc a number of times, so that most runs end the way a
// user leaves; a run that still waits then ends with ScriptExhausted from
// the headless terminal.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/reader_main.h"
#include "book/format.h"
#include "screen/toolkit.h"
#include "support/scratch_dir.h"
#include "system/console_font.h"
#include "system/printer.h"
#include "system/signals.h"
#include "term/headless_terminal.h"

namespace {

namespace fs = std::filesystem;

// The scratch directory of this process, the one of the current input, and
// the directory the fuzzer was started in (its corpus paths are relative to
// it), which is current again after each input.
fs::path gScratch;
fs::path gRun;
fs::path gStart;

// How often an empty script answers a blocking wait with Esc before the
// headless terminal gives up.
constexpr int kEscapesWhenDry = 24;

class FuzzTerminal : public quire::HeadlessTerminal {
 public:
  std::optional<quire::InputEvent> Next(int timeoutMs) override {
    if (pending() == 0 && timeoutMs < 0 && escapesLeft_ > 0) {
      --escapesLeft_;
      Key(quire::key::kEsc);
    }
    return HeadlessTerminal::Next(timeoutMs);
  }

 private:
  int escapesLeft_ = kEscapesWhenDry;
};

// A console that takes the book's font and keeps it in memory.
class MemoryConsole : public quire::ConsoleFontDevice {
 public:
  bool CanTakeFont(unsigned count, unsigned width, unsigned height) override {
    return count == 256 && width == 8 && height == 16;
  }
  bool GetFont(quire::ConsoleFont& font) override {
    font = font_;
    return true;
  }
  bool SetFont(const quire::ConsoleFont& font) override {
    font_ = font;
    return true;
  }
  bool GetUnicodeMap(std::vector<quire::UnicodePair>& map) override {
    map = map_;
    return true;
  }
  bool SetUnicodeMap(const std::vector<quire::UnicodePair>& map) override {
    map_ = map;
    return true;
  }

 private:
  quire::ConsoleFont font_;
  std::vector<quire::UnicodePair> map_;
};

// One script byte (and, for some, the next) as terminal events:
//   0x01..0x7f  that character typed (Enter, Esc, Backspace, letters, digits)
//   0x00 s      the extended key of scan code s
//   0x80..0xef  the extended key of scan code b - 0x80 (F-keys, arrows, Alt+letter)
//   0xf0..0xfe  mouse moves, clicks and presses, pauses, Ctrl-C
//   0xff c      the character c (code page 437 characters above 127)
// A second byte missing at the end of the script reads as 0. A '/' is never
// typed: the one file name a user types is the file a chapter is saved to,
// and without a '/' that file stays in the run's directory.
void QueueScript(FuzzTerminal& term, const uint8_t* script, size_t size) {
  size_t at = 0;
  const auto next = [&]() -> uint8_t { return at < size ? script[at++] : 0; };
  const auto type = [&](uint8_t c) {
    if (c != 0 && c != '/') term.Key(c);
  };
  while (at < size) {
    const uint8_t b = next();
    if (b == 0x00) {
      const uint8_t scan = next();
      if (scan != 0) term.Extended(scan);
    } else if (b < 0x80) {
      type(b);
    } else if (b < 0xf0) {
      if (b != 0x80) term.Extended(static_cast<uint8_t>(b - 0x80));
    } else {
      switch (b) {
        case 0xf0: term.MouseMove(0, -1); break;
        case 0xf1: term.MouseMove(0, 1); break;
        case 0xf2: term.MouseMove(-1, 0); break;
        case 0xf3: term.MouseMove(1, 0); break;
        case 0xf4: term.MouseMove(0, 8); break;
        case 0xf5: term.MouseMove(0, -8); break;
        case 0xf6: term.MouseMove(20, 0); break;
        case 0xf7: term.MouseMove(-20, 0); break;
        case 0xf8: term.Click(0); break;
        case 0xf9: term.Click(1); break;
        case 0xfa: term.MouseButtons(1); break;
        case 0xfb: term.MouseButtons(0); break;
        case 0xfc: term.Wait(1000); break;
        case 0xfd: term.Wait(30); break;
        case 0xfe: term.CtrlBreak(); break;
        default: type(next()); break;
      }
    }
  }
}

// The book file: the book's bytes, room for the self-check's two blocks,
// and the sum the check computes over them.
std::vector<uint8_t> BookFile(const uint8_t* data, size_t size) {
  constexpr size_t kBlock = quire::kSumBlockSize, kTail = quire::kSumTailStart;
  constexpr size_t kSum = quire::kTrailingSumSize;
  std::vector<uint8_t> file(data, data + size);
  if (file.size() + kSum < kTail + kSum) file.resize(kTail);
  file.resize(file.size() + kSum);
  uint32_t total = 0;
  for (size_t i = 0; i < kBlock; ++i) total += file[i];
  for (size_t i = 0; i < kBlock; ++i) total += file[file.size() - kTail + i];
  for (size_t i = 0; i < kSum; ++i)
    file[file.size() - kSum + i] = static_cast<uint8_t>(total >> (8 * i));
  return file;
}

// A reading-position file left by an earlier run: the table of 250
// chapters, two bytes each, filled with the script's bytes over and over.
void WriteReadingPositions(const std::string& bookPath, const uint8_t* script, size_t size) {
  constexpr size_t kTableSize = 500;
  std::vector<uint8_t> table(kTableSize, 5);
  for (size_t i = 0; i < kTableSize && size > 0; ++i) table[i] = script[i % size];
  FILE* out = std::fopen(quire::ReadingPositionFileName(bookPath).c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(table.data(), 1, table.size(), out);
  std::fclose(out);
}

void FreshRunDirectory() {
  std::error_code ignored;
  fs::remove_all(gRun, ignored);
  fs::create_directory(gRun);
  fs::current_path(gRun);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The tests' scratch directory, for the whole run: removed at its end,
  // after the current directory is back where the run started (the handler
  // is registered after the directory is made, so it runs first).
  static const quire::test::ScratchDir scratch;
  gScratch = scratch.path();
  gRun = gScratch / "run";
  gStart = fs::current_path();
  std::atexit([] {
    std::error_code ignored;
    fs::current_path(gStart, ignored);
  });
  fs::create_directory(gScratch / "swap");
  fs::permissions(gScratch / "swap", fs::perms::owner_all);
  // Nothing the reader starts can be executed, so no book command runs.
  const fs::path notADirectory = gScratch / "not-a-directory";
  if (std::FILE* f = std::fopen(notADirectory.c_str(), "w")) std::fclose(f);
  ::setenv("COMSPEC", (notADirectory / "command-interpreter").c_str(), 1);
  ::setenv("QUIRE_PRINTER", (gScratch / "printer").c_str(), 1);
  ::setenv("QUIRE_SWAP_DIR", (gScratch / "swap").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (gScratch / "state").c_str(), 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t scriptLength = std::min<size_t>(size - 3, data[0] | size_t{data[1]} << 8);
  const uint8_t argument = data[2];
  const uint8_t* script = data + 3;
  const uint8_t* book = data + 3 + scriptLength;
  const size_t bookSize = size - 3 - scriptLength;

  FreshRunDirectory();
  std::error_code ignored;
  fs::remove(gScratch / "printer", ignored);
  const std::vector<uint8_t> file = BookFile(book, bookSize);
  const std::string path = (gRun / "book").string();
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) std::abort();
  std::fwrite(file.data(), 1, file.size(), out);
  std::fclose(out);

  // The argument byte: bit 7 gives the reader a chapter number (bits 0..4,
  // some beyond any book), else bit 4 leaves a reading-position file in the
  // directory; bit 6 takes expanded memory away and bit 5 leaves it one
  // page, both together leave the swap directory no room, so that commands
  // swap to a file or run without swapping.
  std::vector<std::string> args;
  if ((argument & 0x80) != 0) args.push_back(std::to_string(argument & 0x1f));
  if ((argument & 0x90) == 0x10) WriteReadingPositions(path, script, scriptLength);

  FuzzTerminal term;
  QueueScript(term, script, scriptLength);
  auto p = std::make_unique<quire::Program>(quire::ReadSettings());
  p->font.console = std::make_unique<MemoryConsole>();
  if ((argument & 0x60) != 0) p->swap.ems.Configure((argument & 0x40) == 0, 1);
  if ((argument & 0x60) == 0x60) p->swap.freeSpace = [](const std::string&) { return uint64_t{0}; };
  quire::ClearPendingSignals();
  try {
    const int exitCode = quire::RunReader(*p, term, args, path, 0);
    // A run that ends normally has given back every buffer but the records
    // of the book it opened.
    const quire::BookContext& b = p->book;
    const size_t bookBlocks =
        b.headerBlock.size() + b.chapterTableBlock.size() + b.singleRecordBlock.size();
    if (exitCode == 0 && p->arena.InUse() != bookBlocks) {
      std::fprintf(stderr,
                   "fuzz_reader_keys: %zu bytes of the arena still in use at the end, %zu of them "
                   "the book's\n",
                   p->arena.InUse(), bookBlocks);
      std::abort();
    }
  } catch (const quire::ScriptExhausted&) {
    // The reader was still waiting when the script and the Esc strokes ran
    // out; the run ends here, without its exit procedures.
  }
  if (!term.shutDown()) std::abort();  // the terminal is given back however the run ends
  if (p->printer.fd >= 0) quire::ClosePrinterDevice(p->printer);
  fs::current_path(gStart);
  return 0;
}
