// The window size the reader needs: the resize request asked of a smaller
// terminal, and the notice shown while it stays smaller, fitted to any
// window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "term/size_notice.h"

namespace quire {
namespace {

TEST(SizeNotice, TheRequestAsksForAtLeast80x25KeepingTheLargerSide) {
  struct Case {
    WindowSize now;
    std::string request;
  } cases[] = {
      {{80, 24}, "\x1b[8;25;80t"}, {{40, 10}, "\x1b[8;25;80t"}, {{120, 20}, "\x1b[8;25;120t"},
      {{70, 50}, "\x1b[8;50;80t"}, {{80, 25}, ""},               {{132, 43}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResizeRequest(c.now), c.request) << c.now.columns << "x" << c.now.rows;
    EXPECT_EQ(Fits(c.now), c.request.empty());
  }
  EXPECT_EQ(ResizeTo({80, 24}), "\x1b[8;24;80t");
}

// Every window from 80x24 down: each line fits the width, the block is
// centred both ways, and as long as the rows allow, the whole notice is
// there with both sizes unbroken.
TEST(SizeNotice, WrappedAndCentredInAnyWindow) {
  struct Case {
    WindowSize now;
    bool whole;  // the rows hold the whole notice
  } cases[] = {{{80, 24}, true}, {{79, 40}, true}, {{40, 10}, true}, {{30, 6}, true},
               {{20, 8}, true},  {{20, 3}, false}, {{8, 2}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.now.columns) + "x" + std::to_string(c.now.rows));
    const std::vector<NoticeLine> lines = SizeNotice(c.now, false);
    ASSERT_FALSE(lines.empty());
    ASSERT_LE(static_cast<int>(lines.size()), c.now.rows);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      const NoticeLine& line = lines[i];
      const int length = static_cast<int>(line.text.size());
      EXPECT_LE(line.column + length, c.now.columns) << line.text;
      EXPECT_EQ(line.column, (c.now.columns - length) / 2) << line.text;
      EXPECT_EQ(line.row, lines.front().row + static_cast<int>(i));
      joined += (joined.empty() ? "" : " ") + line.text;
    }
    const int top = lines.front().row;
    const int below = c.now.rows - (lines.back().row + 1);
    EXPECT_TRUE(below == top || below == top + 1) << top << " " << below;
    const std::string now = std::to_string(c.now.columns) + " x " + std::to_string(c.now.rows) + ".";
    if (c.whole) {
      EXPECT_EQ(joined, "Quire needs a terminal of at least 80 x 25; this one is " + now +
                            " Make the window larger to go on.");
    }
  }
  // At 80 columns the sizes sit on one line.
  EXPECT_EQ(SizeNotice({80, 24}, false).front().text,
            "Quire needs a terminal of at least 80 x 25; this one is 80 x 24.");
}

TEST(SizeNotice, AfterCtrlCTheHintSaysAKeyEndsTheRun) {
  const std::vector<NoticeLine> lines = SizeNotice({80, 24}, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].text, "Press a key to end.");
}

}  // namespace
}  // namespace quire
