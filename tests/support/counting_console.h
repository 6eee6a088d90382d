// A font console for the screen tests that takes fonts or declines them, and
// counts how often it was given the book's font (the one whose glyph bytes
// are all 0x5a, as test books carry it).
#pragma once

#include <cstdint>
#include <vector>

#include "system/console_font.h"

namespace quire::test {

class CountingConsole : public ConsoleFontDevice {
 public:
  CountingConsole(bool takes, int& loads) : takes_(takes), loads_(loads) {}
  bool CanTakeFont(unsigned, unsigned, unsigned) override { return takes_; }
  bool GetFont(ConsoleFont& font) override {
    font = ConsoleFont{8, 16, 256, std::vector<uint8_t>(256 * 32)};
    return true;
  }
  bool SetFont(const ConsoleFont& font) override {
    if (!font.data.empty() && font.data[0] == 0x5a) ++loads_;
    return true;
  }
  bool GetUnicodeMap(std::vector<UnicodePair>& map) override {
    map.clear();
    return true;
  }
  bool SetUnicodeMap(const std::vector<UnicodePair>&) override { return true; }

 private:
  bool takes_;
  int& loads_;
};

}  // namespace quire::test
