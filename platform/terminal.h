// What a terminal back-end gives the toolkit: it shows the Screen, and it
// feeds a keyboard buffer of BIOS-style key strokes and a mouse driver's
// state (buttons, pointer cell, press and release counts), a tick clock and
// the hand-over of the terminal to a child program. CursesTerminal does it on
// a real terminal; HeadlessTerminal from a script, for tests.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/screen.h"

namespace quire {

// A key as the keyboard buffer holds it: a non-zero character, or character
// 0 and the scan code of an extended key.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

struct MouseDriver {
  bool present = false;
  unsigned buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
  int column = 40;       // pointer cell, 1-based
  int row = 13;
  unsigned pressCount[3] = {0, 0, 0};
  unsigned releaseCount[3] = {0, 0, 0};
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen (only what changed since the last call).
  virtual void Present(const Screen& screen) = 0;
  // Moves input that has arrived into `keys` and `mouse`, waiting at most
  // timeoutMs for some (-1: until something arrives, 0: not at all).
  virtual void Pump(int timeoutMs) = 0;
  // Places the mouse pointer on a cell (the driver's "set position").
  virtual void SetPointer(int column, int row) {
    mouse.column = column;
    mouse.row = row;
  }
  // Ticks of the timer, 18.2 a second.
  virtual uint32_t Ticks() = 0;
  // Sleeps, in milliseconds (the headless terminal advances its clock).
  virtual void Sleep(int ms) = 0;
  virtual bool ColourDisplay() const = 0;
  // Hands the terminal to a child program and takes it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Gives the terminal back as it was found; safe to call more than once.
  virtual void Shutdown() = 0;
  // Drops every key typed ahead, the ones still on their way included.
  virtual void DiscardTypeAhead() { keys.clear(); }

  std::deque<KeyStroke> keys;
  MouseDriver mouse;
};

}  // namespace quire
