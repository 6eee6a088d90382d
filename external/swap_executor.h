// The swap-out executor: the reader's memory image (the arena from its base
// to its top in use) saved to expanded memory or a swap file, the arena's
// pages given back while an external program runs, the image loaded back
// afterwards. The command runner reaches it through its swap hooks; start-up
// installs its exit procedure.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "external/swap_executor_state.h"
#include "system/arena.h"
#include "system/exit_chain.h"

namespace quire {

// The program path and command tail as the program is started with them:
// the path cut to 63 characters with a zero byte after it; the tail as a
// length byte (at most 126), its characters and a carriage return.
struct RunData {
  std::array<char, 64> path{};
  std::array<uint8_t, 128> tail{};
  std::string PathText() const;
  std::string TailText() const;
};
void FillRunData(RunData& data, const std::string& programPath, const std::string& commandTail);

// Chooses and prepares the medium for an image of `heapTop` bytes from the
// arena's base. True when a medium is ready.
bool PrepareSwap(SwapState& s, const Arena& arena, size_t heapTop, const std::string& swapFileName);
// Saves the image, runs the program, loads the image back. 0 when the
// program was started; the run-time code of the failure when it could not be
// started (2 not found, ...); 1 when nothing was run. Ends the process with
// 255, 254 or 253 when the image cannot come back.
uint16_t RunSwapped(SwapState& s, Arena& arena, const std::string& programPath,
                    const std::string& commandTail);
// Frees the medium; nothing when none is prepared.
void ReleaseSwap(SwapState& s);
// Installs the exit procedure that releases a medium still held.
void InstallSwapExitHook(SwapState& s, ExitChain& exits);

}  // namespace quire
