// The reader's fixed order of work from the first module brought up to the
// screen given back; see reader_main.h. The entry calls RunReader.
#include "app/reader_main.h"

#include <optional>
#include <string_view>
#include <utility>

#include "app/book_font.h"
#include "app/program.h"
#include "app/verify_self.h"
#include "book/format.h"
#include "book/open_book.h"
#include "external/command_runner.h"
#include "external/swap_executor.h"
#include "nav/chapter_menu.h"
#include "nav/pick_list.h"
#include "screen/console.h"
#include "screen/exit_report.h"
#include "screen/toolkit.h"
#include "system/exit_chain.h"
#include "system/io_error.h"
#include "system/number_conversion.h"
#include "system/signals.h"
#include "system/state_dir.h"
#include "viewer/chapter_opener.h"
#include "viewer/print_save.h"
#include "viewer/reading_positions.h"

namespace quire {

namespace {

constexpr size_t kPositionFileNameCapacity = 255;  // the longest file name
constexpr const char* kPositionFileExtension = ".BMK";
constexpr const char* kInsufficientMemory = "Insufficient Memory to Execute";

// Gives the terminal back however the run ends.
class TerminalGiveBack {
 public:
  explicit TerminalGiveBack(Terminal& terminal) : terminal_(terminal) {}
  ~TerminalGiveBack() { terminal_.Shutdown(); }
  TerminalGiveBack(const TerminalGiveBack&) = delete;
  TerminalGiveBack& operator=(const TerminalGiveBack&) = delete;

 private:
  Terminal& terminal_;
};

// The modules in their order of start-up, before ReaderMain.
void InitModules(Program& p, Terminal& terminal, OsFile book, const std::string& programPath,
                 int64_t bookStart) {
  InitToolkit(p.tk, terminal);
  InstallExitReport(p.exits, p.tk);
  OpenPrinter(p.printer, p.settings, book);
  p.text = TextOutputOf(p.settings);
  InitPickList(p.pickList, p.tk.ColourDisplay);
  InstallSwapExitHook(p.swap, p.exits);
  ConnectSwapHooks(p.hooks, p.swap, p.arena);
  p.book.programPath = programPath;
  p.book.bookStart = bookStart;
  p.book.file = std::move(book);
}

bool HasFirstArgument(const Program& p) { return !p.reader.args.empty() && !p.reader.args[0].empty(); }

// The reading positions: the table taken zero-filled, its file read when
// there is one where positions are kept.
void TakeReadingPositions(Program& p) {
  p.positions.table = ArenaBlock(p.arena, kPositionTableSize);
  p.positions.fileName = ReadingPositionFileName(p.book.programPath);
  p.positions.stateDirectory = StateDirectoryPath(p.settings);
  LoadReadingPositions(p.positions, p.arena);
}

// The one chapter of a one-chapter book, opened as soon as the book is,
// before the book's font is loaded (such a book stores no header, so no
// opening command runs). The help window takes its status colours.
void OpenSingleChapter(Program& p) {
  OpenChapter(p.chapter, p.arena, p.book, 1);
  p.chapter.help = HelpColours{p.chapter.record.StatusFg, p.chapter.record.StatusBg};
}

// A first argument naming a chapter of the book opens it directly.
void ReadStartChapter(Program& p) {
  p.reader.openDirectly = false;
  const std::optional<int32_t> number = ConvertNumber(p.reader.args[0]);
  if (number && *number >= 1 && *number <= p.book.ChapterCount) {
    p.reader.StartChapter = static_cast<uint8_t>(*number);
    p.reader.openDirectly = true;
  }
}

}  // namespace

std::string ReadingPositionFileName(const std::string& programPath) {
  // A name of up to 8 characters is the file name part as it always was;
  // a longer one is taken whole, so that two books alike in their first 8
  // characters keep their own positions. Only a name too long for the file
  // system is cut.
  const size_t cut = programPath.find_last_of("/\\:");
  const std::string_view rest = cut == std::string::npos ? std::string_view(programPath)
                                                         : std::string_view(programPath).substr(cut + 1);
  std::string name(rest.substr(0, rest.find('.')));
  const size_t room = kPositionFileNameCapacity - std::string_view(kPositionFileExtension).size();
  if (name.size() > room) name.resize(room);
  return name + kPositionFileExtension;
}

void ReaderMain(Program& p) {
  HideCursor(p.tk);
  // A run given the book by name only opens it here, where a failure goes
  // to the exit report.
  if (!p.book.file.IsOpen()) p.book.file.Open(p.book.programPath, OsFile::Mode::Read);
  VerifySelf(p.tk, p.book.file, p.book.programPath, true);

  if (p.arena.LargestFree() < kMinimumFreeMemory) {
    MessageBar(p.tk, kInsufficientMemory);
    ShowCursor(p.tk);
    ClearScreen(p.tk);
    Halt(0);
  }

  p.font.loaded = false;
  TakeReadingPositions(p);
  OpenBook(p.book, p.arena, std::move(p.book.file), p.book.programPath, p.book.bookStart);

  const int chapterCount = p.book.ChapterCount;
  if (chapterCount == 1) OpenSingleChapter(p);

  if (!p.book.header.OpeningCommand.empty() && !HasFirstArgument(p)) {
    RunCommand(p.Commands(), p.book.header.OpeningCommand);
  }
  if (p.book.FontOffset != 0) LoadBookFont(p);

  p.reader.StartChapter = 0;
  if (chapterCount == 1) {
    ShowOpenedChapter(p.Menu());
  } else {
    if (HasFirstArgument(p)) ReadStartChapter(p);
    ChapterMenu(p.Menu());
  }

  p.book.file.Close();
  p.positions.table.Reset();
  if (p.font.loaded) p.font.buffer.Reset();

  if (!p.book.header.ClosingCommand.empty()) RunCommand(p.Commands(), p.book.header.ClosingCommand);

  RestoreStartColours(p.tk);
  ClearScreen(p.tk);
  ShowCursor(p.tk);
  RestoreScreenMode(p.tk);
}

int RunReader(Program& p, Terminal& terminal, std::vector<std::string> args, const std::string& programPath,
              int64_t bookStart) {
  return RunReader(p, terminal, std::move(args), OsFile(), programPath, bookStart);
}

int RunReader(Program& p, Terminal& terminal, std::vector<std::string> args, OsFile book,
              const std::string& programPath, int64_t bookStart) {
  TerminalGiveBack giveBack(terminal);
  p.reader.args = std::move(args);
  ExitState state;
  try {
    InitModules(p, terminal, std::move(book), programPath, bookStart);
    ReaderMain(p);
  } catch (const ProgramHalt& halt) {
    state.exitCode = static_cast<uint16_t>(halt.code);
  } catch (const RunError& error) {
    state.exitCode = static_cast<uint16_t>(error.code);
    state.errorAddressSet = true;
  }
  state.processExitCode = state.exitCode;
  try {
    p.exits.Run(state);
  } catch (const ProgramHalt&) {
    // An exit procedure that was itself cut short (Ctrl-C in the exit
    // report's message bar) leaves an abnormal end.
    state.processExitCode = 1;
  } catch (const RunError&) {
    state.processExitCode = 1;
  }
  // The printer device goes last, as the run time closed its files; a
  // spooler then gets the rest of its input. A termination signal that cuts
  // that wait short still ends the run with its own code.
  ClosePrinter(p.printer);
  if (state.processExitCode == 0 && PendingTermination() != 0)
    state.processExitCode = 128 + PendingTermination();
  return state.processExitCode;
}

}  // namespace quire
