// The title screen behind the chapter menu: the whole screen filled with the
// book's fill character, up to three title lines in a box at the top, placed,
// aligned and shadowed as the book's header says, and the key line at the
// bottom. The chapter menu draws it once and keeps it in screen slot 1.
#include "nav/title_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/text.h"

namespace quire {

namespace {

constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;
constexpr uint8_t kShadowChar = 219;  // the full block
constexpr size_t kMaxTitle = 70;      // a title line is a String[70]

enum Align { kCentred = 0, kLeft = 1, kRight = 2 };
enum Position { kCentre = 0, kAtLeft = 1, kAtRight = 2, kFullWidth = 3 };

std::string BottomLine() {
  std::string text = " ";
  text += kArrowUp;
  text += kArrowDown;
  text += " to scroll.  Enter to Choose.  Esc to Quit. ";
  return text;
}

// A display line for a field of width w: centred in w + 2, or framed by one
// blank on each side of a w-wide left or right justification. An alignment
// outside 0..2 is drawn centred.
std::string DisplayLine(const std::string& title, int align, int centredWidth, int sideWidth) {
  switch (align) {
    case kLeft: return " " + JustifyLeft(title, sideWidth, ' ') + " ";
    case kRight: return " " + JustifyRight(title, sideWidth, ' ') + " ";
    default: return JustifyCentre(title, centredWidth, ' ');
  }
}

void DrawTitleShadow(Toolkit& tk, const BookHeader& h, int left, int widest, int lineCount) {
  const std::string block(1, static_cast<char>(kShadowChar));
  for (int row = 2; row <= lineCount + 2; ++row) {
    WriteAt(tk, left + widest + 4, row, h.ShadowFg, h.FillBg, block);
  }
  for (int column = left + 1; column <= left + widest + 4; ++column) {
    WriteAt(tk, column, lineCount + 3, h.ShadowFg, h.FillBg, block);
  }
}

// The left column of the box round titles at most widest long. A shadowed
// box keeps a column clear on the right for its shadow.
int BoxLeft(int position, bool shadow, int widest) {
  switch (position) {
    case kAtLeft: return 2;
    case kAtRight: return 80 - (widest + (shadow ? 5 : 4));
    case kFullWidth: return 1;
    default: return (80 - (widest + (shadow ? 3 : 4))) / 2;
  }
}

}  // namespace

void DrawTitleScreen(Toolkit& tk, const BookHeader& h) {
  SetColours(tk, tk.consoleAttr & 0x0F, h.FillBg);
  ClearScreen(tk);
  FillArea(tk, 1, 1, 80, 25, h.FillFg, h.FillBg, h.FillChar);

  // Title lines beyond the field's 70 characters are cut to it, which keeps
  // every box on the screen.
  std::array<std::string, 3> titles;
  int lineCount = 0;
  int widest = 0;
  for (int i = 0; i < 3; ++i) {
    titles[i] = h.TitleLines[i].substr(0, kMaxTitle);
    if (!titles[i].empty()) {
      lineCount = i + 1;
      widest = std::max(widest, static_cast<int>(titles[i].size()));
    }
  }

  if (lineCount > 0) {
    const int align = h.TitleAlign;
    // A box position outside 0..3 is drawn centred.
    const int position = h.BoxPosition <= kFullWidth ? int{h.BoxPosition} : int{kCentre};
    const bool shadow = h.BoxStyle >= 5;
    const int frameStyle = shadow ? h.BoxStyle - 5 : h.BoxStyle;

    std::array<std::string, 3> lines;
    for (int i = 0; i < lineCount; ++i) lines[i] = DisplayLine(titles[i], align, widest + 2, widest);

    const int left = BoxLeft(position, shadow, widest);
    int right = 0;
    if (!shadow) {
      right = left + widest + 3;
      if (position == kFullWidth) {
        right = 80;
        for (int i = 0; i < lineCount; ++i) lines[i] = DisplayLine(titles[i], align, 78, 76);
      }
      DrawFilledBox(tk, left, 1, right, lineCount + 2, h.BoxFg, h.BoxBg, frameStyle);
    } else {
      right = left + widest + 3;
      if (position == kFullWidth) {
        right = 78;
        // Centred lines are 74 wide, which leaves the box's last two inside
        // columns in the box colours; the others fill its 76.
        for (int i = 0; i < lineCount; ++i) lines[i] = DisplayLine(titles[i], align, 74, 74);
        widest = 74;
      }
      DrawFilledBox(tk, left, 1, right, lineCount + 2, h.BoxFg, h.BoxBg, frameStyle);
      DrawTitleShadow(tk, h, left, widest, lineCount);
    }

    for (int i = 0; i < lineCount; ++i) WriteAt(tk, left + 1, i + 2, h.TitleFg, h.TitleBg, lines[i]);
  }

  WriteCentred(tk, 1, 80, 25, h.BottomLineFg, h.BottomLineBg, BottomLine());
}

}  // namespace quire
