// The swap-out executor; see swap_executor.h. The arena stands for the
// reader's memory above its resident part: everything the program keeps in
// buffers is there, while the executor's own working data (its SwapState,
// the run data below) stays outside it, so it can run the program
// with the whole arena closed and given back.
#include "external/swap_executor.h"

#include <algorithm>
#include <cstring>

#include "system/file_names.h"
#include "system/memory_block.h"
#include "system/process.h"
#include "system/swap_dir.h"

namespace quire {

namespace {

constexpr size_t kMaxPath = 63;
constexpr size_t kMaxTail = 126;
// The swap file is written and read in chunks of this size.
constexpr size_t kFileChunk = 32768;
constexpr size_t kPage = ExpandedMemory::kPageSize;

// Exit codes when the image cannot come back.
constexpr int kExitBlockNotGrown = 255;
constexpr int kExitSwapFileLost = 254;
constexpr int kExitPageLost = 253;

// Copies the image to the medium in use. False when a step fails; the
// image is still in the arena then.
bool SaveImage(SwapState& s, const uint8_t* image, size_t size) {
  if (s.expandedInUse) {
    s.ems.SavePageMap(s.emsHandle);
    size_t left = size;
    for (int page = 0; left > 0; ++page) {
      if (!s.ems.Map(s.emsHandle, page)) return false;
      const size_t n = std::min(kPage, left);
      std::memcpy(s.pageFrame, image + static_cast<size_t>(page) * kPage, n);
      left -= n;
    }
    s.ems.RestorePageMap(s.emsHandle);
    return true;
  }
  if (!RewindSwapFile(s.swapFd)) return false;
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(kFileChunk, size - done);
    if (!WriteSwapFile(s.swapFd, image + done, n)) return false;
    done += n;
  }
  // Not synced to the disk: the file is private, read back straight after
  // the program and removed, so the system's cache of it is all that is
  // ever read; a write that fails says so at once.
  return true;
}

// Copies the image back from the medium it was saved to, or ends the
// process: without its image the reader cannot go on.
void LoadImage(SwapState& s, bool expanded, uint8_t* image, size_t size) {
  if (expanded) {
    s.ems.SavePageMap(s.emsHandle);
    size_t left = size;
    for (int page = 0; left > 0; ++page) {
      if (!s.ems.Map(s.emsHandle, page)) EndProcessAtOnce(kExitPageLost);
      const size_t n = std::min(kPage, left);
      std::memcpy(image + static_cast<size_t>(page) * kPage, s.pageFrame, n);
      left -= n;
    }
    s.ems.RestorePageMap(s.emsHandle);
    return;
  }
  if (!RewindSwapFile(s.swapFd)) EndProcessAtOnce(kExitSwapFileLost);
  for (size_t done = 0; done < size;) {
    const size_t n = std::min(kFileChunk, size - done);
    if (!ReadSwapFile(s.swapFd, image + done, n)) EndProcessAtOnce(kExitSwapFileLost);
    done += n;
  }
}

}  // namespace

std::string RunData::PathText() const { return std::string(path.data()); }

std::string RunData::TailText() const {
  return std::string(reinterpret_cast<const char*>(tail.data() + 1), tail[0]);
}

void FillRunData(RunData& data, const std::string& programPath, const std::string& commandTail) {
  const size_t pathLength = std::min(programPath.size(), kMaxPath);
  data.path.fill(0);
  std::memcpy(data.path.data(), programPath.data(), pathLength);
  const size_t tailLength = std::min(commandTail.size(), kMaxTail);
  data.tail.fill(0);
  data.tail[0] = static_cast<uint8_t>(tailLength);
  std::memcpy(data.tail.data() + 1, commandTail.data(), tailLength);
  data.tail[1 + tailLength] = 13;
}

bool PrepareSwap(SwapState& s, const Arena& arena, size_t heapTop, const std::string& swapFileName) {
  if (s.expandedInUse || s.swapFileInUse) return false;
  // The image runs from the arena's base, the resident boundary, to the
  // heap top; a top outside the arena names nothing that can be saved.
  if (heapTop == 0 || heapTop > arena.size()) return false;
  s.imageSize = static_cast<int32_t>(heapTop);

  if (s.ems.Present()) {
    const int pages = static_cast<int>((heapTop + kPage - 1) / kPage);
    int handle = -1;
    if (s.ems.Allocate(pages, handle)) {
      s.expandedInUse = true;
      s.emsHandle = handle;
      if (s.ems.PageFrame(s.pageFrame)) return true;
      // Pages without a frame to see them through are no use: give them
      // back now and try the swap file.
      s.ems.Free(handle);
      s.expandedInUse = false;
      s.emsHandle = -1;
      s.pageFrame = nullptr;
    }
  }

  if (swapFileName.empty()) return false;
  s.swapFileName = swapFileName;
  const std::string directory = DirName(swapFileName);
  const std::optional<uint64_t> free = s.freeSpace ? s.freeSpace(directory) : FreeDiskSpace(directory);
  if (!free || *free <= heapTop) return false;
  const int fd = CreateSwapFile(swapFileName);
  if (fd < 0) return false;
  s.swapFd = fd;
  s.swapFileInUse = true;
  return true;
}

uint16_t RunSwapped(SwapState& s, Arena& arena, const std::string& programPath,
                    const std::string& commandTail) {
  if (!s.expandedInUse && !s.swapFileInUse) return 1;
  const bool expanded = s.expandedInUse;
  const size_t size = static_cast<size_t>(s.imageSize);
  uint8_t* const image = arena.base();
  RunData data;
  FillRunData(data, programPath, commandTail);

  if (!SaveImage(s, image, size)) return 1;
  if (!ShrinkArena(arena)) return 1;

  const int started = RunProgram(data.PathText(), CommandTailArguments(data.TailText()));

  if (!GrowArena(arena)) EndProcessAtOnce(kExitBlockNotGrown);
  LoadImage(s, expanded, image, size);
  return static_cast<uint16_t>(started);
}

void ReleaseSwap(SwapState& s) {
  if (s.expandedInUse) {
    s.ems.Free(s.emsHandle);
    s.emsHandle = -1;
    s.pageFrame = nullptr;
    s.expandedInUse = false;
  } else if (s.swapFileInUse) {
    RemoveSwapFile(s.swapFd, s.swapFileName);
    s.swapFd = -1;
    s.swapFileInUse = false;
  }
}

void InstallSwapExitHook(SwapState& s, ExitChain& exits) {
  exits.Install([&s](ExitState&) { ReleaseSwap(s); });
}

}  // namespace quire
