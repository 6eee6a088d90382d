// Running a book's command line through the command interpreter, with the
// terminal handed to the program and the reader's own directory restored.
// Start-up connects the runner's swap hooks to the swap-out executor.
#pragma once

#include <string>

namespace quire {

class Arena;
struct CommandConsent;
struct CommandHooks;
struct Settings;
struct SwapState;
struct Toolkit;

// What running a command uses: the display it hands to the program, the
// arena whose free part the program gets, whether the book's commands may
// run, the swap-out executor's hooks, and the settings that name the
// command interpreter and the swap directory. Built by the reader's one owner
// of them; its copies all name the same state.
struct CommandRunner {
  Toolkit& tk;
  Arena& arena;
  CommandConsent& consent;
  const CommandHooks& hooks;
  const Settings& settings;
};

void RunCommand(const CommandRunner& runner, const std::string& command);
void ApplyProgramSwitch(std::string& command);
// Runs the command through `interpreter` with the reader staying in memory.
void RunDirect(Toolkit& tk, Arena& arena, const std::string& interpreter, const std::string& command);

// Connects the three swap hooks to PrepareSwap, RunSwapped and ReleaseSwap
// over this swap state and arena.
void ConnectSwapHooks(CommandHooks& hooks, SwapState& swap, Arena& arena);

}  // namespace quire
