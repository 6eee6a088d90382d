// Runs a book's command line through the command interpreter with the
// terminal handed to it, swapping the reader's memory out when a medium can
// be prepared, and comes back to the reader's own directory. Called by
// start-up (opening and closing commands), by chapter opening for command
// chapters and by the definition window for its command lines. Nothing is
// ever shown (but the question before a foreign book's first command): a
// command that fails, or that the user did not let run, simply has no
// effect.
#include "external/command_runner.h"

#include "external/command_consent.h"
#include "external/command_hooks.h"
#include "external/swap_executor.h"
#include "external/swap_executor_state.h"
#include "screen/toolkit.h"
#include "system/arena.h"
#include "system/file_names.h"
#include "system/process.h"
#include "system/signals.h"
#include "system/swap_dir.h"
#include "system/text.h"

namespace quire {

namespace {

// The picture-show program, and the switch it is started with from a book.
constexpr char kPictureShow[] = "VORPIX";
constexpr char kPictureShowSwitch[] = " /VX";
// The longest command tail the interpreter is handed, and the longest path
// it is started by when the reader stays in memory.
constexpr size_t kMaxCommandTail = 126;
constexpr size_t kMaxInterpreterPath = 79;
// Swap files are "~vxtemp.00N" with N from 1 to 9.
constexpr char kSwapFileStem[] = "~vxtemp.00";
constexpr int kSwapFileNames = 9;

// The first free swap-file name in the private swap directory; empty when
// there is no usable directory (expanded memory may still serve). False
// when all nine names are taken by readers that are running; a file left by
// one that ended counts as free.
bool ChooseSwapFileName(const Settings& settings, std::string& name) {
  name.clear();
  const std::string directory = SwapDirectory(settings);
  if (directory.empty()) return true;
  for (int n = 1; n <= kSwapFileNames; ++n) {
    std::string candidate = directory + "/" + kSwapFileStem + static_cast<char>('0' + n);
    if (SwapFileNameFree(candidate)) {
      name = std::move(candidate);
      return true;
    }
  }
  return false;
}

}  // namespace

void ApplyProgramSwitch(std::string& command) {
  const size_t blank = command.find(' ');
  if (blank == std::string::npos) return;
  const std::string first = command.substr(0, blank);
  if (UpperCase(FileNamePart(first)) != kPictureShow) return;
  command = first + kPictureShowSwitch + " " + command.substr(blank);
}

void RunCommand(const CommandRunner& runner, const std::string& command) {
  CheckTermination();
  std::string line = command;
  ApplyProgramSwitch(line);
  if (!ConsentToRun(runner.consent, runner.tk, line)) return;
  // The whole directory is kept, however long: a cut path could not be
  // entered again.
  const std::string saved = CurrentDirectory();
  const uint8_t consoleAttr = runner.tk.consoleAttr;

  std::string swapFileName;
  if (!ChooseSwapFileName(runner.settings, swapFileName)) return;

  const CommandHooks& hooks = runner.hooks;
  const bool prepared = hooks.prepare && hooks.prepare(runner.arena.TopInUse(), swapFileName);
  if (prepared) {
    {
      TerminalHandOver handOver(runner.tk);
      if (hooks.run) hooks.run(runner.settings.commandInterpreter, "/c" + line);
    }
    if (hooks.release) hooks.release();
  } else {
    RunDirect(runner.tk, runner.arena, runner.settings.commandInterpreter, line);
  }

  ChangeDirectory(saved);
  runner.tk.consoleAttr = consoleAttr;
  // A termination signal that came while the program ran ends the run now
  // that the reader is whole again.
  CheckTermination();
}

void RunDirect(Toolkit& tk, Arena& arena, const std::string& interpreter, const std::string& command) {
  const std::string saved = CurrentDirectory();
  // The free part of the arena above its top in use goes to the program.
  arena.ReleasePagesFrom(arena.TopInUse());
  std::string tail = " /c " + command;
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
  {
    TerminalHandOver handOver(tk);
    RunProgram(interpreter.substr(0, kMaxInterpreterPath), CommandTailArguments(tail));
  }
  ChangeDirectory(saved);
}

void ConnectSwapHooks(CommandHooks& hooks, SwapState& swap, Arena& arena) {
  hooks.prepare = [&swap, &arena](size_t heapTop, const std::string& name) {
    return PrepareSwap(swap, arena, heapTop, name);
  };
  hooks.run = [&swap, &arena](const std::string& path, const std::string& tail) {
    return RunSwapped(swap, arena, path, tail);
  };
  hooks.release = [&swap]() { ReleaseSwap(swap); };
}

}  // namespace quire
