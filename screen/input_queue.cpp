// The keyboard buffer and the mouse driver over the terminal's events; see
// input_queue.h. The toolkit holds one for its terminal; the back-end tests
// poll one to see what their bytes become.
#include "screen/input_queue.h"

namespace quire {

InputQueue::InputQueue(Terminal& terminal, int rows)
    : terminal_(&terminal), mouseAttached_(terminal.MouseAttached()), mouse_(rows) {}

void InputQueue::Poll(int timeoutMs) {
  if (terminal_ == nullptr) return;
  std::optional<InputEvent> event = terminal_->Next(mouse_.Stepping() ? 0 : timeoutMs);
  while (event) {
    if (!event->IsMouse()) {
      keys_.push_back(event->key);
    } else if (mouseAttached_) {
      mouse_.Queue(*event);
    }
    event = terminal_->MoreArrived() ? terminal_->Next(0) : std::nullopt;
  }
  mouse_.Step();
}

std::optional<KeyStroke> InputQueue::TakeKey() {
  if (keys_.empty()) return std::nullopt;
  const KeyStroke stroke = keys_.front();
  keys_.pop_front();
  return stroke;
}

void InputQueue::DiscardTypeAhead() {
  if (terminal_ != nullptr) terminal_->DiscardTypeAhead();
  keys_.clear();
}

}  // namespace quire
