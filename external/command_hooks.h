// The command runner's three swap hooks, connected at start-up to the
// swap-out executor's entry points; the runner reaches the executor only
// through them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quire {

struct CommandHooks {
  std::function<bool(size_t heapTop, const std::string& swapFileName)> prepare;
  std::function<uint16_t(const std::string& programPath, const std::string& commandTail)> run;
  std::function<void()> release;
};

}  // namespace quire
