// A terminal for tests: input comes from a script of key strokes and mouse
// events queued in advance, one taken by each call of Next (so one per poll
// of the toolkit); a scripted movement is a shift by whole cells, applied in
// one poll, and the buttons are given as the set held from then on. The
// clock advances only by Wait events, by Sleep and by the time an idle Next
// would have waited (1 ms for a Next(0)), and the screen is whatever the
// toolkit last presented. When the script runs dry while the program blocks
// for input, or the program keeps polling an empty script, it throws
// ScriptExhausted so that a test never hangs.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/pc_keys.h"
#include "screen/terminal.h"

namespace quire {

struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("headless terminal: script ran out of input") {}
};

class HeadlessTerminal : public Terminal {
 public:
  explicit HeadlessTerminal(bool colour = true, bool mouse = true);

  // Script: each call appends one event; Next takes one event per call.
  void Type(std::string_view text);         // ordinary characters, one stroke each
  void Key(uint8_t ch);                     // one ordinary character
  void Stroke(const KeyStroke& stroke);     // a stroke as a back-end's decoder gives it
  void UnknownCharacter();                  // a character code page 437 lacks
  void Extended(uint8_t scan);              // character 0 + scan code (pc_keys.h names them)
  void Code(uint8_t keyCode);               // the stroke ReadKey turns into keyCode: 134..146
                                            // the scan code keyCode-6; 128+s with s in the
                                            // mapped ranges the scan code s; any other the
                                            // character itself (as Alt+keypad would type it)
  void MouseMove(int dColumns, int dRows);  // pointer moved from where it is
  void MouseButtons(unsigned buttons);      // button state from now on (bit0 L, bit1 R, bit2 M)
  void Click(unsigned button);              // press then release of one button (0 L, 1 R)
  void Wait(int ms);                        // the clock moves on by ms before the next event
  void CtrlBreak();                         // Ctrl-C, as its signal handler reports it
                                            // (a pending one is forgotten by ClearPendingSignals)

  // The screen as last presented.
  const Screen& screen() const { return shown_; }
  std::string Row(int row) const;      // 80 characters, code page 437 bytes
  std::string RowUtf8(int row) const;  // the same shown as Unicode
  uint8_t AttrAt(int column, int row) const;
  int presentCount() const { return presents_; }
  int suspendCount() const { return suspends_; }
  int bellCount() const { return bells_; }
  bool shutDown() const { return shutDown_; }
  size_t pending() const { return script_.size(); }

  void Present(const Screen& screen) override;
  std::optional<InputEvent> Next(int timeoutMs) override;
  bool MouseAttached() const override { return mouse_; }
  uint32_t Ticks() override;
  void Sleep(int ms) override;
  bool ColourDisplay() const override { return colour_; }
  void Bell() override { ++bells_; }
  void Suspend() override { ++suspends_; }
  void Resume() override {}
  void Shutdown() override { shutDown_ = true; }

 private:
  struct Event {
    enum class Kind { Stroke, Move, Buttons, Wait, Break } kind;
    KeyStroke stroke{};
    int dx = 0, dy = 0;
    unsigned buttons = 0;
    int ms = 0;
  };
  std::deque<Event> script_;
  Screen shown_;
  bool colour_;
  bool mouse_;
  double clockMs_ = 0;
  int presents_ = 0;
  int suspends_ = 0;
  int bells_ = 0;
  bool shutDown_ = false;
  int idlePolls_ = 0;
  // Takes one scripted event, the input it is if any; false when the script
  // is empty.
  bool Deliver(std::optional<InputEvent>& input);
};

}  // namespace quire
