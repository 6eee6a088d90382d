// The end of a run. Halt ends the program with an exit code; a RunError ends
// it with the error's code and an error address. Either way the entry runs
// the exit procedures, the one installed last first, as the run time did;
// the exit report is one of them.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace quire {

// Thrown by Halt; caught only by the entry.
struct ProgramHalt {
  int code;
};
[[noreturn]] void Halt(int code);

struct ExitState {
  uint16_t exitCode = 0;
  bool errorAddressSet = false;  // set by a run-time error
  bool finished = false;         // an exit procedure ended the run itself
  int processExitCode = 0;       // the code the process ends with
};

struct ExitChain {
  using Procedure = std::function<void(ExitState&)>;
  std::vector<Procedure> procedures;
  void Install(Procedure procedure) { procedures.push_back(std::move(procedure)); }
  // Runs the procedures, last installed first, until one finishes the run.
  void Run(ExitState& state);
};

}  // namespace quire
