// The toolkit's side of input: the keyboard buffer and the mouse driver,
// fed by the terminal back-end's events. One poll takes what has arrived
// (the event the terminal hands up and any that came with it: key strokes
// into the buffer, mouse events into the driver) and steps the driver once;
// while the driver still walks a far movement, a poll does not wait. The
// toolkit's key read and the console's waits poll through here; the
// back-ends only produce the events.
#pragma once

#include <deque>
#include <optional>

#include "screen/mouse_driver.h"
#include "screen/terminal.h"

namespace quire {

class InputQueue {
 public:
  InputQueue() = default;
  // Input from this terminal; a mouse only where the terminal has one, its
  // pointer kept within the screen's rows.
  InputQueue(Terminal& terminal, int rows);

  // Takes what has arrived, waiting at most timeoutMs for it (-1: until
  // something does, 0: not at all).
  void Poll(int timeoutMs);
  bool KeyWaiting() const { return !keys_.empty(); }
  // The oldest key stroke of the buffer, nothing when it is empty.
  std::optional<KeyStroke> TakeKey();
  // Drops every key typed ahead, the ones the terminal still holds
  // included.
  void DiscardTypeAhead();

  bool MouseAttached() const { return mouseAttached_; }
  MouseDriver& mouse() { return mouse_; }
  const MouseDriver& mouse() const { return mouse_; }

 private:
  Terminal* terminal_ = nullptr;
  bool mouseAttached_ = false;
  std::deque<KeyStroke> keys_;
  MouseDriver mouse_;
};

}  // namespace quire
