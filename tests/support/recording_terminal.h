// A headless terminal that keeps every distinct screen the program showed
// while it waited for input, so that a test of a whole run can look at the
// title screen, the menu or a page after the run has ended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "screen/screen.h"
#include "term/headless_terminal.h"

namespace quire::test {

class RecordingTerminal : public HeadlessTerminal {
 public:
  using HeadlessTerminal::HeadlessTerminal;

  void Present(const Screen& screen) override {
    HeadlessTerminal::Present(screen);
    if (frames.empty() || !(frames.back() == screen)) frames.push_back(screen);
  }

  // The characters of one row of a frame, code page 437 bytes.
  static std::string RowText(const Screen& screen, int row) {
    std::string text;
    for (int column = 1; column <= Screen::kColumns; ++column) {
      text += static_cast<char>(screen.at(column, row).ch);
    }
    return text;
  }

  // The first frame in which some row holds the text, or nullptr.
  const Screen* FrameWith(const std::string& text) const {
    for (const Screen& s : frames) {
      for (int row = 1; row <= s.rows; ++row) {
        if (RowText(s, row).find(text) != std::string::npos) return &s;
      }
    }
    return nullptr;
  }

  std::vector<Screen> frames;
};

}  // namespace quire::test
