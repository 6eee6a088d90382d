// What a terminal back-end gives the toolkit: it shows the Screen, hands the
// input up as events (key strokes and mouse reports, as the back-end knows
// them), and gives a tick clock and the hand-over of the terminal to a child
// program. It keeps no keyboard buffer and no mouse state for others to
// read: the toolkit's input queue (input_queue.h) takes the events into its
// keyboard buffer and its mouse driver. CursesTerminal does it on a real
// terminal, BrowserTerminal in the web edition, HeadlessTerminal from a
// script, for tests.
#pragma once

#include <cstdint>
#include <optional>

#include "screen/screen.h"

namespace quire {

// A key as the keyboard buffer holds it: a non-zero character, or character
// 0 and the scan code of an extended key.
struct KeyStroke {
  uint8_t ch = 0;
  uint8_t scan = 0;
};

// A character typed that code page 437 has no place for: the stroke of
// character 0 and scan code 0, which no key gives. The key read drops it;
// the typed line of a prompt refuses it with the bell.
inline constexpr KeyStroke kUnknownCharacter{0, 0};
inline bool IsUnknownCharacter(const KeyStroke& k) { return k.ch == 0 && k.scan == 0; }

// A character typed that code page 437 keeps among its control codes 1..31
// (the section sign, the pilcrow, the arrows, the note that shares Enter's
// 13, ...): its code with a scan code that no key has. The key read gives
// the code as it gives a control key's; the typed line of a prompt takes it
// as a character of the text, where the control key of the same code would
// end or edit the line.
inline constexpr uint8_t kPictureScan = 0xFF;
inline constexpr KeyStroke PictureStroke(uint8_t ch) { return KeyStroke{ch, kPictureScan}; }
inline bool IsTypedPicture(const KeyStroke& k) { return k.ch != 0 && k.ch < 32 && k.scan == kPictureScan; }

// One mouse report of a pointing device: a button pressed or released, the
// pointer moved, or a wheel notch, with the cell the pointer was on, 0-based
// (for a terminal's report, the cell of the 80x25 screen).
struct MouseReport {
  enum class Kind { Move, Press, Release, WheelUp, WheelDown } kind;
  int button;  // 0 left, 1 right, 2 middle (the driver's order); -1 all
  int x, y;
  bool operator==(const MouseReport&) const = default;
};

// One piece of input as a back-end hands it up.
struct InputEvent {
  enum class Kind {
    Key,          // `key` for the keyboard buffer
    Report,       // `report` where the pointer is: the driver walks its pointer
                  // there one cell per poll, then applies the button change
    ButtonOnly,   // `report` whose cell does not count: only its button change or
                  // wheel notch (the pointer stays where the reader put it)
    Shift,        // the pointer moved by `dx`, `dy` cells, applied whole in one poll
    Buttons,      // the buttons held from now on (`buttons`: bit 0 left, bit 1 right,
                  // bit 2 middle), every change counted at once
    PointerLost,  // the back-end lost the pointer's place (the window was resized or
                  // given back): reports still queued are dropped, the next one is
                  // taken as the pointer's new place
  } kind = Kind::Key;
  KeyStroke key{};
  MouseReport report{MouseReport::Kind::Move, -1, 0, 0};
  int dx = 0, dy = 0;
  unsigned buttons = 0;

  static InputEvent OfKey(KeyStroke stroke) { return InputEvent{Kind::Key, stroke}; }
  static InputEvent OfReport(Kind kind, const MouseReport& r) { return InputEvent{kind, {}, r}; }
  static InputEvent OfShift(int columns, int rows) {
    InputEvent e{Kind::Shift};
    e.dx = columns;
    e.dy = rows;
    return e;
  }
  static InputEvent OfButtons(unsigned held) {
    InputEvent e{Kind::Buttons};
    e.buttons = held;
    return e;
  }
  bool IsMouse() const { return kind != Kind::Key; }
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Shows the screen (only what changed since the last call).
  virtual void Present(const Screen& screen) = 0;
  // The next piece of input, waiting at most timeoutMs for one to arrive
  // (-1: until one does, 0: not at all). Nothing when none came in time, or
  // when the wait ended early (a signal, a resize, a scripted pause).
  virtual std::optional<InputEvent> Next(int timeoutMs) = 0;
  // Whether more input arrived with the event Next last handed up (one read
  // of the terminal held several), for the same poll to take it too. The
  // headless terminal's events each arrive at a poll of their own.
  virtual bool MoreArrived() const { return false; }
  // Whether the back-end reports a mouse.
  virtual bool MouseAttached() const { return false; }
  // Ticks of the timer, 18.2 a second.
  virtual uint32_t Ticks() = 0;
  // Sleeps, in milliseconds (the headless terminal advances its clock).
  virtual void Sleep(int ms) = 0;
  virtual bool ColourDisplay() const = 0;
  // Hands the terminal to a child program and takes it back.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Sounds the terminal's bell.
  virtual void Bell() {}
  // Gives the terminal back as it was found; safe to call more than once.
  virtual void Shutdown() = 0;
  // Drops the keys typed ahead that the back-end still holds: bytes not yet
  // decoded and key strokes not yet handed up. Mouse reports stay.
  virtual void DiscardTypeAhead() {}
};

}  // namespace quire
