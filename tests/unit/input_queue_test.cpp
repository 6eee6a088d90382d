// The input queue over a terminal's events: the poll that does not wait
// while a mouse movement is still being walked, what arrived together taken
// by one poll, and a terminal without a mouse.
#include "screen/input_queue.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <vector>

namespace quire {
namespace {

InputEvent MoveTo(int x, int y) {
  return InputEvent::OfReport(InputEvent::Kind::Report, MouseReport{MouseReport::Kind::Move, -1, x, y});
}

// A terminal whose events are given in advance, each arriving on its own
// or all together; it notes how long each call of Next was allowed to wait.
class ListTerminal : public Terminal {
 public:
  explicit ListTerminal(bool mouse, bool together = false) : mouse_(mouse), together_(together) {}
  std::deque<InputEvent> events;
  std::vector<int> waits;
  std::optional<InputEvent> Next(int timeoutMs) override {
    waits.push_back(timeoutMs);
    if (events.empty()) return std::nullopt;
    const InputEvent e = events.front();
    events.pop_front();
    return e;
  }
  bool MoreArrived() const override { return together_ && !events.empty(); }
  bool MouseAttached() const override { return mouse_; }
  void Present(const Screen&) override {}
  uint32_t Ticks() override { return 0; }
  void Sleep(int) override {}
  bool ColourDisplay() const override { return true; }
  void Suspend() override {}
  void Resume() override {}
  void Shutdown() override {}

 private:
  bool mouse_;
  bool together_;
};

TEST(InputQueue, APollTakesOneEventAndDoesNotWaitWhileAWalkGoesOn) {
  ListTerminal terminal(true);
  InputQueue input(terminal, 25);
  terminal.events = {MoveTo(0, 0), MoveTo(0, 2), InputEvent::OfKey({'k', 0})};
  for (int i = 0; i < 5; ++i) input.Poll(10);
  EXPECT_EQ(terminal.waits, (std::vector<int>{10, 10, 0, 10, 10}));
  EXPECT_EQ(input.mouse().row(), 15);
  ASSERT_TRUE(input.KeyWaiting());
  EXPECT_EQ(input.TakeKey()->ch, 'k');
  EXPECT_FALSE(input.TakeKey());
}

TEST(InputQueue, WhatArrivedTogetherIsTakenByOnePollTheMouseStillStepByStep) {
  ListTerminal terminal(true, true);
  InputQueue input(terminal, 25);
  terminal.events = {MoveTo(0, 0), MoveTo(0, 2), InputEvent::OfKey({'a', 0}), InputEvent::OfKey({'b', 0})};
  input.Poll(10);
  EXPECT_TRUE(terminal.events.empty());
  EXPECT_EQ(input.mouse().row(), 13);  // the first report only finds the pointer
  EXPECT_EQ(input.TakeKey()->ch, 'a');
  EXPECT_EQ(input.TakeKey()->ch, 'b');
  for (int i = 0; i < 3; ++i) input.Poll(10);
  EXPECT_EQ(input.mouse().row(), 15);
  EXPECT_EQ(terminal.waits, (std::vector<int>{10, 0, 0, 0, 0, 0, 10}));
}

TEST(InputQueue, WithoutAMouseOnlyKeysAreKept) {
  ListTerminal terminal(false);
  InputQueue input(terminal, 25);
  terminal.events = {InputEvent::OfButtons(1), InputEvent::OfShift(0, 3), InputEvent::OfKey({'m', 0})};
  for (int i = 0; i < 3; ++i) input.Poll(0);
  EXPECT_FALSE(input.MouseAttached());
  EXPECT_EQ(input.mouse().buttons(), 0u);
  EXPECT_EQ(input.mouse().row(), 13);
  EXPECT_EQ(input.mouse().TakePresses(0), 0u);
  EXPECT_EQ(input.TakeKey()->ch, 'm');
}

}  // namespace
}  // namespace quire
