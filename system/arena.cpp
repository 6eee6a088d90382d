// First-fit allocation over one mmap'd region; see arena.h.
#include "system/arena.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "system/io_error.h"

namespace quire {
namespace {

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

Arena::Arena(size_t size) : size_(RoundUp(size == 0 ? kAlignment : size, kAlignment)) {
  void* p = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  base_ = static_cast<uint8_t*>(p);
  free_[0] = size_;
}

Arena::~Arena() {
  if (base_ != nullptr) ::munmap(base_, size_);
}

uint8_t* Arena::Take(size_t size) {
  const size_t need = RoundUp(size == 0 ? 1 : size, kAlignment);
  for (auto it = free_.begin(); it != free_.end(); ++it) {
    if (it->second < need) continue;
    const size_t offset = it->first;
    const size_t rest = it->second - need;
    free_.erase(it);
    if (rest > 0) free_[offset + need] = rest;
    used_[offset] = size;
    return base_ + offset;
  }
  throw RunError(203, "heap overflow: no free block of " + std::to_string(size) + " bytes");
}

uint8_t* Arena::Allocate(size_t size) {
  uint8_t* block = Take(size);
  const auto offset = static_cast<size_t>(block - base_);
  const size_t end = offset + RoundUp(size == 0 ? 1 : size, kAlignment);
  // Only the part that an earlier block may have written needs clearing;
  // the pages past it are still zero and stay untouched.
  if (offset < written_) std::memset(block, 0, std::min(end, written_) - offset);
  written_ = std::max(written_, end);
  return block;
}

uint8_t* Arena::AllocateUncleared(size_t size) {
  uint8_t* block = Take(size);
  const auto offset = static_cast<size_t>(block - base_);
  const size_t end = offset + RoundUp(size == 0 ? 1 : size, kAlignment);
#ifdef QUIRE_ARENA_POISON
  // Checked builds fill such a block with a pattern, so that a user that
  // reads a byte it never wrote sees something other than a lucky zero.
  std::memset(block, 0xA5, end - offset);
#endif
  written_ = std::max(written_, end);
  return block;
}

void Arena::Release(uint8_t* block, size_t size) {
  if (block < base_ || block >= base_ + size_) throw RunError(204, "release of a block outside the arena");
  const size_t offset = static_cast<size_t>(block - base_);
  auto it = used_.find(offset);
  if (it == used_.end()) throw RunError(204, "release of a block that is not in use");
  if (it->second != size) {
    throw RunError(204,
                   "block of " + std::to_string(it->second) + " bytes released as " + std::to_string(size));
  }
  // The block's own map node becomes its free entry, so that a release
  // never allocates: given a block in use, it cannot throw.
  auto node = used_.extract(it);
  size_t start = offset;
  size_t length = RoundUp(size == 0 ? 1 : size, kAlignment);
  // Merge with the free neighbours on both sides.
  auto next = free_.lower_bound(start);
  if (next != free_.end() && next->first == start + length) {
    length += next->second;
    next = free_.erase(next);
  }
  if (next != free_.begin()) {
    auto prev = std::prev(next);
    if (prev->first + prev->second == start) {
      start = prev->first;
      length += prev->second;
      free_.erase(prev);
    }
  }
  node.key() = start;
  node.mapped() = length;
  free_.insert(std::move(node));
}

size_t Arena::LargestFree() const {
  size_t largest = 0;
  for (const auto& [offset, length] : free_) largest = length > largest ? length : largest;
  return largest;
}

size_t Arena::TopInUse() const {
  if (used_.empty()) return 0;
  const auto& [offset, size] = *used_.rbegin();
  return offset + RoundUp(size == 0 ? 1 : size, kAlignment);
}

size_t Arena::InUse() const {
  size_t total = 0;
  for (const auto& [offset, size] : used_) total += size;
  return total;
}

bool Arena::ReleasePagesFrom(size_t offset) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const size_t start = RoundUp(offset, page);
  if (start >= size_) return true;
  void* p = ::mmap(base_ + start, size_ - start, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (p == MAP_FAILED) return false;
  // What lies past `start` is fresh zero pages again, until a block covers
  // it or the swap-out executor copies saved contents back through it.
  written_ = std::min(written_, start);
  return true;
}

}  // namespace quire
