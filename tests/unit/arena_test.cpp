// Builds a Program and checks its arena gives blocks back whole.
#include <gtest/gtest.h>

#include "platform/arena.h"
#include "platform/io_error.h"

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

}  // namespace
}  // namespace quire
