// The browser back-end; see browser_terminal.h. The page's script (host.js)
// keeps a queue of input events; Next takes them over and, while none is
// there and the caller will wait, returns to the browser's event loop
// (through Asyncify) until the page has input for it or the wait is over,
// so that a reader at rest does no work. Mouse reports go up in the
// screen's cells, as a terminal's do; the toolkit's mouse driver walks a
// fast movement one cell per poll.
#include "web/browser_terminal.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>

#include "system/signals.h"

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
// Returns to the browser until input arrives or timeoutMs pass (never, for
// a negative timeout); the page wakes the reader for nothing else.
EM_ASYNC_JS(int, quire_js_wait_input, (int timeoutMs),
            { return await Module.quireHost.waitForInput(timeoutMs); });

namespace quire {
namespace {

constexpr int kColumns = Screen::kColumns;
constexpr int kRows = 25;
// A program that polls without waiting still lets the browser run this often.
constexpr double kBusyYieldMs = 16.0;

// The event kinds the host script hands over, with their fields.
enum EventKind : int32_t { kNone = 0, kKey = 1, kMouse = 2, kBreak = 3 };

// A mouse event of the page (kind, button, column, row, 0-based) as a report
// on a cell of the screen, for one of its buttons.
MouseReport PageReport(const int32_t* e) {
  return MouseReport{static_cast<MouseReport::Kind>(e[1]), std::clamp(e[2], 0, 2),
                     std::clamp(e[3], 0, kColumns - 1), std::clamp(e[4], 0, kRows - 1)};
}

// The page's last field: whether the report tells of the button alone, as
// a terminal's reports of buttons only do, and not where the pointer is.
InputEvent::Kind ReportKind(const int32_t* e) {
  return e[5] != 0 ? InputEvent::Kind::ButtonOnly : InputEvent::Kind::Report;
}

}  // namespace

BrowserTerminal::BrowserTerminal() {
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
      case kKey:
        ready_.push_back(
            InputEvent::OfKey(KeyStroke{static_cast<uint8_t>(e[1]), static_cast<uint8_t>(e[2])}));
        break;
      case kMouse: ready_.push_back(InputEvent::OfReport(ReportKind(e), PageReport(e))); break;
      case kBreak: RequestBreak(); break;
      default: break;
    }
  }
  return any;
}

void BrowserTerminal::YieldNow(int ms) {
  emscripten_sleep(static_cast<unsigned>(std::max(ms, 0)));
  lastYieldMs_ = emscripten_get_now();
}

std::optional<InputEvent> BrowserTerminal::Next(int timeoutMs) {
  quire_js_idle(0);
  bool any = Drain();
  if (!any && ready_.empty() && timeoutMs != 0) {
    const double start = emscripten_get_now();
    for (;;) {
      const double waited = emscripten_get_now() - start;
      if (timeoutMs > 0 && waited >= timeoutMs) break;
      // The reader waits for input: what it printed goes to the print
      // dialog now.
      quire_js_idle(1);
      quire_js_wait_input(timeoutMs > 0 ? static_cast<int>(timeoutMs - waited) + 1 : -1);
      lastYieldMs_ = emscripten_get_now();
      if (Drain()) break;
    }
  } else if (emscripten_get_now() - lastYieldMs_ > kBusyYieldMs) {
    YieldNow(0);
  }
  if (ready_.empty()) return std::nullopt;
  const InputEvent event = ready_.front();
  ready_.pop_front();
  return event;
}

uint32_t BrowserTerminal::Ticks() {
  return static_cast<uint32_t>((emscripten_get_now() - epochMs_) * 18.2 / 1000.0);
}

void BrowserTerminal::Sleep(int ms) { YieldNow(ms); }

void BrowserTerminal::DiscardTypeAhead() {
  quire_js_discard_keys();
  Drain();
  std::erase_if(ready_, [](const InputEvent& e) { return !e.IsMouse(); });
}

}  // namespace quire
