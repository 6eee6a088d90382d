// Chapter texts as quire-bind reads them: tabs give blanks to the next stop
// of 8 characters, so that indented texts show as their editor showed them.
#include <gtest/gtest.h>

#include "tools/bind/text_source.h"

namespace quire::bind {
namespace {

TEST(TextToLines, TabsBecomeBlanksToTheNextStop) {
  const TextLimits limits{790, 81, "a chapter"};
  const std::vector<std::string> lines =
      TextToLines("\tone\nab\tcd\n1234567\t8\n12345678\tx\n", TextOrigin{.name = "t.txt", .places = nullptr}, limits);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "        one");
  EXPECT_EQ(lines[1], "ab      cd");
  EXPECT_EQ(lines[2], "1234567 8");
  EXPECT_EQ(lines[3], "12345678        x");
}

}  // namespace
}  // namespace quire::bind
