// String routines that need no screen: widths, capitals and case, search
// and number text. The features and quire-bind share them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quire {

// The text with its ASCII letters a to z made capitals; every other byte
// (code page 437's accented letters among them) stays.
std::string UpperCase(std::string_view text);

// The 1-based place of the first capital A to Z, 0 when there is none.
int FirstCapital(std::string_view text);
// That capital, '\0' when there is none: a choice's hot letter.
char HotLetter(std::string_view text);

// The text filled out with `fill` to `width` (0 to 255) characters, or cut
// to it: on the left, centred (cut from both ends) or on the right.
std::string JustifyLeft(std::string_view text, int width, char fill);
std::string JustifyCentre(std::string_view text, int width, char fill);
std::string JustifyRight(std::string_view text, int width, char fill);

// The 1-based place of the last `character` in the text, 0 when it has none.
int LastPos(char character, std::string_view text);
std::string IntToStr(int32_t number);

}  // namespace quire
