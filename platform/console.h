// Small routines every screen uses: the key waits and the red message bar,
// the timed wait, the mouse driver's state, the file-existence probe, the
// parts of a path, and the string routines for widths, search and number
// text; the case folding, which needs no screen, is text.h's (included here
// for the features that use it).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "platform/toolkit.h"

namespace quire {

void WaitKey(Toolkit& tk);
void MessageBar(Toolkit& tk, std::string_view text);
void SetColours(Toolkit& tk, int fg, int bg);
void RestoreStartColours(Toolkit& tk);
void TimedWait(Toolkit& tk, int32_t milliseconds);

struct MouseState {
  bool right = false, middle = false, left = false;
  int column = 1, row = 1;
};
MouseState MouseStatus(Toolkit& tk);
uint8_t MouseReleaseCount(Toolkit& tk, int button);
void WaitMouseRelease(Toolkit& tk);
void FlushKeyboard(Toolkit& tk);
uint32_t ReadTicks(Toolkit& tk);

// May fail by design: any failure of the probe reads as false.
bool FileExists(const std::string& name);

std::string PathPart(std::string_view path, int part);
std::string FileNamePart(std::string_view path);
int FirstCapital(std::string_view text);
char HotLetter(std::string_view text);
std::string JustifyLeft(std::string_view text, int width, char fill);
std::string JustifyCentre(std::string_view text, int width, char fill);
std::string JustifyRight(std::string_view text, int width, char fill);
int LastPos(char character, std::string_view text);
std::string IntToStr(int32_t number);

}  // namespace quire
