// String routines that need no screen; see text.h.
#include "system/text.h"

#include <algorithm>

namespace quire {
namespace {

// A length-prefixed string holds at most 255 characters.
constexpr int kStringLimit = 255;

// Pulling a negative width up to 0 keeps the callers' cast to size_t from turning it into a huge
// length.
int ClampWidth(int width) { return std::clamp(width, 0, kStringLimit); }

}  // namespace

std::string UpperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

int FirstCapital(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'A' && text[i] <= 'Z') return static_cast<int>(i) + 1;
  return 0;
}

char HotLetter(std::string_view text) {
  const int position = FirstCapital(text);
  // The test for 0 comes first because position - 1 would otherwise index far outside the text.
  return position == 0 ? '\0' : text[static_cast<size_t>(position - 1)];
}

std::string JustifyLeft(std::string_view text, int width, char fill) {
  const auto w = static_cast<size_t>(ClampWidth(width));
  // Longer text must leave here, since the unsigned w - text.size() below would wrap round.
  if (text.size() > w) return std::string(text.substr(0, w));
  return std::string(text) + std::string(w - text.size(), fill);
}

std::string JustifyCentre(std::string_view text, int width, char fill) {
  const auto w = static_cast<size_t>(ClampWidth(width));
  const size_t n = text.size();
  // An odd excess loses its extra character at the end: ABCDEFG cut to 4 starts at 3 / 2 = 1 and
  // gives BCDE.
  if (n > w) return std::string(text.substr((n - w) / 2, w));
  const size_t left = (w - n) / 2;
  // An odd gap puts its extra fill on the right: 5 characters in 8 get 1 before and 2 after.
  return std::string(left, fill) + std::string(text) + std::string(w - n - left, fill);
}

std::string JustifyRight(std::string_view text, int width, char fill) {
  const auto w = static_cast<size_t>(ClampWidth(width));
  // Text too long keeps its beginning, as in JustifyLeft: ABCDE cut to 3 gives ABC.
  if (text.size() > w) return std::string(text.substr(0, w));
  return std::string(w - text.size(), fill) + std::string(text);
}

int LastPos(char character, std::string_view text) {
  const size_t at = text.rfind(character);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string IntToStr(int32_t number) { return std::to_string(number); }

}  // namespace quire
