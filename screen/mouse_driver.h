// The emulated mouse driver the toolkit reads: which buttons are held, the
// pointer's cell, and the press and release counts of each button, as a PC
// mouse driver keeps them. It is fed the mouse events of the terminal
// back-end and applies them one poll at a time: a report of the pointer on a
// far cell moves the driver's pointer one cell per poll, so that every cell
// of a fast movement is one step the reader sees, and the report's button
// change comes with its last cell. The toolkit's input queue owns it; the
// toolkit places the pointer ("set position") and reads the counts, which
// reading clears.
#pragma once

#include <deque>

#include "screen/terminal.h"

namespace quire {

class MouseDriver {
 public:
  static constexpr int kButtons = 3;

  // rows: the screen's height, which the pointer stays within.
  explicit MouseDriver(int rows = 25) : rows_(rows) {}

  // Takes a mouse event of the back-end; Step applies it.
  void Queue(const InputEvent& event);
  // One poll's share of the queued events: one cell of a report's movement,
  // or one event whole.
  void Step();
  // Whether queued events wait for later polls.
  bool Stepping() const { return !queue_.empty(); }

  // Places the pointer on a cell (the driver's "set position").
  void SetPosition(int column, int row);
  unsigned buttons() const { return buttons_; }  // bit 0 left, bit 1 right, bit 2 middle
  int column() const { return column_; }         // 1-based
  int row() const { return row_; }
  // The presses (releases) of a button since the last call, which clears
  // them; 0 for a button the driver does not have.
  unsigned TakePresses(int button);
  unsigned TakeReleases(int button);

 private:
  void ApplyButtons(const MouseReport& report);
  void SetHeld(unsigned held);
  bool StepTowards(const MouseReport& report);

  int rows_;
  std::deque<InputEvent> queue_;
  unsigned buttons_ = 0;
  int column_ = 40;
  int row_ = 13;
  unsigned presses_[kButtons] = {0, 0, 0};
  unsigned releases_[kButtons] = {0, 0, 0};
  // The device's cell where the last report left it: the reference that the
  // next report's movement is measured from.
  bool havePointer_ = false;
  int pointerX_ = 0, pointerY_ = 0;
};

}  // namespace quire
