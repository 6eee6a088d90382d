// What the swap-out executor holds between preparing a medium and releasing
// it: which medium, the image size, the expanded-memory handle, the swap file.
#pragma once

#include <cstdint>
#include <string>

namespace quire {

struct SwapState {
  bool UseExpandedMemory = true;
  bool expandedInUse = false;
  bool swapFileInUse = false;
  int32_t imageSize = 0;
  int emsHandle = -1;
  int swapFd = -1;
  std::string swapFileName;
};

}  // namespace quire
