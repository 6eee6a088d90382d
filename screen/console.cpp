// The console routines; see console.h. The mouse's buttons are read from
// the toolkit's input queue, which keeps the driver's state and counts.
#include "screen/console.h"

#include <cstdint>

#include "system/signals.h"

namespace quire {
namespace {

// How long one round of a polling wait may block for input, so that a wait
// does not spin while nothing happens.
constexpr int kPollMs = 10;
constexpr double kTicksPerSecond = 18.2;

// Whether a mouse button is down; never without a mouse.
bool AnyButton(const Toolkit& tk) { return tk.MousePresent && (tk.input.mouse().buttons() & 7u) != 0; }

uint32_t ReadTicks(const Toolkit& tk) { return tk.terminal->Ticks(); }

// Waits until no button is down, and forgets the presses and releases.
void WaitMouseRelease(Toolkit& tk) {
  while (AnyButton(tk)) {
    CheckSignals();
    tk.input.Poll(kPollMs);
  }
  tk.input.mouse().TakeReleases(0);
  tk.input.mouse().TakeReleases(1);
}

}  // namespace

void WaitKey(Toolkit& tk) {
  uint8_t code;
  do {
    code = ReadKey(tk);
  } while (code >= key::kMouseUp && code <= key::kMouseRight);
}

void MessageBar(Toolkit& tk, std::string_view text) {
  HideCursor(tk);
  OpenWindow(tk, 1, 18, 80, 20, 14, 4, 2);
  WriteCentred(tk, 1, 80, 19, 14, 4, text);
  WaitKey(tk);
  CloseWindow(tk);
  HideCursor(tk);
}

void SetColours(Toolkit& tk, int fg, int bg) {
  // The foreground keeps its blink bit (a colour of 128 and above blinks);
  // the background has eight colours.
  tk.consoleAttr = static_cast<uint8_t>((fg & 0x8F) | ((bg & 7) << 4));
}

void RestoreStartColours(Toolkit& tk) { tk.consoleAttr = tk.startAttr & 0x7F; }

void TimedWait(Toolkit& tk, int32_t milliseconds) {
  tk.terminal->Present(tk.screen);
  const uint32_t t0 = ReadTicks(tk);
  bool buttonDown = false;
  for (;;) {
    CheckSignals();
    buttonDown = AnyButton(tk);
    if (buttonDown || tk.input.KeyWaiting()) break;
    if (milliseconds > 0) {
      // A tick count that starts again from 0 gives a negative time, which
      // never ends the wait: only a key or a button does then.
      const auto elapsedTicks = static_cast<int32_t>(ReadTicks(tk) - t0);
      const double elapsedMs = elapsedTicks / kTicksPerSecond * 1000.0;
      if (elapsedMs > milliseconds) break;
    }
    tk.input.Poll(kPollMs);
  }
  if (buttonDown) WaitMouseRelease(tk);
  FlushKeyboard(tk);
}

void FlushKeyboard(Toolkit& tk) { tk.input.DiscardTypeAhead(); }

}  // namespace quire
