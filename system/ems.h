// The expanded memory the swap-out executor saves the reader's image to: an
// emulated driver whose 16,384-byte pages live in an anonymous memory file
// per handle, and are seen one at a time through a 16 KiB page frame:
// showing a page copies it into the frame, and the page the frame showed
// before gets the frame's contents back. A handle's file is mapped whole
// for a run of page copies (between two map saves or restores, which
// bracket them) and not otherwise, so that pages at rest count in no
// memory of the reader's. The entry configures it from the settings
// (absent under QUIRE_NO_EMS, QUIRE_EMS_PAGES pages in all); until then it
// is present with the default limit. Only the swap-out executor uses it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "system/settings.h"

namespace quire {

class ExpandedMemory {
 public:
  static constexpr size_t kPageSize = 16384;
  static constexpr int kDefaultPageLimit = kDefaultExpandedMemoryPages;

  ExpandedMemory() = default;
  ~ExpandedMemory();
  ExpandedMemory(const ExpandedMemory&) = delete;
  ExpandedMemory& operator=(const ExpandedMemory&) = delete;

  // Fixes presence and page limit.
  void Configure(bool present, int pageLimit);

  // Whether a driver is there to be used.
  bool Present();
  // Pages not yet handed out.
  int FreePages();
  // Allocates `pages` pages under a new handle; false when fewer are free
  // or the memory file cannot be made.
  bool Allocate(int pages, int& handle);
  // The page frame's address; false when there is none.
  bool PageFrame(uint8_t*& frame);
  // Shows logical page `page` of `handle` in the frame; false for a handle
  // or page that is not allocated, or pages the memory file no longer holds.
  bool Map(int handle, int page);
  // Keeps and brings back which page the frame shows, for one handle.
  bool SavePageMap(int handle);
  bool RestorePageMap(int handle);
  // Gives a handle's pages back.
  bool Free(int handle);

 private:
  struct Handle {
    int fd = -1;
    int pages = 0;
    uint8_t* image = nullptr;  // the memory file, mapped whole during a run of copies
    bool mapSaved = false;
    int savedHandle = -1;  // what the frame showed when the map was saved
    int savedPage = -1;
  };
  bool Valid(int handle) const;
  bool ShowInFrame(int handle, int page);
  bool HoldsPage(Handle& h, int page);
  void PutFrameBack();
  void Unmap(int handle);

  bool present_ = true;
  int pageLimit_ = kDefaultPageLimit;
  int pagesInUse_ = 0;
  uint8_t* frame_ = nullptr;
  int frameHandle_ = -1;  // what the frame shows now; -1 nothing
  int framePage_ = -1;
  std::vector<Handle> handles_;
};

}  // namespace quire
