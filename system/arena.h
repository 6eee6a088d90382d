// The reader's memory: one reserved arena from which every fixed-size buffer
// is taken with its exact size and given back with the same size. It stands
// for the program's heap: its largest free block answers the start-up memory
// check, and its span from the base to the top in use is what the swap-out
// executor saves while an external program runs.
//
// Memory the arena has never handed out is still the system's fresh zero
// pages: a zero-filled block clears only what earlier blocks may have
// written, so a block that is never written costs no resident memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

namespace quire {

class Arena {
 public:
  static constexpr size_t kDefaultSize = 640 * 1024;
  static constexpr size_t kAlignment = 16;

  explicit Arena(size_t size = kDefaultSize);
  ~Arena();
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // A block of exactly `size` bytes (rounded up inside to the alignment),
  // zero-filled. No block large enough: RunError 203 (heap overflow).
  uint8_t* Allocate(size_t size);
  // The same block with its contents left as they are, for a user that
  // writes every byte it later reads (a buffer filled by a file read).
  uint8_t* AllocateUncleared(size_t size);
  // Gives a block back. A pointer that is not a block in use, or a size
  // that differs from the one it was taken with: RunError 204.
  void Release(uint8_t* block, size_t size);

  size_t LargestFree() const;
  size_t TopInUse() const;  // bytes from the base to the end of the highest block in use
  size_t InUse() const;     // bytes held by blocks in use
  uint8_t* base() const { return base_; }
  size_t size() const { return size_; }

  // Gives the pages from `offset` (page-aligned) to the end back to the
  // system and maps fresh zero pages there again (the swap-out executor
  // saves their contents first). Returns false when the system refuses.
  bool ReleasePagesFrom(size_t offset);

 private:
  uint8_t* Take(size_t size);

  uint8_t* base_ = nullptr;
  size_t size_ = 0;
  // Bytes from the base that a block has ever covered; beyond them the
  // mapping has not been written since it was made.
  size_t written_ = 0;
  std::map<size_t, size_t> used_;  // offset -> size as asked
  std::map<size_t, size_t> free_;  // offset -> rounded size
};

// Owns one arena block: taken on construction (zero-filled, or uncleared
// when asked), given back with the same size when it goes out of scope or is
// reset.
class ArenaBlock {
 public:
  enum class Contents { kZeroed, kUncleared };

  ArenaBlock() = default;
  ArenaBlock(Arena& arena, size_t size, Contents contents = Contents::kZeroed)
      : arena_(&arena),
        data_(contents == Contents::kZeroed ? arena.Allocate(size) : arena.AllocateUncleared(size)),
        size_(size) {}
  // Reset only releases a block this arena gave out with this size, which
  // cannot fail (no check trips, nothing is allocated).
  // NOLINTNEXTLINE(bugprone-exception-escape): Reset cannot throw, see above
  ~ArenaBlock() { Reset(); }
  ArenaBlock(ArenaBlock&& other) noexcept
      : arena_(std::exchange(other.arena_, nullptr)),
        data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)) {}
  // NOLINTNEXTLINE(bugprone-exception-escape): Reset cannot throw, as in the destructor
  ArenaBlock& operator=(ArenaBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      arena_ = std::exchange(other.arena_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ArenaBlock(const ArenaBlock&) = delete;
  ArenaBlock& operator=(const ArenaBlock&) = delete;

  void Reset() {
    if (data_ != nullptr) arena_->Release(data_, size_);
    arena_ = nullptr;
    data_ = nullptr;
    size_ = 0;
  }
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  Arena* arena_ = nullptr;
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace quire
