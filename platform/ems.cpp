// The emulated expanded-memory driver; see ems.h.
#include "platform/ems.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/signals.h"

namespace quire {

namespace {

// An anonymous memory file that no other process can open by name.
int MakeMemoryFile() {
#ifdef __linux__
  return ::memfd_create("quire-ems", MFD_CLOEXEC);
#else
  // The process number in the name keeps two running readers apart. The name is unlinked as soon
  // as the object is open, so from then on the descriptor alone keeps the memory alive.
  std::string name = "/quire-ems-" + std::to_string(::getpid());
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) ::shm_unlink(name.c_str());
  return fd;
#endif
}

}  // namespace

ExpandedMemory::~ExpandedMemory() {
  for (Handle& h : handles_) {
    if (h.fd >= 0) ::close(h.fd);
  }
  if (frame_ != nullptr) ::munmap(frame_, kPageSize);
}

void ExpandedMemory::Configure(bool present, int pageLimit) {
  configured_ = true;
  present_ = present;
  // A negative limit becomes 0, which leaves the driver present but makes every Allocate fail.
  pageLimit_ = pageLimit < 0 ? 0 : pageLimit;
}

void ExpandedMemory::ReadSettings() {
  // Configure sets this flag, so the environment is read at most once and an earlier explicit
  // Configure wins over it.
  if (configured_) return;
  const char* none = std::getenv("QUIRE_NO_EMS");
  int limit = kDefaultPageLimit;
  if (const char* pages = std::getenv("QUIRE_EMS_PAGES"); pages != nullptr && *pages != '\0') {
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(pages, &end, 10);
    // The whole value must be a decimal number from 0 to 1048576; "64k" or "-1" leaves the default
    // limit in force.
    if (errno == 0 && *end == '\0' && value >= 0 && value <= 1 << 20) limit = static_cast<int>(value);
  }
  // QUIRE_NO_EMS turns the driver off with any non-empty value, even "0".
  Configure(none == nullptr || *none == '\0', limit);
}

bool ExpandedMemory::Present() {
  ReadSettings();
  return present_;
}

int ExpandedMemory::FreePages() {
  ReadSettings();
  return present_ ? pageLimit_ - pagesInUse_ : 0;
}

bool ExpandedMemory::Allocate(int pages, int& handle) {
  if (!Present() || pages <= 0 || pages > FreePages()) return false;
  const int fd = MakeMemoryFile();
  if (fd < 0) return false;
  // The memory file counts against the file-size limit: beyond it the
  // allocation fails, as a driver with too few pages does.
  const FileSizeSignalIgnored fileSizeLimitFails;
  // Widening both factors to off_t before multiplying keeps a large page count from overflowing
  // int.
  if (::ftruncate(fd, static_cast<off_t>(pages) * static_cast<off_t>(kPageSize)) != 0) {
    ::close(fd);
    return false;
  }
  // The lowest free slot is taken first: with handles 0, 1 and 2 given out and 1 freed, the next
  // allocation is handle 1 again.
  size_t slot = 0;
  while (slot < handles_.size() && handles_[slot].fd >= 0) ++slot;
  if (slot == handles_.size()) handles_.emplace_back();
  handles_[slot] = Handle{fd, pages};
  pagesInUse_ += pages;
  handle = static_cast<int>(slot);
  return true;
}

bool ExpandedMemory::PageFrame(uint8_t*& frame) {
  if (!Present()) return false;
  if (frame_ == nullptr) {
    // This only reserves an address range, without access. ShowInFrame later maps over the same
    // address, so a frame pointer once handed out stays good until the destructor.
    void* p = ::mmap(nullptr, kPageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    frame_ = static_cast<uint8_t*>(p);
  }
  frame = frame_;
  return true;
}

bool ExpandedMemory::Valid(int handle) const {
  return handle >= 0 && static_cast<size_t>(handle) < handles_.size() && handles_[handle].fd >= 0;
}

bool ExpandedMemory::ShowInFrame(int handle, int page) {
  uint8_t* frame = nullptr;
  if (!PageFrame(frame)) return false;
  // A negative handle empties the frame. Mapping an inaccessible page over it, instead of
  // unmapping, keeps the address reserved.
  if (handle < 0) {
    void* p = ::mmap(frame_, kPageSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (p == MAP_FAILED) return false;
    frameHandle_ = -1;
    framePage_ = -1;
    return true;
  }
  // The handle is not checked here, so callers must pass one that Valid accepts.
  const Handle& h = handles_[handle];
  const off_t offset = static_cast<off_t>(page) * static_cast<off_t>(kPageSize);
  // A page the memory file no longer holds cannot be shown: touching it
  // would fault.
  struct stat st {};
  if (::fstat(h.fd, &st) != 0 || st.st_size < offset + static_cast<off_t>(kPageSize)) return false;
  // MAP_SHARED sends writes in the frame to the memory file, so a page keeps its contents while
  // another one is shown.
  void* p = ::mmap(frame_, kPageSize, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, h.fd, offset);
  if (p == MAP_FAILED) return false;
  frameHandle_ = handle;
  framePage_ = page;
  return true;
}

bool ExpandedMemory::Map(int handle, int page) {
  if (!Valid(handle) || page < 0 || page >= handles_[handle].pages) return false;
  return ShowInFrame(handle, page);
}

bool ExpandedMemory::SavePageMap(int handle) {
  if (!Valid(handle)) return false;
  Handle& h = handles_[handle];
  // Each handle holds one saved map, and a second save overwrites the first.
  h.mapSaved = true;
  h.savedHandle = frameHandle_;
  h.savedPage = framePage_;
  return true;
}

bool ExpandedMemory::RestorePageMap(int handle) {
  if (!Valid(handle) || !handles_[handle].mapSaved) return false;
  Handle& h = handles_[handle];
  // A saved map serves once; another restore needs another save.
  h.mapSaved = false;
  if (h.savedHandle == frameHandle_ && h.savedPage == framePage_) return true;
  // The handle shown at the time of the save has been freed since, so the frame is left empty.
  if (h.savedHandle >= 0 && !Valid(h.savedHandle)) return ShowInFrame(-1, -1);
  return ShowInFrame(h.savedHandle, h.savedPage);
}

bool ExpandedMemory::Free(int handle) {
  if (!Valid(handle)) return false;
  // A mapping outlives the closing of its descriptor, so the frame must let go first or the freed
  // page would stay visible and in memory.
  if (frameHandle_ == handle) ShowInFrame(-1, -1);
  Handle& h = handles_[handle];
  ::close(h.fd);
  pagesInUse_ -= h.pages;
  // The slot is cleared but not erased, because erasing it would renumber the handles after it.
  h = Handle{};
  return true;
}

}  // namespace quire
