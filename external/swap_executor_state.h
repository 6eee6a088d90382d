// What the swap-out executor holds between preparing a medium and releasing
// it: which medium, the image size, the expanded-memory handle and page
// frame, the swap file. Also the expanded-memory driver itself and the way
// the free space for a swap file is found (the disk's, unless a test puts
// its own figure there).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "system/ems.h"

namespace quire {

struct SwapState {
  bool expandedInUse = false;
  bool swapFileInUse = false;
  int32_t imageSize = 0;
  int emsHandle = -1;
  uint8_t* pageFrame = nullptr;
  int swapFd = -1;
  std::string swapFileName;
  ExpandedMemory ems;
  // Bytes free where the swap file would go; empty: ask the disk.
  std::function<std::optional<uint64_t>(const std::string& directory)> freeSpace;
};

}  // namespace quire
