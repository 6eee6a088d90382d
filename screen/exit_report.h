// The abnormal-exit report: the exit procedure that, when a run ends with a
// run-time error or a non-zero exit code, tells the user in the message bar
// what happened, gives the screen back as it was found and ends the process
// with exit code 1. A clean end passes through it silently. Start-up installs
// it into the exit chain; the entry runs the chain.
#pragma once

#include <cstdint>
#include <string>

#include "screen/toolkit.h"
#include "system/exit_chain.h"

namespace quire {

// The text for a run-time or DOS error code; "Unknown Error Condition" for
// a code without one.
std::string ErrorText(uint16_t code);

// The message the report shows for an exit state, at most 60 characters.
std::string ExitMessage(const ExitState& state);

// The exit procedure itself.
void ExitReport(Toolkit& tk, ExitState& state);

// Puts ExitReport at the head of the chain; the procedures installed before
// it run after it on a clean end.
void InstallExitReport(ExitChain& chain, Toolkit& tk);

}  // namespace quire
