// Halt and the exit-procedure chain; see exit_chain.h.
#include "system/exit_chain.h"

namespace quire {

void Halt(int code) { throw ProgramHalt{code}; }

void ExitChain::Run(ExitState& state) {
  while (!procedures.empty() && !state.finished) {
    Procedure procedure = std::move(procedures.back());
    procedures.pop_back();
    procedure(state);
  }
}

}  // namespace quire
