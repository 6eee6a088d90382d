// The terminal back-end of the web edition. The page's script draws the
// cells on a canvas and queues key strokes and mouse reports; this class
// hands the screen to it and takes the queued input into the keyboard buffer
// and the mouse driver the toolkit reads. A wait for input yields to the
// browser (the build runs the reader under Asyncify), so the reader's own
// blocking loops stay as they are. Commands never run in a browser, so the
// hand-over to a child is a no-op. The web entry creates one for the run.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/terminal.h"

namespace quire {

class BrowserTerminal : public Terminal {
 public:
  BrowserTerminal();

  void Present(const Screen& screen) override;
  void Pump(int timeoutMs) override;
  uint32_t Ticks() override;
  void Sleep(int ms) override;
  bool ColourDisplay() const override { return true; }
  void Suspend() override {}
  void Resume() override {}
  void Shutdown() override {}
  void DiscardTypeAhead() override;

 private:
  // One mouse report of the page, in 0-based cells of the 80x25 screen.
  struct MouseReport {
    enum class Kind { Move, Press, Release, WheelUp, WheelDown } kind;
    int button;  // 0 left, 1 right, 2 middle
    int x, y;
  };
  std::deque<MouseReport> mouseQueue_;
  bool havePointer_ = false;
  int pointerX_ = 0, pointerY_ = 0;
  double epochMs_ = 0;
  double lastYieldMs_ = 0;

  bool Drain();             // takes every queued page event; whether any came
  void ApplyMouseReport();  // one cell of movement or one button change
  void YieldNow(int ms);    // lets the browser run for ms (0: one turn)
};

}  // namespace quire
