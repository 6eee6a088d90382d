// The ncursesw back-end; see curses_terminal.h. Drawing compares the screen
// with the one last drawn and writes only the cells that changed; curses
// then sends the terminal only what differs from what it shows. Input is
// read without blocking until none is left; the common sequences of the
// reader's keys are added to curses' key table, whatever the terminal's
// description holds. The terminal's mouse reports are decoded here and
// applied to the mouse driver one per Pump, so that every cell of movement
// and every press is seen by one poll of the toolkit. A window too small
// for the screen is asked to grow at start and shows a notice, with input
// dropped, for as long as it stays too small.
#include "platform/curses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <langinfo.h>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/cp437.h"
#include "platform/signals.h"
#include "platform/size_notice.h"
#include "platform/terminfo_probe.h"

namespace quire {
namespace {

constexpr int kColumns = Screen::kColumns;
constexpr int kRows = 25;
// Esc alone counts as Esc after this long; an Alt+letter arrives as Esc and
// the letter together.
constexpr int kEscDelayMs = 25;

// PC colour numbers 0..7 (black, blue, green, cyan, red, magenta, brown,
// light grey) as the terminal's ANSI colour numbers.
constexpr short kAnsiOf[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// How light each PC colour 0..7 looks, for the monochrome rendering: a cell
// whose background is lighter than its foreground is shown reversed.
constexpr int kLightness[8] = {0, 1, 4, 5, 2, 3, 6, 7};

// Extended keys of curses and the BIOS scan codes that stand for them.
struct KeyScan {
  int curses;
  uint8_t scan;
};
constexpr KeyScan kKeyScans[] = {
    {KEY_HOME, 71}, {KEY_UP, 72},    {KEY_PPAGE, 73}, {KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_END, 79},
    {KEY_DOWN, 80}, {KEY_NPAGE, 81}, {KEY_IC, 82},    {KEY_DC, 83},   {KEY_BTAB, 15},  {KEY_B2, 76},
    {KEY_A1, 71},   {KEY_A3, 73},    {KEY_C1, 79},    {KEY_C3, 81},
};

// The sequences that terminals commonly send for the reader's keys, taken
// as those keys whatever the terminal's description says: descriptions
// often name only one form, or give a sequence to another key (the VT220's
// Find and Select are Home and End on a PC keyboard).
struct KeySequence {
  const char* bytes;
  int curses;
};
constexpr KeySequence kCommonSequences[] = {
    {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME},   {"\033OH", KEY_HOME},
    {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},    {"\033OF", KEY_END},
    {"\033[5~", KEY_PPAGE}, {"\033[6~", KEY_NPAGE},
    {"\033[A", KEY_UP},    {"\033[B", KEY_DOWN},  {"\033[C", KEY_RIGHT},  {"\033[D", KEY_LEFT},
    {"\033OA", KEY_UP},    {"\033OB", KEY_DOWN},  {"\033OC", KEY_RIGHT},  {"\033OD", KEY_LEFT},
    {"\033OP", KEY_F(1)},  {"\033[11~", KEY_F(1)}, {"\033[[A", KEY_F(1)},
};

// Scan codes of function keys: plain, with Shift, with Ctrl, with Alt; F1 to
// F10 then F11 and F12. Curses numbers the shifted keys F13..F24, Ctrl
// F25..F36 and Alt F49..F60.
constexpr uint8_t kFunctionScans[4][12] = {
    {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134},
    {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136},
    {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138},
    {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140},
};
constexpr int kFunctionBase[4] = {1, 13, 25, 49};

// Alt with a letter or a digit row key: the scan code of the key.
uint8_t AltScan(wint_t c) {
  static constexpr char kRowQ[] = "qwertyuiop";
  static constexpr char kRowA[] = "asdfghjkl";
  static constexpr char kRowZ[] = "zxcvbnm";
  static constexpr char kDigits[] = "1234567890-=";
  if (c > 127) return 0;
  const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (const char* p = std::strchr(kRowQ, lower); p != nullptr && lower != 0) return static_cast<uint8_t>(16 + (p - kRowQ));
  if (const char* p = std::strchr(kRowA, lower); p != nullptr && lower != 0) return static_cast<uint8_t>(30 + (p - kRowA));
  if (const char* p = std::strchr(kRowZ, lower); p != nullptr && lower != 0) return static_cast<uint8_t>(44 + (p - kRowZ));
  if (const char* p = std::strchr(kDigits, lower); p != nullptr && lower != 0) return static_cast<uint8_t>(120 + (p - kDigits));
  if (c == '\r') return 28;                // Alt-Enter
  if (c == 127 || c == 8) return 14;       // Alt-Backspace
  return 0;
}

uint8_t ScanForKey(int key) {
  for (const KeyScan& k : kKeyScans)
    if (k.curses == key) return k.scan;
  for (int set = 0; set < 4; ++set)
    for (int i = 0; i < 12; ++i)
      if (key == KEY_F(kFunctionBase[set] + i)) return kFunctionScans[set][i];
  return 0;
}

// One mouse report of the terminal, in its own 0-based cell coordinates.
struct MouseReport {
  enum class Kind { Move, Press, Release, WheelUp, WheelDown } kind;
  int button;  // 0 left, 1 right, 2 middle (the driver's order); -1 all
  int x, y;
};

// The terminal's button number in a report (0 left, 1 middle, 2 right) in
// the driver's order.
constexpr int kDriverButton[3] = {0, 2, 1};

// Mouse tracking as the terminal is asked for it: button presses and
// releases, any motion, and the reports in the extended form that carries
// large coordinates and tells which button was released.
//
// QUIRE_MOUSE chooses how much: all (the default, and what any other value
// means) every movement as well; buttons the presses, releases and wheel
// only, so that the pointer can cross the window without scrolling; off
// nothing, leaving the mouse to the terminal (its own text selection).
enum class MouseMode { All, Buttons, Off };
struct MouseModes {
  MouseMode mode;
  const char* setting;
  const char* on;
  const char* off;
};
constexpr MouseModes kMouseModes[] = {
    {MouseMode::All, "all", "\033[?1000h\033[?1002h\033[?1003h\033[?1006h",
     "\033[?1006l\033[?1003l\033[?1002l\033[?1000l"},
    {MouseMode::Buttons, "buttons", "\033[?1000h\033[?1006h", "\033[?1006l\033[?1000l"},
    {MouseMode::Off, "off", "", ""},
};

const MouseModes& MouseModeOfSetting(const char* setting) {
  for (const MouseModes& m : kMouseModes)
    if (setting != nullptr && std::strcmp(setting, m.setting) == 0) return m;
  return kMouseModes[0];
}

// Alt+key as Esc and the key: xterm's "meta sends escape" mode. It is
// asked of terminals that take xterm's private modes: those whose
// description has xterm's mouse reports, or whose type is named after
// xterm (its descendants answer to that name); others would have no use
// for it.
constexpr const char* kAltAsEscapeOn = "\033[?1036h";
constexpr const char* kAltAsEscapeOff = "\033[?1036l";

bool XtermLike(const char* mouseReports, const std::string& type) {
  const bool reports = mouseReports != nullptr && mouseReports != reinterpret_cast<const char*>(-1) && *mouseReports != 0;
  return reports || type.rfind("xterm", 0) == 0;
}

// A report from its button code and whether it is a release.
MouseReport DecodeReport(int code, int x, int y, bool release) {
  MouseReport r{MouseReport::Kind::Move, -1, x, y};
  if (code & 64) {
    r.kind = (code & 1) ? MouseReport::Kind::WheelDown : MouseReport::Kind::WheelUp;
  } else if (code & 32) {
    r.kind = MouseReport::Kind::Move;
  } else if ((code & 3) == 3) {
    r.kind = MouseReport::Kind::Release;  // the old form does not say which
  } else {
    r.kind = release ? MouseReport::Kind::Release : MouseReport::Kind::Press;
    r.button = kDriverButton[code & 3];
  }
  return r;
}

}  // namespace

struct CursesTerminal::Impl {
  Terminal& owner;
  SCREEN* screen = nullptr;
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  bool active = false;
  bool colour = false;
  bool brightColours = false;  // 16 or more: bright forms; else bold
  int pairBase = 1;
  bool tooSmall = false;
  bool waitingForSize = false;  // the start's wait for the asked size: nothing shown yet
  bool askedResize = false;     // the terminal was asked to grow: give it back foundSize
  WindowSize foundSize;
  bool ending = false;          // a Ctrl-C came while the notice showed: keys pass again
  int breaksAtNotice = 0;
  const MouseModes* mouseModes = &kMouseModes[0];
  bool altAsEscape = false;  // the terminal was asked to send Alt as an Esc prefix
  std::string termName;      // the terminal type in use
  int originX = 0, originY = 0;
  Screen last;       // the screen as last presented
  Screen drawn;      // what the terminal shows of it
  bool drawnValid = false;
  int cursorMode = -1;
  int cursorShape = -1;
  std::string shapeSet, shapeReset;  // the terminal's cursor-shape sequences, if any
  std::deque<MouseReport> mouseQueue;
  bool havePointer = false;
  int pointerX = 0, pointerY = 0;
  std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

  explicit Impl(Terminal& t) : owner(t) {}

  void Write(const char* bytes) {
    if (bytes == nullptr || *bytes == 0) return;
    std::fputs(bytes, out);
    std::fflush(out);
  }

  void Start(std::FILE* outStream, std::FILE* inStream, const char* type) {
    out = outStream;
    in = inStream;
    std::setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    using Reason = TerminalRefused::Reason;
    if (::isatty(fileno(in)) == 0 || ::isatty(fileno(out)) == 0) throw TerminalRefused(Reason::NotATerminal, "");
    if (type == nullptr) type = std::getenv("TERM");
    termName = type != nullptr ? type : "";
    if (termName.empty()) throw TerminalRefused(Reason::NoType, "");
    // Terminals new to the system's terminfo are nearly always xterm's
    // descendants.
    std::string described;
    bool placesCursor = false;
    for (const char* candidate : {termName.c_str(), "xterm-256color", "xterm"}) {
      if (TerminfoDescribes(candidate, fileno(out), placesCursor)) {
        described = candidate;
        break;
      }
    }
    if (described.empty()) throw TerminalRefused(Reason::NoDescription, termName);
    if (!placesCursor) throw TerminalRefused(Reason::CannotPlaceCursor, termName);
    RememberTerminalState(fileno(out));
    screen = newterm(described.c_str(), out, in);
    if (screen == nullptr) throw TerminalRefused(Reason::NoDescription, termName);
    set_term(screen);
    set_escdelay(kEscDelayMs);
    cbreak();  // Ctrl-C stays a signal: it is the Ctrl-Break
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    for (const KeySequence& k : kCommonSequences) {
      define_key(k.bytes, 0);  // whatever key the description gave it
      define_key(k.bytes, k.curses);
    }
    // No meta(): it would send the description's smm, which makes xterm
    // send Alt+letter as one 8-bit character (Alt-D as the letter U+00E4).
    // Eight-bit input is taken as it is anyway when the line is 8 bits wide.
    const char* noColour = std::getenv("NO_COLOR");
    colour = has_colors() && (noColour == nullptr || *noColour == 0);
    if (colour) {
      start_color();
      colour = COLORS >= 8;
    }
    if (colour) SetUpPairs();
    // A terminal whose description has mouse reports gets asked for them;
    // the reports are read here, not by curses, whose key table then must
    // not take them for a key.
    const char* reports = tigetstr("kmous");
    const bool hasReports = reports != nullptr && reports != reinterpret_cast<char*>(-1) && *reports != 0;
    mouseModes = &MouseModeOfSetting(std::getenv("QUIRE_MOUSE"));
    owner.mouse.present = hasReports && mouseModes->mode != MouseMode::Off;
    if (hasReports) define_key(reports, 0);
    if (owner.mouse.present) {
      Write(mouseModes->on);
    }
    altAsEscape = XtermLike(reports, termName);
    if (altAsEscape) Write(kAltAsEscapeOn);
    if (const char* ss = tigetstr("Ss"); ss != nullptr && ss != reinterpret_cast<char*>(-1)) {
      if (const char* se = tigetstr("Se"); se != nullptr && se != reinterpret_cast<char*>(-1)) {
        shapeSet = ss;
        shapeReset = se;
      }
    }
    RememberTerminalReset(ResetSequence().c_str());
    active = true;
    SetTerminalHeld(true);
    // Nothing shows while the terminal has its moment to grow (a key read
    // of curses would show the notice).
    waitingForSize = !Fits(CurrentSize());
    Layout();
    if (waitingForSize) AskToGrow();
  }

  WindowSize CurrentSize() const {
    int rows, cols;
    getmaxyx(stdscr, rows, cols);
    return WindowSize{cols, rows};
  }

  // A window too small at start is asked to grow, and given a moment to do
  // so before the notice shows; the size it had comes back at the end.
  void AskToGrow() {
    foundSize = CurrentSize();
    Write(ResizeRequest(foundSize).c_str());
    askedResize = true;
    RememberTerminalReset(ResetSequence().c_str());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kResizeWaitMs);
    while (tooSmall) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      // Short waits: the resize signal may come between two of them.
      WaitForInput(static_cast<int>(std::min<long long>(left.count(), 10)));
      Drain();
    }
    waitingForSize = false;
    if (tooSmall) Layout();
  }

  // While the notice shows, keys and mouse reports are dropped: none may act
  // on the screen it hides, nor wait to act on it later. After a Ctrl-C the
  // run is ending and the exit report's key must get through.
  bool Holding() const { return tooSmall && !ending; }
  void PushKey(KeyStroke stroke) {
    if (!Holding()) owner.keys.push_back(stroke);
  }
  void PushMouse(const MouseReport& report) {
    if (!Holding()) mouseQueue.push_back(report);
  }

  // What undoes this back-end's modes when the handler must give the
  // terminal back itself.
  std::string ResetSequence() const {
    std::string s;
    if (owner.mouse.present) s += mouseModes->off;
    if (altAsEscape) s += kAltAsEscapeOff;
    if (askedResize) s += ResizeTo(foundSize);
    s += shapeReset;
    for (const char* cap : {"sgr0", "cnorm", "rmcup"}) {
      const char* str = tigetstr(cap);
      if (str != nullptr && str != reinterpret_cast<char*>(-1)) s += str;
    }
    return s;
  }

  void SetUpPairs() {
    brightColours = COLORS >= 16;
    const int fgCount = brightColours ? 16 : 8;
    pairBase = fgCount * 8 + 1 <= COLOR_PAIRS ? 1 : 0;
    if (pairBase == 0) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < fgCount; ++fg) {
        const int pair = pairBase + bg * fgCount + fg;
        if (pair == 0) continue;
        const short fgColour = static_cast<short>(kAnsiOf[fg & 7] + (fg >= 8 ? 8 : 0));
        init_pair(static_cast<short>(pair), fgColour, kAnsiOf[bg]);
      }
  }

  void Layout() {
    const WindowSize size = CurrentSize();
    const bool wasTooSmall = tooSmall;
    tooSmall = !Fits(size);
    if (tooSmall && !wasTooSmall) breaksAtNotice = BreakCount();
    originX = tooSmall ? 0 : (size.columns - kColumns) / 2;
    originY = tooSmall ? 0 : (size.rows - kRows) / 2;
    drawnValid = false;
    havePointer = false;  // the next report finds the pointer anew
    mouseQueue.clear();
    erase();
    clearok(curscr, TRUE);
    if (tooSmall && !waitingForSize) {
      for (const NoticeLine& line : SizeNotice(size, ending))
        mvaddnstr(line.row, line.column, line.text.c_str(), size.columns - line.column);
      SetCursorMode(0);
    }
  }

  attr_t AttributeOf(uint8_t attr, short& pair) const {
    const int fg = attr & 0x0F;
    const int bg = (attr >> 4) & 0x07;
    attr_t a = A_NORMAL;
    if (attr & 0x80) a |= A_BLINK;
    if (colour) {
      const int fgCount = brightColours ? 16 : 8;
      const int fgIndex = brightColours ? fg : (fg & 7);
      if (!brightColours && fg >= 8) a |= A_BOLD;
      pair = static_cast<short>(pairBase + bg * fgCount + fgIndex);
    } else {
      pair = 0;
      if (kLightness[bg] > kLightness[fg & 7]) a |= A_REVERSE;
      if (fg >= 8) a |= A_BOLD;
    }
    return a;
  }

  void DrawCell(int column, int row, const Cell& cell) {
    wchar_t glyph[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), 0};
    short pair = 0;
    const attr_t a = AttributeOf(cell.attr, pair);
    cchar_t cc;
    setcchar(&cc, glyph, a, pair, nullptr);
    mvadd_wch(originY + row - 1, originX + column - 1, &cc);
  }

  void SetCursorMode(int mode) {
    if (mode == cursorMode) return;
    cursorMode = mode;
    curs_set(mode);
  }

  void Draw() {
    if (active && tooSmall && !ending && BreakCount() != breaksAtNotice) {
      ending = true;
      Layout();
    }
    if (!active || tooSmall || waitingForSize) {
      if (active && !waitingForSize) {
        wnoutrefresh(stdscr);
        doupdate();
      }
      return;
    }
    for (int row = 1; row <= kRows && row <= last.rows; ++row)
      for (int column = 1; column <= kColumns; ++column) {
        const Cell& cell = last.at(column, row);
        if (drawnValid && drawn.at(column, row) == cell) continue;
        DrawCell(column, row, cell);
      }
    drawn = last;
    drawnValid = true;
    const CursorState& c = last.cursor;
    const bool visible = c.visible && c.column >= 1 && c.column <= kColumns && c.row >= 1 && c.row <= kRows;
    // An underline of one or two scan lines is the normal cursor; anything
    // taller is shown as a block.
    const bool block = c.endLine < c.startLine || c.endLine - c.startLine >= 3;
    if (visible) {
      SetCursorMode(block ? 2 : 1);
      if (!shapeSet.empty() && cursorShape != (block ? 2 : 4)) {
        cursorShape = block ? 2 : 4;
        wnoutrefresh(stdscr);
        doupdate();
        std::fputs(tiparm(shapeSet.c_str(), cursorShape), out);
      }
      move(originY + c.row - 1, originX + c.column - 1);
      leaveok(stdscr, FALSE);
    } else {
      SetCursorMode(0);
      leaveok(stdscr, TRUE);
    }
    wnoutrefresh(stdscr);
    doupdate();
  }

  // The next input: OK with a character, KEY_CODE_YES with a key, or ERR
  // when none comes within waitMs.
  int Next(wint_t& wc, int waitMs) {
    wtimeout(stdscr, waitMs);
    const int r = wget_wch(stdscr, &wc);
    wtimeout(stdscr, 0);
    return r;
  }

  // After "ESC [": a mouse report, or another control sequence that no key
  // of the terminal's description matched, which is dropped.
  void ReadControlSequence() {
    std::string body;
    wint_t wc;
    for (;;) {
      // The rest of a sequence is on its way already.
      if (Next(wc, 50) != OK) return;
      if (body.empty() && wc == 'M') {
        // The old mouse report: three bytes, each offset by 32.
        int b[3];
        for (int& v : b) {
          if (Next(wc, 50) != OK) return;
          v = static_cast<int>(wc) - 32;
        }
        PushMouse(DecodeReport(b[0], b[1] - 1, b[2] - 1, false));
        return;
      }
      if (wc >= 0x40 && wc <= 0x7E) {
        if (!body.empty() && body[0] == '<' && (wc == 'M' || wc == 'm')) {
          int code = 0, x = 0, y = 0;
          if (std::sscanf(body.c_str() + 1, "%d;%d;%d", &code, &x, &y) == 3)
            PushMouse(DecodeReport(code, x - 1, y - 1, wc == 'm'));
        }
        return;
      }
      if (wc < 0x20 || wc > 0x3F || body.size() > 32) return;
      body.push_back(static_cast<char>(wc));
    }
  }

  // Reads every input that is waiting, without blocking. Returns whether
  // any arrived.
  bool Drain() {
    bool any = false;
    wint_t wc;
    for (;;) {
      int r = Next(wc, 0);
      if (r == ERR) break;
      any = true;
      if (r == OK && wc == 27) {
        // Curses has waited for the rest of a key's sequence already: what
        // follows at once belongs to this Esc.
        r = Next(wc, 0);
        if (r == ERR) {
          PushKey(KeyStroke{27, 0});
          break;
        }
        if (r == OK && wc == '[') {
          ReadControlSequence();
          continue;
        }
        if (r == OK) {
          if (const uint8_t scan = AltScan(wc); scan != 0) {
            PushKey(KeyStroke{0, scan});
            continue;
          }
        }
        PushKey(KeyStroke{27, 0});
        if (r == OK && wc == 27) {
          unget_wch(27);
          continue;
        }
      }
      if (r == KEY_CODE_YES) {
        HandleKey(static_cast<int>(wc));
      } else {
        HandleCharacter(wc);
      }
    }
    return any;
  }

  void HandleCharacter(wint_t wc) {
    if (wc == 127) {  // the Backspace key of most terminals
      PushKey(KeyStroke{8, 0});
      return;
    }
    if (wc == 0) return;
    const std::optional<uint8_t> byte = UnicodeToCp437(static_cast<char32_t>(wc));
    if (byte) PushKey(KeyStroke{*byte, 0});
  }

  void HandleKey(int key) {
    switch (key) {
      case KEY_RESIZE:
        Layout();
        Draw();
        return;
      case KEY_ENTER:
        PushKey(KeyStroke{13, 0});
        return;
      case KEY_BACKSPACE:
        PushKey(KeyStroke{8, 0});
        return;
      default:
        if (const uint8_t scan = ScanForKey(key); scan != 0) PushKey(KeyStroke{0, scan});
        return;
    }
  }

  void ApplyMouseReport() {
    if (mouseQueue.empty()) return;
    MouseDriver& m = owner.mouse;
    const MouseReport report = mouseQueue.front();
    const int x = report.x - originX;
    const int y = report.y - originY;
    if (mouseModes->mode == MouseMode::Buttons) {
      // The pointer stays where the reader put it: a click is a button, not
      // a movement to where it was made.
      mouseQueue.pop_front();
      ApplyButtons(report);
      return;
    }
    if (havePointer) {
      // A fast movement is reported as a jump over several cells; it is
      // applied one cell per pump, so that every cell is one mouse step,
      // and the report's button change comes with its last cell.
      const int stepX = std::clamp(x - pointerX, -1, 1);
      const int stepY = std::clamp(y - pointerY, -1, 1);
      m.column = std::clamp(m.column + stepX, 1, kColumns);
      m.row = std::clamp(m.row + stepY, 1, kRows);
      pointerX += stepX;
      pointerY += stepY;
      if (pointerX != x || pointerY != y) return;
    }
    mouseQueue.pop_front();
    havePointer = true;
    pointerX = x;
    pointerY = y;
    ApplyButtons(report);
  }

  // What a report does besides moving the pointer.
  void ApplyButtons(const MouseReport& report) {
    MouseDriver& m = owner.mouse;
    switch (report.kind) {
      case MouseReport::Kind::Move:
        break;
      case MouseReport::Kind::Press:
        if (!(m.buttons & (1u << report.button))) {
          m.buttons |= 1u << report.button;
          ++m.pressCount[report.button];
        }
        break;
      case MouseReport::Kind::Release:
        for (int b = 0; b < 3; ++b) {
          if ((report.button == -1 || report.button == b) && (m.buttons & (1u << b))) {
            m.buttons &= ~(1u << b);
            ++m.releaseCount[b];
          }
        }
        break;
      // A wheel notch is one row of pointer movement.
      case MouseReport::Kind::WheelUp:
        m.row = std::max(m.row - 1, 1);
        break;
      case MouseReport::Kind::WheelDown:
        m.row = std::min(m.row + 1, kRows);
        break;
    }
  }

  void WaitForInput(int timeoutMs) {
    pollfd p{fileno(in), POLLIN, 0};
    ::poll(&p, 1, timeoutMs);  // a signal ends the wait early, as it should
  }

  void Pump(int timeoutMs) {
    if (active && TakeContinuedAfterStop()) {
      // Back from Ctrl-Z: the handler gave the terminal back; take it over
      // again as after a child program.
      Suspend();
      Resume();
    }
    if (!active) {
      if (timeoutMs != 0) Sleep(timeoutMs < 0 ? 10 : timeoutMs);
      return;
    }
    bool any = Drain();
    if (!any && mouseQueue.empty() && timeoutMs != 0) {
      WaitForInput(timeoutMs);
      Drain();
    }
    ApplyMouseReport();
  }

  void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void Suspend() {
    if (!active) return;
    SetTerminalHeld(false);
    LeaveModes();
    endwin();
    active = false;
  }

  void Resume() {
    if (active || screen == nullptr) return;
    set_term(screen);
    reset_prog_mode();
    if (owner.mouse.present) Write(mouseModes->on);
    if (altAsEscape) Write(kAltAsEscapeOn);
    active = true;
    SetTerminalHeld(true);
    cursorMode = -1;
    cursorShape = -1;
    havePointer = false;
    Layout();
    // Given back its own size while stopped, the window is asked again.
    if (askedResize && tooSmall) Write(ResizeRequest(CurrentSize()).c_str());
    Draw();
  }

  // Puts back the modes that endwin does not know of.
  void LeaveModes() {
    if (owner.mouse.present) Write(mouseModes->off);
    if (altAsEscape) Write(kAltAsEscapeOff);
    if (!shapeReset.empty()) Write(shapeReset.c_str());
    curs_set(1);
    cursorMode = -1;
  }

  void Shutdown() {
    if (screen == nullptr) return;
    ForgetTerminalState();
    if (active) {
      LeaveModes();
      endwin();
      active = false;
    }
    if (askedResize) Write(ResizeTo(foundSize).c_str());
    delscreen(screen);
    screen = nullptr;
  }
};

CursesTerminal::CursesTerminal() : impl_(std::make_unique<Impl>(*this)) {
  InstallSignals();
  impl_->Start(stdout, stdin, nullptr);
}

CursesTerminal::CursesTerminal(std::FILE* out, std::FILE* in, const char* type)
    : impl_(std::make_unique<Impl>(*this)) {
  impl_->Start(out, in, type);
}

CursesTerminal::~CursesTerminal() { impl_->Shutdown(); }

void CursesTerminal::Present(const Screen& screen) {
  impl_->last = screen;
  impl_->Draw();
}

void CursesTerminal::Pump(int timeoutMs) { impl_->Pump(timeoutMs); }

uint32_t CursesTerminal::Ticks() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - impl_->epoch).count();
  return static_cast<uint32_t>(static_cast<double>(ms) * 18.2 / 1000.0);
}

void CursesTerminal::Sleep(int ms) { impl_->Sleep(ms); }

bool CursesTerminal::ColourDisplay() const { return impl_->colour; }

void CursesTerminal::Suspend() { impl_->Suspend(); }

void CursesTerminal::Resume() { impl_->Resume(); }

void CursesTerminal::Shutdown() { impl_->Shutdown(); }

void CursesTerminal::DiscardTypeAhead() {
  Pump(0);
  keys.clear();
}

}  // namespace quire
