// The arena: blocks given back whole and merged with their free neighbours,
// zero-filled blocks that read as zeros even where an earlier block wrote,
// and memory that no block has written staying untouched.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "system/arena.h"
#include "system/io_error.h"

namespace quire {
namespace {

TEST(Arena, BlocksComeBackAndMismatchesAreCaught) {
  Arena arena(4096);
  const size_t whole = arena.LargestFree();
  {
    ArenaBlock a(arena, 100);
    ArenaBlock b(arena, 200);
    EXPECT_LT(arena.LargestFree(), whole);
    EXPECT_EQ(arena.TopInUse(), 112u + 208u);
    EXPECT_THROW(arena.Release(a.data(), 99), RunError);
  }
  EXPECT_EQ(arena.LargestFree(), whole);
  EXPECT_EQ(arena.TopInUse(), 0u);
  EXPECT_THROW(arena.Allocate(8192), RunError);
}

// Freed blocks join the free block after them and the one before them, in
// either order of release, so the whole arena is one block again.
TEST(Arena, FreedBlocksMergeWithBothNeighbours) {
  for (const bool middleLast : {false, true}) {
    Arena arena(1024);
    uint8_t* a = arena.Allocate(256);
    uint8_t* b = arena.Allocate(256);
    uint8_t* c = arena.Allocate(256);
    arena.Allocate(256);  // the last block stays in use
    if (middleLast) {
      arena.Release(a, 256);
      arena.Release(c, 256);
      EXPECT_EQ(arena.LargestFree(), 256u);
      arena.Release(b, 256);  // joins a before it and c after it
    } else {
      arena.Release(b, 256);
      arena.Release(c, 256);  // joins b before it
      EXPECT_EQ(arena.LargestFree(), 512u);
      arena.Release(a, 256);  // joins b and c after it
    }
    EXPECT_EQ(arena.LargestFree(), 768u) << (middleLast ? "middle released last" : "first released last");
    EXPECT_EQ(arena.Allocate(768), a);
  }
}

TEST(Arena, ZeroFilledBlocksReadAsZerosWhereEarlierBlocksWrote) {
  Arena arena(64 * 1024);
  uint8_t* first = arena.AllocateUncleared(40000);
  std::memset(first, 0x5A, 40000);
  arena.Release(first, 40000);
  uint8_t* again = arena.Allocate(50000);
  ASSERT_EQ(again, first);
  EXPECT_TRUE(std::all_of(again, again + 50000, [](uint8_t b) { return b == 0; }));
  arena.Release(again, 50000);
  // After the pages past the top in use went back to the system, a block
  // there still reads as zeros.
  std::memset(arena.AllocateUncleared(16), 1, 16);
  ASSERT_TRUE(arena.ReleasePagesFrom(arena.TopInUse()));
  uint8_t* fresh = arena.Allocate(30000);
  EXPECT_TRUE(std::all_of(fresh, fresh + 30000, [](uint8_t b) { return b == 0; }));
}

#ifndef QUIRE_ARENA_POISON
// How many of the pages of [from, from + size) are resident (measured only
// where uncleared blocks are left as they are, not filled with a pattern).
size_t ResidentPages(const uint8_t* from, size_t size) {
  const auto page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  auto* start = reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(from) / page * page);
  const size_t length = static_cast<size_t>(from + size - start);
  std::vector<unsigned char> map((length + page - 1) / page);
  if (::mincore(start, length, map.data()) != 0) return static_cast<size_t>(-1);
  return static_cast<size_t>(std::count_if(map.begin(), map.end(), [](unsigned char m) { return m & 1; }));
}
#endif

// The chapter's buffers: a 50,000-byte packed buffer and a 64,780-byte line
// array taken from a fresh arena cost no resident page until they are
// written, and then only the pages written.
TEST(Arena, BlocksNobodyWroteStayUntouched) {
#ifdef QUIRE_ARENA_POISON
  GTEST_SKIP() << "checked builds fill uncleared blocks with a pattern";
#else
  Arena arena;
  uint8_t* packed = arena.AllocateUncleared(50000);
  uint8_t* lines = arena.Allocate(64780);
  EXPECT_EQ(ResidentPages(packed, 50000), 0u);
  EXPECT_EQ(ResidentPages(lines, 64780), 0u);
  std::memset(lines, 'x', 82 * 10);  // ten line records
  EXPECT_LE(ResidentPages(lines, 64780), 2u);
#endif
}

#ifdef QUIRE_ARENA_POISON
TEST(Arena, UnclearedBlocksHoldThePatternInCheckedBuilds) {
  Arena arena(4096);
  uint8_t* block = arena.AllocateUncleared(100);
  EXPECT_TRUE(std::all_of(block, block + 100, [](uint8_t b) { return b == 0xA5; }));
}
#endif

}  // namespace
}  // namespace quire
