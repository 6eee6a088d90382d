// The emulated mouse driver; see mouse_driver.h. Called by the toolkit's
// input queue, which feeds it the back-end's mouse events and steps it once
// per poll, and through it by the toolkit's key read and the console's
// mouse routines.
#include "screen/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace quire {

void MouseDriver::Queue(const InputEvent& event) {
  if (event.kind == InputEvent::Kind::PointerLost) {
    queue_.clear();
    havePointer_ = false;
    return;
  }
  queue_.push_back(event);
}

void MouseDriver::Step() {
  if (queue_.empty()) return;
  const InputEvent event = queue_.front();
  switch (event.kind) {
    case InputEvent::Kind::Report:
      if (!StepTowards(event.report)) return;
      ApplyButtons(event.report);
      break;
    case InputEvent::Kind::ButtonOnly: ApplyButtons(event.report); break;
    case InputEvent::Kind::Shift: SetPosition(column_ + event.dx, row_ + event.dy); break;
    case InputEvent::Kind::Buttons: SetHeld(event.buttons & 7u); break;
    case InputEvent::Kind::Key:
    case InputEvent::Kind::PointerLost: break;
  }
  queue_.pop_front();
}

// Moves the pointer one cell towards where the report puts the device's
// pointer; true once it is there. The first report after the pointer was
// lost only sets the reference: the driver's pointer keeps its cell.
bool MouseDriver::StepTowards(const MouseReport& report) {
  if (havePointer_) {
    const int stepX = std::clamp(report.x - pointerX_, -1, 1);
    const int stepY = std::clamp(report.y - pointerY_, -1, 1);
    SetPosition(column_ + stepX, row_ + stepY);
    pointerX_ += stepX;
    pointerY_ += stepY;
    if (pointerX_ != report.x || pointerY_ != report.y) return false;
  }
  havePointer_ = true;
  pointerX_ = report.x;
  pointerY_ = report.y;
  return true;
}

// What a report does besides moving the pointer.
void MouseDriver::ApplyButtons(const MouseReport& report) {
  switch (report.kind) {
    case MouseReport::Kind::Move: break;
    case MouseReport::Kind::Press:
      if (report.button >= 0 && report.button < kButtons) SetHeld(buttons_ | (1u << report.button));
      break;
    case MouseReport::Kind::Release:
      for (int b = 0; b < kButtons; ++b)
        if (report.button == -1 || report.button == b) SetHeld(buttons_ & ~(1u << b));
      break;
    // A wheel notch is one row of pointer movement.
    case MouseReport::Kind::WheelUp: SetPosition(column_, row_ - 1); break;
    case MouseReport::Kind::WheelDown: SetPosition(column_, row_ + 1); break;
  }
}

// The buttons held from now on; each one that went down counts a press,
// each one that came up a release.
void MouseDriver::SetHeld(unsigned held) {
  for (int b = 0; b < kButtons; ++b) {
    const unsigned bit = 1u << b;
    if ((held & bit) && !(buttons_ & bit)) ++presses_[b];
    if (!(held & bit) && (buttons_ & bit)) ++releases_[b];
  }
  buttons_ = held;
}

void MouseDriver::SetPosition(int column, int row) {
  column_ = std::clamp(column, 1, static_cast<int>(Screen::kColumns));
  row_ = std::clamp(row, 1, rows_);
}

unsigned MouseDriver::TakePresses(int button) {
  if (button < 0 || button >= kButtons) return 0;
  return std::exchange(presses_[button], 0u);
}

unsigned MouseDriver::TakeReleases(int button) {
  if (button < 0 || button >= kButtons) return 0;
  return std::exchange(releases_[button], 0u);
}

}  // namespace quire
