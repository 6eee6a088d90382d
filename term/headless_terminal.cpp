// The test terminal: a script of key strokes, mouse events, pauses and
// Ctrl-C taken one per Next, a clock that moves only when the program
// sleeps, waits idly or the script says so, and the screen as last
// presented. The screen tests of every unit drive the reader through it.
#include "term/headless_terminal.h"

#include "screen/extended_keys.h"
#include "system/cp437.h"
#include "system/signals.h"

namespace quire {
namespace {

// An idle Next(0) lets this much time pass, so that a timed wait that polls
// without a script still ends.
constexpr double kIdleStepMs = 1.0;
// A program that keeps polling an empty script this often is stuck.
constexpr int kIdleLimit = 200000;

}  // namespace

HeadlessTerminal::HeadlessTerminal(bool colour, bool mouseAttached)
    : colour_(colour), mouse_(mouseAttached) {}

void HeadlessTerminal::Type(std::string_view text) {
  for (char c : text) Key(static_cast<uint8_t>(c));
}

void HeadlessTerminal::Key(uint8_t ch) { Stroke(KeyStroke{ch, 0}); }

void HeadlessTerminal::Stroke(const KeyStroke& stroke) {
  Event e{Event::Kind::Stroke};
  e.stroke = stroke;
  script_.push_back(e);
}

void HeadlessTerminal::UnknownCharacter() {
  Event e{Event::Kind::Stroke};
  e.stroke = kUnknownCharacter;
  script_.push_back(e);
}

void HeadlessTerminal::Extended(uint8_t scan) {
  Event e{Event::Kind::Stroke};
  e.stroke = KeyStroke{0, scan};
  script_.push_back(e);
}

void HeadlessTerminal::Code(uint8_t keyCode) {
  if (keyCode == 0) throw std::invalid_argument("headless terminal: no key reads as code 0");
  Event e{Event::Kind::Stroke};
  e.stroke = StrokeOfKeyCode(keyCode);
  script_.push_back(e);
}

void HeadlessTerminal::MouseMove(int dColumns, int dRows) {
  Event e{Event::Kind::Move};
  e.dx = dColumns;
  e.dy = dRows;
  script_.push_back(e);
}

void HeadlessTerminal::MouseButtons(unsigned buttons) {
  Event e{Event::Kind::Buttons};
  e.buttons = buttons & 7u;
  script_.push_back(e);
}

void HeadlessTerminal::Click(unsigned button) {
  MouseButtons(1u << button);
  MouseButtons(0);
}

void HeadlessTerminal::Wait(int ms) {
  Event e{Event::Kind::Wait};
  e.ms = ms;
  script_.push_back(e);
}

void HeadlessTerminal::CtrlBreak() { script_.push_back(Event{Event::Kind::Break}); }

std::string HeadlessTerminal::Row(int row) const {
  std::string out;
  for (int column = 1; column <= Screen::kColumns; ++column)
    out.push_back(static_cast<char>(shown_.at(column, row).ch));
  return out;
}

std::string HeadlessTerminal::RowUtf8(int row) const { return Cp437ToUtf8(Row(row)); }

uint8_t HeadlessTerminal::AttrAt(int column, int row) const { return shown_.at(column, row).attr; }

void HeadlessTerminal::Present(const Screen& screen) {
  shown_ = screen;
  ++presents_;
}

bool HeadlessTerminal::Deliver(std::optional<InputEvent>& input) {
  if (script_.empty()) return false;
  const Event e = script_.front();
  script_.pop_front();
  idlePolls_ = 0;
  switch (e.kind) {
    case Event::Kind::Stroke: input = InputEvent::OfKey(e.stroke); break;
    case Event::Kind::Move: input = InputEvent::OfShift(e.dx, e.dy); break;
    case Event::Kind::Buttons: input = InputEvent::OfButtons(e.buttons); break;
    // A pause and a Ctrl-C end the wait with no input, as a signal would.
    case Event::Kind::Wait: clockMs_ += e.ms; break;
    case Event::Kind::Break: RequestBreak(); break;
  }
  return true;
}

std::optional<InputEvent> HeadlessTerminal::Next(int timeoutMs) {
  std::optional<InputEvent> input;
  if (Deliver(input)) return input;
  if (timeoutMs < 0) throw ScriptExhausted();
  if (++idlePolls_ > kIdleLimit) throw ScriptExhausted();
  clockMs_ += timeoutMs > 0 ? timeoutMs : kIdleStepMs;
  return std::nullopt;
}

uint32_t HeadlessTerminal::Ticks() { return static_cast<uint32_t>(clockMs_ * 18.2 / 1000.0); }

void HeadlessTerminal::Sleep(int ms) { clockMs_ += ms; }

}  // namespace quire
