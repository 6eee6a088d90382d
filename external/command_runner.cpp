// Runs a book's command line through the command interpreter with the
// terminal handed to it, and comes back to the reader's own directory.
// Called by start-up (opening and closing commands), by chapter opening for
// command chapters and by the definition window for its command lines.
#include "external/command_runner.h"

#include "app/program.h"
#include "platform/process.h"

namespace quire {

namespace {

// The longest command tail the interpreter is handed.
constexpr size_t kMaxCommandTail = 126;

}  // namespace

void ApplyProgramSwitch(std::string& /*command*/) {}

void RunCommand(Program& p, const std::string& command) {
  std::string line = command;
  ApplyProgramSwitch(line);
  RunDirect(p, line);
}

void RunDirect(Program& p, const std::string& command) {
  const std::string saved = CurrentDirectory();
  const uint8_t consoleAttr = p.tk.consoleAttr;
  std::string tail = " /c " + command;
  if (tail.size() > kMaxCommandTail) tail.resize(kMaxCommandTail);
  if (p.tk.terminal != nullptr) p.tk.terminal->Suspend();
  RunProgram(CommandInterpreter(), CommandTailArguments(tail));
  if (p.tk.terminal != nullptr) p.tk.terminal->Resume();
  ChangeDirectory(saved);
  p.tk.consoleAttr = consoleAttr;
}

}  // namespace quire
