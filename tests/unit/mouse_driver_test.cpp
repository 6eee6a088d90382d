// The emulated mouse driver: a report of the pointer on a far cell walked
// one cell per poll, the button change with the last cell, the counts
// cleared by reading them, "set position", and a lost pointer.
#include "screen/mouse_driver.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace quire {
namespace {

InputEvent At(MouseReport::Kind kind, int button, int x, int y) {
  return InputEvent::OfReport(InputEvent::Kind::Report, MouseReport{kind, button, x, y});
}
InputEvent MoveTo(int x, int y) { return At(MouseReport::Kind::Move, -1, x, y); }

// Steps the driver until nothing is queued; the pointer's cell and the
// buttons after each step.
struct Seen {
  int column, row;
  unsigned buttons;
  bool operator==(const Seen&) const = default;
};
std::vector<Seen> StepAll(MouseDriver& mouse) {
  std::vector<Seen> seen;
  for (int i = 0; i < 100 && mouse.Stepping(); ++i) {
    mouse.Step();
    seen.push_back({mouse.column(), mouse.row(), mouse.buttons()});
  }
  return seen;
}

TEST(MouseDriver, AFarReportIsWalkedOneCellPerPollItsButtonWithTheLastCell) {
  struct Case {
    const char* what;
    InputEvent report;
    std::vector<Seen> steps;
  } cases[] = {
      {"three cells down, then the press", At(MouseReport::Kind::Press, 0, 10, 8),
       {{40, 14, 0}, {40, 15, 0}, {40, 16, 1}}},
      {"diagonal first, then straight", MoveTo(12, 6), {{41, 14, 0}, {42, 14, 0}}},
      {"up and left", MoveTo(8, 4), {{39, 12, 0}, {38, 12, 0}}},
      {"the same cell: at once", At(MouseReport::Kind::Press, 1, 10, 5), {{40, 13, 2}}},
      {"a wheel notch where the pointer is: one row", At(MouseReport::Kind::WheelDown, -1, 10, 5),
       {{40, 14, 0}}},
  };
  for (const Case& c : cases) {
    MouseDriver mouse;
    mouse.SetPosition(40, 13);
    // The first report finds the device's pointer: the driver's stays put.
    mouse.Queue(MoveTo(10, 5));
    EXPECT_EQ(StepAll(mouse), (std::vector<Seen>{{40, 13, 0}})) << c.what;
    mouse.Queue(c.report);
    EXPECT_EQ(StepAll(mouse), c.steps) << c.what;
  }
}

TEST(MouseDriver, CountsAreClearedByReadingThem) {
  MouseDriver mouse;
  mouse.Queue(InputEvent::OfButtons(3));  // left and right at once
  mouse.Queue(InputEvent::OfButtons(0));
  mouse.Queue(At(MouseReport::Kind::Press, 0, 1, 1));
  mouse.Queue(At(MouseReport::Kind::Press, 0, 1, 1));  // held already: no new press
  mouse.Queue(At(MouseReport::Kind::Release, -1, 1, 1));
  StepAll(mouse);
  EXPECT_EQ(mouse.TakePresses(0), 2u);
  EXPECT_EQ(mouse.TakePresses(0), 0u);
  EXPECT_EQ(mouse.TakeReleases(0), 2u);
  EXPECT_EQ(mouse.TakeReleases(0), 0u);
  EXPECT_EQ(mouse.TakePresses(1), 1u);
  EXPECT_EQ(mouse.TakeReleases(1), 1u);
  EXPECT_EQ(mouse.TakePresses(2), 0u);
  EXPECT_EQ(mouse.TakePresses(3), 0u);  // no fourth button
  EXPECT_EQ(mouse.buttons(), 0u);
}

TEST(MouseDriver, ThePointerStaysOnTheScreenAndAButtonOnlyReportDoesNotMoveIt) {
  MouseDriver mouse(25);
  const std::pair<InputEvent, Seen> cases[] = {
      {InputEvent::OfShift(-100, 0), {1, 13, 0}},
      {InputEvent::OfShift(200, 30), {80, 25, 0}},
      {InputEvent::OfShift(-3, -2), {77, 23, 0}},
      // Wherever the click was made, the pointer stays.
      {InputEvent::OfReport(InputEvent::Kind::ButtonOnly, {MouseReport::Kind::Press, 1, 3, 3}), {77, 23, 2}},
  };
  mouse.SetPosition(0, 99);
  EXPECT_EQ((Seen{mouse.column(), mouse.row(), 0}), (Seen{1, 25, 0}));
  mouse.SetPosition(40, 13);
  for (const auto& [event, seen] : cases) {
    mouse.Queue(event);
    mouse.Step();
    EXPECT_FALSE(mouse.Stepping());
    EXPECT_EQ((Seen{mouse.column(), mouse.row(), mouse.buttons()}), seen);
  }
}

TEST(MouseDriver, ALostPointerDropsTheWalkAndIsFoundAnew) {
  MouseDriver mouse;
  mouse.SetPosition(40, 13);
  mouse.Queue(MoveTo(0, 0));
  mouse.Queue(MoveTo(5, 0));
  mouse.Step();
  mouse.Step();
  EXPECT_EQ(mouse.column(), 41);
  mouse.Queue(InputEvent{InputEvent::Kind::PointerLost});
  EXPECT_FALSE(mouse.Stepping());
  mouse.Queue(MoveTo(50, 20));  // the reference again, not a walk
  EXPECT_EQ(StepAll(mouse), (std::vector<Seen>{{41, 13, 0}}));
}

}  // namespace
}  // namespace quire
