// Running a book's command line through the command interpreter, with the
// terminal handed to the program and the reader's own directory restored.
// Start-up connects the runner's swap hooks to the swap-out executor.
#pragma once

#include <string>

namespace quire {

struct Program;

void RunCommand(Program& p, const std::string& command);
void ApplyProgramSwitch(std::string& command);
void RunDirect(Program& p, const std::string& command);

// Connects the three swap hooks to PrepareSwap, RunSwapped and ReleaseSwap.
void ConnectSwapHooks(Program& p);

}  // namespace quire
