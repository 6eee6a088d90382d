// The browser back-end; see browser_terminal.h. The page's script (host.js)
// keeps a queue of input events; Pump takes them and, while none is there
// and the caller will wait, sleeps in short steps, which Asyncify turns into
// returns to the browser's event loop. A fast mouse movement is applied one
// cell per Pump, as on a terminal, so that every cell is one mouse step.
#include "web/browser_terminal.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "platform/signals.h"

// The page's side of the back-end. Each function is a call into the host
// script that the page set up before the reader started.
EM_JS(void, quire_js_present,
      (const uint8_t* cells, int count, int column, int row, int visible, int startLine, int endLine), {
        Module.quireHost.present(HEAPU8.subarray(cells, cells + count * 2), column, row, visible, startLine,
                                 endLine);
      });
EM_JS(int, quire_js_next_event, (int32_t * out), { return Module.quireHost.nextEvent(HEAP32, out >> 2); });
EM_JS(void, quire_js_idle, (int waiting), { Module.quireHost.idle(waiting); });
EM_JS(void, quire_js_discard_keys, (), { Module.quireHost.discardKeys(); });

namespace quire {
namespace {

constexpr int kColumns = Screen::kColumns;
constexpr int kRows = 25;
// A wait for input sleeps this long at a time before it looks again.
constexpr int kWaitStepMs = 10;
// A program that polls without waiting still lets the browser run this often.
constexpr double kBusyYieldMs = 16.0;

// The event kinds the host script hands over, with their fields.
enum EventKind : int32_t { kNone = 0, kKey = 1, kMouse = 2, kBreak = 3 };

}  // namespace

BrowserTerminal::BrowserTerminal() {
  mouse.present = true;
  epochMs_ = emscripten_get_now();
  lastYieldMs_ = epochMs_;
}

void BrowserTerminal::Present(const Screen& screen) {
  static_assert(sizeof(Cell) == 2, "a cell is its character and attribute bytes");
  const int rows = std::min(screen.rows, kRows);
  const CursorState& c = screen.cursor;
  quire_js_present(reinterpret_cast<const uint8_t*>(screen.cells.data()), rows * kColumns, c.column, c.row,
                   c.visible ? 1 : 0, c.startLine, c.endLine);
}

bool BrowserTerminal::Drain() {
  bool any = false;
  int32_t e[6] = {0, 0, 0, 0, 0, 0};
  while (quire_js_next_event(e) != kNone) {
    any = true;
    switch (e[0]) {
      case kKey: keys.push_back(KeyStroke{static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2])}); break;
      case kMouse:
        mouseQueue_.push_back(MouseReport{static_cast<MouseReport::Kind>(e[1]), e[2], e[3], e[4]});
        break;
      case kBreak: RequestBreak(); break;
      default: break;
    }
  }
  return any;
}

void BrowserTerminal::ApplyMouseReport() {
  if (mouseQueue_.empty()) return;
  const MouseReport report = mouseQueue_.front();
  const int x = std::clamp(report.x, 0, kColumns - 1);
  const int y = std::clamp(report.y, 0, kRows - 1);
  if (havePointer_) {
    const int stepX = std::clamp(x - pointerX_, -1, 1);
    const int stepY = std::clamp(y - pointerY_, -1, 1);
    mouse.column = std::clamp(mouse.column + stepX, 1, kColumns);
    mouse.row = std::clamp(mouse.row + stepY, 1, kRows);
    pointerX_ += stepX;
    pointerY_ += stepY;
    if (pointerX_ != x || pointerY_ != y) return;
  }
  mouseQueue_.pop_front();
  havePointer_ = true;
  pointerX_ = x;
  pointerY_ = y;
  const int b = std::clamp(report.button, 0, 2);
  switch (report.kind) {
    case MouseReport::Kind::Move: break;
    case MouseReport::Kind::Press:
      if (!(mouse.buttons & (1u << b))) {
        mouse.buttons |= 1u << b;
        ++mouse.pressCount[b];
      }
      break;
    case MouseReport::Kind::Release:
      if (mouse.buttons & (1u << b)) {
        mouse.buttons &= ~(1u << b);
        ++mouse.releaseCount[b];
      }
      break;
    // A wheel notch is one row of pointer movement.
    case MouseReport::Kind::WheelUp: mouse.row = std::max(mouse.row - 1, 1); break;
    case MouseReport::Kind::WheelDown: mouse.row = std::min(mouse.row + 1, kRows); break;
  }
}

void BrowserTerminal::YieldNow(int ms) {
  emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
  lastYieldMs_ = emscripten_get_now();
}

void BrowserTerminal::Pump(int timeoutMs) {
  quire_js_idle(0);
  bool any = Drain();
  if (!any && mouseQueue_.empty() && timeoutMs != 0) {
    const double start = emscripten_get_now();
    for (;;) {
      const double waited = emscripten_get_now() - start;
      if (timeoutMs > 0 && waited >= timeoutMs) break;
      const int step =
          timeoutMs > 0 ? std::min(kWaitStepMs, static_cast<int>(timeoutMs - waited) + 1) : kWaitStepMs;
      // The reader waits for input: what it printed goes to the print
      // dialog now.
      quire_js_idle(1);
      YieldNow(step);
      if (Drain()) break;
    }
  } else if (emscripten_get_now() - lastYieldMs_ > kBusyYieldMs) {
    YieldNow(0);
  }
  ApplyMouseReport();
}

uint32_t BrowserTerminal::Ticks() {
  return static_cast<uint32_t>((emscripten_get_now() - epochMs_) * 18.2 / 1000.0);
}

void BrowserTerminal::Sleep(int ms) { YieldNow(ms); }

void BrowserTerminal::DiscardTypeAhead() {
  quire_js_discard_keys();
  Drain();
  keys.clear();
}

}  // namespace quire
