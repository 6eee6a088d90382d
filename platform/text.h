// String routines that need no screen: what quire-bind shares with the
// reader's features (the console routines, platform/console.h, hand them on
// to the features).
#pragma once

#include <string>
#include <string_view>

namespace quire {

// The text with its ASCII letters a to z made capitals; every other byte
// (code page 437's accented letters among them) stays.
std::string UpperCase(std::string_view text);

}  // namespace quire
