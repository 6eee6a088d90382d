// The reader's screen needs a window of at least 80 x 25. When the terminal
// is smaller, the curses back-end first asks it to grow (the window
// operation of xterm-compatible terminals, which others ignore), then shows
// a notice fitted to whatever window it has, naming the size needed and the
// size now, until the window is large enough. This unit holds the sizes,
// the two window operations and the notice's layout; it knows nothing of
// curses, so that tests can hold it against any window size.
#pragma once

#include <string>
#include <vector>

namespace quire {

struct WindowSize {
  int columns = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size the 80x25 screen needs.
inline constexpr WindowSize kNeededSize{80, 25};
// How long the back-end waits for the terminal to answer the resize request
// before it shows the notice.
inline constexpr int kResizeWaitMs = 300;

bool Fits(WindowSize now);
// The window operation asking for at least the needed size, each side kept
// when it is larger already; empty when the window fits.
std::string ResizeRequest(WindowSize now);
// The window operation that gives the terminal back a size.
std::string ResizeTo(WindowSize size);

// One line of the notice: its text and where it starts, 0-based.
struct NoticeLine {
  int column = 0;
  int row = 0;
  std::string text;
};
// The notice for a window of this size: wrapped at blanks to the window's
// width (a size such as "80 x 25" is never split), each line centred, the
// block centred; when the rows do not hold it all, the hint goes first,
// then the lines that do not fit. ending: a Ctrl-C has ended the run and
// the next key closes it, which the hint then says.
std::vector<NoticeLine> SizeNotice(WindowSize now, bool ending);

}  // namespace quire
