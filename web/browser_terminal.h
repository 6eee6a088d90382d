// The terminal back-end of the web edition. The page's script draws the
// cells on a canvas and queues key strokes and mouse reports; this class
// hands the screen to it and hands the queued input up to the toolkit as
// events. A wait for input yields to the
// browser (the build runs the reader under Asyncify), so the reader's own
// blocking loops stay as they are. Commands never run in a browser, so the
// hand-over to a child is a no-op. The web entry creates one for the run.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "screen/terminal.h"

namespace quire {

class BrowserTerminal : public Terminal {
 public:
  BrowserTerminal();

  void Present(const Screen& screen) override;
  std::optional<InputEvent> Next(int timeoutMs) override;
  bool MoreArrived() const override { return !ready_.empty(); }
  bool MouseAttached() const override { return true; }
  uint32_t Ticks() override;
  void Sleep(int ms) override;
  bool ColourDisplay() const override { return true; }
  void Suspend() override {}
  void Resume() override {}
  void Shutdown() override {}
  void DiscardTypeAhead() override;

 private:
  std::deque<InputEvent> ready_;  // taken from the page, not yet handed up
  double epochMs_ = 0;
  double lastYieldMs_ = 0;

  bool Drain();           // takes every queued page event; whether any came
  void YieldNow(int ms);  // lets the browser run for ms (0: one turn)
};

}  // namespace quire
