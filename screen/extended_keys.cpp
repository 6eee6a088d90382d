// The extended-key ranges of the key read; see extended_keys.h. Called by
// the toolkit's ReadKey and the headless terminal's Code.
#include "screen/extended_keys.h"

namespace quire {
namespace {

struct ScanRange {
  int first, last;
  bool Has(int scan) const { return scan >= first && scan <= last; }
};
// Scan codes of extended keys passed on as 128 + scan code.
constexpr ScanRange kMappedRanges[] = {
    {15, 25}, {30, 38}, {44, 50}, {59, 68}, {71, 73}, {75, 75}, {77, 77}, {79, 127},
};
// Scan codes passed on as scan code + 6.
constexpr ScanRange kHighRange = {128, 140};
constexpr int kHighShift = 6;

bool Mapped(int scan) {
  for (const ScanRange& range : kMappedRanges)
    if (range.Has(scan)) return true;
  return false;
}

}  // namespace

std::optional<uint8_t> ExtendedKeyCode(uint8_t scan) {
  if (Mapped(scan)) return static_cast<uint8_t>(128 + scan);
  if (kHighRange.Has(scan)) return static_cast<uint8_t>(scan + kHighShift);
  return std::nullopt;
}

KeyStroke StrokeOfKeyCode(uint8_t code) {
  // The high range first: the codes 143..146 come from both scan codes
  // 15..18 and 137..140, and a script's stroke is the high one.
  if (kHighRange.Has(code - kHighShift)) return KeyStroke{0, static_cast<uint8_t>(code - kHighShift)};
  if (code >= 128 && Mapped(code - 128)) return KeyStroke{0, static_cast<uint8_t>(code - 128)};
  // Every other code, the mouse codes 128..133 included, is also what a
  // character typed with Alt on the keypad gives.
  return KeyStroke{code, 0};
}

}  // namespace quire
