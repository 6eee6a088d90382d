// The emulated expanded-memory driver; see ems.h.
#include "system/ems.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "system/signals.h"

namespace quire {

namespace {

// An anonymous memory file that no other process can open by name.
int MakeMemoryFile() {
#ifdef __linux__
  return ::memfd_create("quire-ems", MFD_CLOEXEC);
#else
  std::string name = "/quire-ems-" + std::to_string(::getpid());
  const int fd = ::shm_open(name.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) ::shm_unlink(name.c_str());
  return fd;
#endif
}

}  // namespace

ExpandedMemory::~ExpandedMemory() {
  for (Handle& h : handles_) {
    if (h.image != nullptr) ::munmap(h.image, static_cast<size_t>(h.pages) * kPageSize);
    if (h.fd >= 0) ::close(h.fd);
  }
  if (frame_ != nullptr) ::munmap(frame_, kPageSize);
}

void ExpandedMemory::Configure(bool present, int pageLimit) {
  present_ = present;
  pageLimit_ = pageLimit < 0 ? 0 : pageLimit;
}

bool ExpandedMemory::Present() { return present_; }

int ExpandedMemory::FreePages() { return present_ ? pageLimit_ - pagesInUse_ : 0; }

bool ExpandedMemory::Allocate(int pages, int& handle) {
  if (!Present() || pages <= 0 || pages > FreePages()) return false;
  const int fd = MakeMemoryFile();
  if (fd < 0) return false;
  // The memory file counts against the file-size limit: beyond it the
  // allocation fails, as a driver with too few pages does.
  const FileSizeSignalIgnored fileSizeLimitFails;
  const size_t bytes = static_cast<size_t>(pages) * kPageSize;
  if (::ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    ::close(fd);
    return false;
  }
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
    void* p = ::mmap(nullptr, kPageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return false;
    frame_ = static_cast<uint8_t*>(p);
  }
  frame = frame_;
  return true;
}

bool ExpandedMemory::Valid(int handle) const {
  return handle >= 0 && static_cast<size_t>(handle) < handles_.size() && handles_[handle].fd >= 0;
}

// A page the memory file no longer holds cannot be shown: touching it
// would fault. The file's size is looked at when it is mapped, once for a
// run of copies.
bool ExpandedMemory::HoldsPage(Handle& h, int page) {
  if (h.image == nullptr) {
    const size_t bytes = static_cast<size_t>(h.pages) * kPageSize;
    struct stat st {};
    if (::fstat(h.fd, &st) != 0 || st.st_size < static_cast<off_t>(bytes)) return false;
    void* image = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, h.fd, 0);
    if (image == MAP_FAILED) return false;
    h.image = static_cast<uint8_t*>(image);
  }
  return page >= 0 && page < h.pages;
}

// Ends a run of copies: the frame's contents go back if it shows a page of
// the handle, and the file is no longer mapped.
void ExpandedMemory::Unmap(int handle) {
  Handle& h = handles_[handle];
  if (h.image == nullptr) return;
  if (frameHandle_ == handle)
    std::memcpy(h.image + static_cast<size_t>(framePage_) * kPageSize, frame_, kPageSize);
  ::munmap(h.image, static_cast<size_t>(h.pages) * kPageSize);
  h.image = nullptr;
}

// The frame's contents go back to the page it shows.
void ExpandedMemory::PutFrameBack() {
  if (frameHandle_ < 0 || !Valid(frameHandle_)) return;
  Handle& h = handles_[frameHandle_];
  if (HoldsPage(h, framePage_))
    std::memcpy(h.image + static_cast<size_t>(framePage_) * kPageSize, frame_, kPageSize);
}

bool ExpandedMemory::ShowInFrame(int handle, int page) {
  uint8_t* frame = nullptr;
  if (!PageFrame(frame)) return false;
  if (handle == frameHandle_ && page == framePage_) return true;
  PutFrameBack();
  frameHandle_ = -1;
  framePage_ = -1;
  if (handle < 0) return true;
  Handle& h = handles_[handle];
  if (!HoldsPage(h, page)) return false;
  std::memcpy(frame_, h.image + static_cast<size_t>(page) * kPageSize, kPageSize);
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
  Unmap(handle);
  Handle& h = handles_[handle];
  h.mapSaved = true;
  h.savedHandle = frameHandle_;
  h.savedPage = framePage_;
  return true;
}

bool ExpandedMemory::RestorePageMap(int handle) {
  if (!Valid(handle) || !handles_[handle].mapSaved) return false;
  Handle& h = handles_[handle];
  h.mapSaved = false;
  bool shown = true;
  if (h.savedHandle >= 0 && !Valid(h.savedHandle)) {
    shown = ShowInFrame(-1, -1);
  } else if (h.savedHandle != frameHandle_ || h.savedPage != framePage_) {
    shown = ShowInFrame(h.savedHandle, h.savedPage);
  }
  Unmap(handle);
  return shown;
}

bool ExpandedMemory::Free(int handle) {
  if (!Valid(handle)) return false;
  if (frameHandle_ == handle) {
    frameHandle_ = -1;
    framePage_ = -1;
  }
  Handle& h = handles_[handle];
  if (h.image != nullptr) ::munmap(h.image, static_cast<size_t>(h.pages) * kPageSize);
  ::close(h.fd);
  pagesInUse_ -= h.pages;
  h = Handle{};
  return true;
}

}  // namespace quire
