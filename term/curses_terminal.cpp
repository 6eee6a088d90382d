// The terminal back-end; see curses_terminal.h. Of the curses library it
// takes only the terminfo part: the terminal's description, whose
// sequences it writes (with their padding) and whose key sequences it
// reads; the terminal's modes, the screen and the input are its own, in
// the character set of the user's locale. The screen: the frame writer
// compares it with the one the terminal shows and builds the bytes of the
// change in one buffer, written at once, so a frame is one write and no
// buffer follows the window's size (which is read here). The input: what
// the terminal has sent is read in one read and turned into key strokes and
// mouse reports by the key decoder, with the description's key sequences
// and the common ones whatever the description holds; they wait in arrival
// order and Next hands them up one at a time (what one read brought, the
// toolkit takes in one poll), the mouse reports in the screen's cells (or,
// with QUIRE_MOUSE=buttons, as button changes only). The toolkit's mouse
// driver walks them. A window too small for
// the screen is asked to grow at start and shows a notice, with input
// dropped, for as long as it stays too small.
#include "term/curses_terminal.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "system/cp437.h"
#include "system/os_file.h"
#include "system/settings.h"
#include "system/signals.h"
#include "term/frame_writer.h"
#include "term/key_decoder.h"
#include "term/size_notice.h"
#include "term/terminal_charset.h"
#include "term/terminfo_probe.h"

namespace quire {
namespace {

constexpr int kColumns = Screen::kColumns;
constexpr int kRows = 25;
// Esc alone counts as Esc after this long; an Alt+letter arrives as Esc and
// the letter together.
constexpr int kEscDelayMs = 25;
// The rest of a control sequence (a mouse report) is on its way already
// when its beginning has come.
constexpr int kSequenceRestMs = 50;
// Once the run is ending on a signal, how long a terminal that takes no
// output (its window frozen, its connection stalled) is waited for, in all.
constexpr int kEndingWriteMs = 500;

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
  const char* on;
  const char* off;
};
constexpr MouseModes kMouseModes[] = {
    {MouseMode::All, "\033[?1000h\033[?1002h\033[?1003h\033[?1006h",
     "\033[?1006l\033[?1003l\033[?1002l\033[?1000l"},
    {MouseMode::Buttons, "\033[?1000h\033[?1006h", "\033[?1006l\033[?1000l"},
    {MouseMode::Off, "", ""},
};

const MouseModes& MouseModesOf(MouseMode mode) {
  for (const MouseModes& m : kMouseModes)
    if (m.mode == mode) return m;
  return kMouseModes[0];
}

// Whether the reader runs inside GNU screen: a terminal type named after
// it, without the variables tmux sets (tmux may give its panes that type
// too). While any mouse tracking is on, screen holds a lone Esc until the
// next key comes, so that Esc would need pressing twice; there the mouse
// stays off unless QUIRE_MOUSE asks for it.
bool InsideGnuScreen(const Settings& settings, const std::string& type) {
  return type.rfind("screen", 0) == 0 && !settings.insideTmux;
}

// The mouse mode of the QUIRE_MOUSE setting, or, without one, of the
// terminal.
const MouseModes& MouseModeOfTerminal(const Settings& settings, const std::string& type) {
  switch (settings.mouse) {
    case MouseSetting::Unset:
      return MouseModesOf(InsideGnuScreen(settings, type) ? MouseMode::Off : MouseMode::All);
    case MouseSetting::All: return MouseModesOf(MouseMode::All);
    case MouseSetting::Buttons: return MouseModesOf(MouseMode::Buttons);
    case MouseSetting::Off: return MouseModesOf(MouseMode::Off);
  }
  return MouseModesOf(MouseMode::All);
}

// Alt+key as Esc and the key: xterm's "meta sends escape" mode. It is
// asked of terminals that take xterm's private modes: those whose
// description has xterm's mouse reports, or whose type is named after
// xterm (its descendants answer to that name); others would have no use
// for it. The terminal's own setting is saved first and put back at the
// end, so that a user whose Alt sends Esc keeps it so in the shell.
constexpr const char* kAltAsEscapeOn = "\033[?1036s\033[?1036h";
constexpr const char* kAltAsEscapeOff = "\033[?1036r";

bool XtermLike(const char* mouseReports, const std::string& type) {
  const bool reports =
      mouseReports != nullptr && mouseReports != reinterpret_cast<const char*>(-1) && *mouseReports != 0;
  return reports || type.rfind("xterm", 0) == 0;
}

// A capability string as the terminal's description holds it (padding
// markers and parameters included), empty when it has none: for the key
// sequences and the capabilities that take parameters.
std::string Described(const char* name) {
  const char* value = tigetstr(name);
  return value == nullptr || value == reinterpret_cast<const char*>(-1) ? std::string() : std::string(value);
}

// A capability without parameters as it is written to the terminal: its
// padding applied.
std::string Capability(const char* name) { return Padded(Described(name)); }

// The cursor move to a 0-based cell, as it is written.
std::string MoveTo(const std::string& cup, int row, int column) {
  return cup.empty() ? std::string() : Padded(tiparm(cup.c_str(), row, column));
}

// The sequences the frame writer draws with, from the description in use;
// `colours` 0 draws in monochrome.
TerminalCodes CodesOfDescription(int colours) {
  TerminalCodes c;
  const std::string cup = Described("cup");
  c.moveTo = [cup](int row, int column) { return MoveTo(cup, row, column); };
  const std::string setaf = Described("setaf");
  const std::string setab = Described("setab");
  if (!setaf.empty() && !setab.empty()) {
    c.foreground = [setaf](int n) { return Padded(tiparm(setaf.c_str(), n)); };
    c.background = [setab](int n) { return Padded(tiparm(setab.c_str(), n)); };
  } else {
    colours = 0;
  }
  const std::string ss = Described("Ss");
  if (!ss.empty() && !Described("Se").empty())
    c.cursorShape = [ss](int shape) { return Padded(tiparm(ss.c_str(), shape)); };
  c.clear = Padded(Described("clear"), kRows);
  c.reset = Capability("sgr0");
  c.bold = Capability("bold");
  c.blink = Capability("blink");
  c.reverse = Capability("rev");
  c.hideCursor = Capability("civis");
  c.showCursor = Capability("cnorm");
  c.strongCursor = Capability("cvvis");
  c.colours = colours;
  // A terminal that wraps at once after the last column would scroll when
  // its bottom-right cell is written.
  c.lastCellSafe = tigetflag("am") != 1 || tigetflag("xenl") == 1;
  return c;
}

// The window's size changed: set by the handler, taken by the next read of
// input. The reader has one terminal.
// The handler also writes a byte to a pipe that every wait for input
// watches, so that a resize signalled just before the wait begins still
// ends it.
std::atomic<bool> windowResized{false};
int resizeWake[2] = {-1, -1};
extern "C" void NoteWindowResized(int) {
  windowResized = true;
  const int saved = errno;
  if (resizeWake[1] >= 0) (void)!::write(resizeWake[1], "", 1);
  errno = saved;
}

// The terminal open as fd, opened again as a file of its own that never
// waits on a write (the descriptor the reader was given is shared with the
// shell, whose own must not change); -1 when it cannot be.
int OpenOutputThatNeverWaits(int fd) {
  constexpr int kFlags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  int own = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), kFlags);
  if (own < 0) {
    const char* name = ::ttyname(fd);
    if (name != nullptr) own = ::open(name, kFlags);
  }
  struct stat given {};
  struct stat opened {};
  if (own >= 0 && (::fstat(fd, &given) != 0 || ::fstat(own, &opened) != 0 || !S_ISCHR(opened.st_mode) ||
                   given.st_rdev != opened.st_rdev)) {
    ::close(own);
    own = -1;
  }
  return own;
}

using Clock = std::chrono::steady_clock;

// Writes every byte to the terminal through a descriptor that never waits,
// waiting in poll for as long as the terminal takes nothing; a signal wakes
// the wait. Once the run is ending on a signal, the waits of all the writes
// left end at `deadline`, set kEndingWriteMs after the first: a terminal
// that takes nothing by then gets nothing more. A terminal that is gone
// takes nothing at all.
void WriteToTerminal(int fd, std::string_view bytes, std::optional<Clock::time_point>& deadline) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) return;
    int waitMs = -1;
    if (PendingTermination() != 0) {
      if (!deadline) deadline = Clock::now() + std::chrono::milliseconds(kEndingWriteMs);
      waitMs = static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count());
      if (waitMs <= 0) return;
    }
    pollfd ready{fd, POLLOUT, 0};
    if (::poll(&ready, 1, waitMs) > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return;
  }
}

}  // namespace

struct CursesTerminal::Impl {
  bool started = false;    // the description is in use and the terminal's modes are known
  termios shellModes{};    // the terminal's modes as found
  termios programModes{};  // and as the reader runs with them
  std::FILE* out = nullptr;
  std::FILE* in = nullptr;
  int output = -1;  // the terminal again, for writes that never wait; -1: out's own descriptor
  // Once a signal ends the run, when the waits on the terminal's output end.
  std::optional<Clock::time_point> endingDeadline;
  bool active = false;
  bool colour = false;
  bool tooSmall = false;
  bool waitingForSize = false;  // the start's wait for the asked size: nothing shown yet
  bool askedResize = false;     // the terminal was asked to grow: give it back foundSize
  WindowSize foundSize;
  bool ending = false;  // a Ctrl-C came while the notice showed: keys pass again
  int breaksAtNotice = 0;
  const MouseModes* mouseModes = &kMouseModes[0];
  bool altAsEscape = false;  // the terminal was asked to send Alt as an Esc prefix
  std::string termName;      // the terminal type in use
  Settings settings;         // the mouse, colour and terminal type settings of the run
  TerminalCharset charset;   // the locale's, which the terminal is written and typed in
  int originX = 0, originY = 0;
  Screen last;  // the screen as last presented
  std::unique_ptr<FrameWriter> writer;
  std::string shapeReset;        // puts the terminal's own cursor shape back, if it has shapes
  std::string showCursor;        // the normal cursor, for the end
  bool mouseAttached = false;    // mouse reports are asked of the terminal
  std::deque<InputEvent> ready;  // decoded input not yet handed up
  bool mouseReported = false;    // a report was queued since the pointer was last lost
  std::unique_ptr<KeyDecoder> decoder;
  bool hungUp = false;
  std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

  void Write(const char* bytes) {
    if (bytes != nullptr) Emit(bytes);
  }

  // Writes bytes to the terminal at once. A terminal that is gone takes
  // nothing more; the next read of input finds the hang-up. One that takes
  // nothing does not hold a run that a signal ends.
  void Emit(std::string_view bytes) {
    std::fflush(out);
    if (output >= 0) {
      WriteToTerminal(output, bytes, endingDeadline);
    } else {
      WriteAll(fileno(out), bytes.data(), bytes.size(), [] { return PendingTermination() == 0; });
    }
  }

  void Start(std::FILE* outStream, std::FILE* inStream, const char* type, const Settings& runSettings) {
    out = outStream;
    in = inStream;
    settings = runSettings;
    // The screen is drawn, and typed text read, in the character set of
    // the user's locale.
    charset = CharsetOfLocale("");
    const std::string described = DescribedType(type);
    RememberTerminalState(fileno(out));
    NoteResizes();
    TakeTerminalModes(described);
    output = OpenOutputThatNeverWaits(fileno(out));
    RememberTerminalOutput(output);
    ReadCapabilities();
    AskModes();
    active = true;
    SetTerminalHeld(true);
    // Nothing shows while the terminal has its moment to grow.
    waitingForSize = !Fits(CurrentSize());
    Layout();
    if (waitingForSize) AskToGrow();
  }

  // The terminal type whose description is used: TERM's, or, for a type
  // the system does not know, xterm's (terminals new to the system's
  // terminfo are nearly always its descendants). A terminal that cannot
  // show the book is refused.
  std::string DescribedType(const char* type) {
    using Reason = TerminalRefused::Reason;
    if (::isatty(fileno(in)) == 0 || ::isatty(fileno(out)) == 0)
      throw TerminalRefused(Reason::NotATerminal, "");
    termName = type != nullptr ? std::string(type) : settings.terminalType;
    if (termName.empty()) throw TerminalRefused(Reason::NoType, "");
    bool placesCursor = false;
    for (const char* candidate : {termName.c_str(), "xterm-256color", "xterm"}) {
      if (!TerminfoDescribes(candidate, fileno(out), placesCursor)) continue;
      if (!placesCursor) throw TerminalRefused(Reason::CannotPlaceCursor, termName);
      return candidate;
    }
    RefuseWhenNoFileOpens();
    throw TerminalRefused(Reason::NoDescription, termName);
  }

  // A description that could not be read for want of a file descriptor
  // (a low `ulimit -n`) is no fault of the type: that is said instead.
  void RefuseWhenNoFileOpens() const {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return;
    }
    const int error = errno;
    if (error == EMFILE || error == ENFILE || error == ENOMEM)
      throw TerminalRefused(TerminalRefused::Reason::CannotOpenFiles, termName, error);
  }

  // A new size of the window is noted by a handler and taken by the next
  // read of input.
  static void NoteResizes() {
    struct sigaction resized {};
    if (resizeWake[0] < 0 && ::pipe2(resizeWake, O_NONBLOCK | O_CLOEXEC) != 0)
      resizeWake[0] = resizeWake[1] = -1;
    resized.sa_handler = NoteWindowResized;
    sigemptyset(&resized.sa_mask);
    ::sigaction(SIGWINCH, &resized, nullptr);
  }

  // The description in use, and the terminal's modes as the reader runs:
  // keys one at a time, not echoed, Enter as it is typed; Ctrl-C stays a
  // signal, for it is the Ctrl-Break.
  void TakeTerminalModes(const std::string& described) {
    using Reason = TerminalRefused::Reason;
    if (!UseTerminfo(described.c_str(), fileno(out))) {
      RefuseWhenNoFileOpens();
      throw TerminalRefused(Reason::NoDescription, termName);
    }
    if (::tcgetattr(fileno(out), &shellModes) != 0) {
      ReleaseTerminfo();
      throw TerminalRefused(Reason::NotATerminal, "");
    }
    started = true;
    programModes = shellModes;
    programModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    // No flow control: Ctrl-S would stop the screen until Ctrl-Q, a freeze
    // to anyone who does not know it; both come as keys instead.
    programModes.c_iflag &= static_cast<tcflag_t>(~(ICRNL | IXON));
    programModes.c_cc[VMIN] = 1;
    programModes.c_cc[VTIME] = 0;
    ::tcsetattr(fileno(out), TCSADRAIN, &programModes);
  }

  // What the description says of colours, the cursor, the keypad, the
  // mouse and Alt, and the decoder of its keys.
  void ReadCapabilities() {
    colour = !Described("setaf").empty() && !Described("setab").empty() && !settings.noColour;
    const int colours = tigetnum("colors");
    colour = colour && colours >= 8;
    TerminalCodes codes = CodesOfDescription(!colour ? 0 : colours >= 16 ? 16 : 8);
    codes.glyphs = charset.glyphs;
    writer = std::make_unique<FrameWriter>(std::move(codes));
    showCursor = Capability("cnorm");
    const char* reports = tigetstr("kmous");
    const bool hasReports = reports != nullptr && reports != reinterpret_cast<char*>(-1) && *reports != 0;
    mouseModes = &MouseModeOfTerminal(settings, termName);
    mouseAttached = hasReports && mouseModes->mode != MouseMode::Off;
    altAsEscape = XtermLike(reports, termName);
    decoder = std::make_unique<KeyDecoder>(KeyBindingsOfDescription());
    if (!charset.utf8) decoder->TakeEightBitSet(charset.typed);
    if (!Described("Ss").empty()) shapeReset = Capability("Se");
  }

  // The modes asked of the terminal: mouse reports where the description
  // has them, Alt as an Esc prefix, and the alternate screen. No meta mode:
  // the description's smm makes xterm send Alt+letter as one 8-bit
  // character (Alt-D as the letter U+00E4), and 8-bit input is taken as it
  // is anyway when the line is 8 bits wide. No keypad transmit mode either:
  // in it terminals differ in what the keypad's keys send (rxvt-unicode
  // gives its arrows without NumLock the digits' sequences, so that they
  // move nothing); left as the user has it, the keypad sends its digits as
  // digits and its arrows as the cursor keys' own sequences.
  void AskModes() {
    if (mouseAttached) Write(mouseModes->on);
    if (altAsEscape) Write(kAltAsEscapeOn);
    RememberTerminalReset(ResetSequence().c_str());
    Write(Capability("smcup").c_str());  // the alternate screen, where there is one
  }

  WindowSize CurrentSize() const {
    winsize size{};
    if (::ioctl(fileno(out), TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0)
      return WindowSize{size.ws_col, size.ws_row};
    // No size from the terminal: the one its description gives.
    const int cols = tigetnum("cols"), rows = tigetnum("lines");
    return WindowSize{cols > 0 ? cols : 80, rows > 0 ? rows : 24};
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
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      // Short waits: the resize signal may come between two of them.
      Take(static_cast<int>(std::min<long long>(left.count(), 10)));
    }
    waitingForSize = false;
    if (tooSmall) Layout();
  }

  // While the notice shows, keys and mouse reports are dropped: none may act
  // on the screen it hides, nor wait to act on it later. After a Ctrl-C the
  // run is ending and the exit report's key must get through.
  bool Holding() const { return tooSmall && !ending; }
  void PushKey(KeyStroke stroke) {
    if (!Holding()) ready.push_back(InputEvent::OfKey(stroke));
  }
  // A report goes up in the screen's cells. With QUIRE_MOUSE=buttons the
  // pointer stays where the reader put it: a click is a button, not a
  // movement to where it was made.
  void PushMouse(MouseReport report) {
    if (Holding()) return;
    mouseReported = true;
    if (mouseModes->mode == MouseMode::Buttons) {
      ready.push_back(InputEvent::OfReport(InputEvent::Kind::ButtonOnly, report));
      return;
    }
    report.x -= originX;
    report.y -= originY;
    ready.push_back(InputEvent::OfReport(InputEvent::Kind::Report, report));
  }

  // The reports on their way are dropped, here and in the driver, which is
  // told to find the pointer anew with the next one (the screen has moved
  // in the window, or the terminal was away). Keys stay.
  void LosePointer() {
    std::erase_if(ready, [](const InputEvent& e) { return e.IsMouse(); });
    if (mouseReported) ready.push_front(InputEvent{InputEvent::Kind::PointerLost});
    mouseReported = false;
  }

  // What undoes this back-end's modes when the handler must give the
  // terminal back itself.
  std::string ResetSequence() const {
    std::string s;
    if (mouseAttached) s += mouseModes->off;
    if (altAsEscape) s += kAltAsEscapeOff;
    if (askedResize) s += ResizeTo(foundSize);
    s += shapeReset + Capability("cnorm");
    return s + ScreenGivenBack(askedResize ? foundSize.rows : CurrentSize().rows);
  }

  // The screen as the shell takes it back: the reader's screen cleared, the
  // cursor at the start of the last row (of a window of `rows`), then the
  // main screen back where the terminal has an alternate one. Without one
  // the shell's prompt comes on an empty last row, as after less.
  static std::string ScreenGivenBack(int rows) {
    return Capability("sgr0") + Padded(Described("clear"), rows) + MoveTo(Described("cup"), rows - 1, 0) +
           Capability("rmcup");
  }

  void Layout() {
    const WindowSize size = CurrentSize();
    const bool wasTooSmall = tooSmall;
    tooSmall = !Fits(size);
    if (tooSmall && !wasTooSmall) breaksAtNotice = BreakCount();
    originX = tooSmall ? 0 : (size.columns - kColumns) / 2;
    originY = tooSmall ? 0 : (size.rows - kRows) / 2;
    writer->SetTerminalSize(size.columns, size.rows);
    writer->Invalidate();
    LosePointer();
    // The handler's way back leaves the cursor on the window's last row.
    if (active) RememberTerminalReset(ResetSequence().c_str());
    if (tooSmall && !waitingForSize) ShowNotice(size);
  }

  // The notice of a window too small, in the terminal's own colours; the
  // screen is drawn whole again once the window is large enough.
  void ShowNotice(const WindowSize& size) {
    std::string frame = Capability("sgr0") + Capability("civis") + Padded(Described("clear"), size.rows);
    const std::string cup = Described("cup");
    for (const NoticeLine& line : SizeNotice(size, ending)) {
      frame += MoveTo(cup, line.row, line.column);
      frame += line.text.substr(0, static_cast<size_t>(std::max(0, size.columns - line.column)));
    }
    Emit(frame);
  }

  void Draw() {
    if (active && tooSmall && !ending && BreakCount() != breaksAtNotice) {
      ending = true;
      Layout();
    }
    if (!active || tooSmall || waitingForSize) return;
    Emit(writer->Frame(last, originX, originY));
  }

  // Reads what the terminal has sent within timeoutMs (0: what is there
  // now), in one read, for the decoder. Returns whether any bytes came; a
  // terminal that has hung up is noted.
  bool ReadInput(int timeoutMs) {
    const int fd = fileno(in);
    pollfd waits[2] = {{fd, POLLIN, 0}, {resizeWake[0], POLLIN, 0}};
    // A signal ends the wait early, as it should; a resize even when it
    // came just before the wait.
    if (::poll(waits, resizeWake[0] >= 0 ? 2 : 1, timeoutMs) <= 0) return false;
    if ((waits[1].revents & POLLIN) != 0) {
      char drained[64];
      while (::read(resizeWake[0], drained, sizeof drained) > 0) {
      }
    }
    const pollfd& p = waits[0];
    if ((p.revents & POLLIN) == 0) {
      hungUp = hungUp || (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
      return false;
    }
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) {
      hungUp = hungUp || n == 0 || (errno != EINTR && errno != EAGAIN);
      return false;
    }
    decoder->Feed(std::string_view(buffer, static_cast<size_t>(n)));
    return true;
  }

  // Takes the input that arrives within timeoutMs: the decoder's key
  // strokes and reports wait, in order, to be handed up. A
  // beginning that may be a longer key gets a moment for its rest (Esc
  // alone is Esc after kEscDelayMs). Returns whether any input came.
  bool Take(int timeoutMs) {
    TakeResize();
    const bool any = ReadInput(timeoutMs);
    for (bool final = false;;) {
      while (const std::optional<TerminalInput> input = decoder->Next(final)) {
        if (input->isMouse) {
          PushMouse(input->mouse);
        } else {
          PushKey(input->key);
        }
      }
      if (!decoder->Waiting() || final) break;
      const bool inSequence = decoder->InControlSequence();
      final = !ReadInput(inSequence ? kSequenceRestMs : kEscDelayMs);
    }
    TakeResize();
    return any;
  }

  // A new size of the window, noted by the signal handler: laid out and
  // drawn anew.
  void TakeResize() {
    if (!windowResized.exchange(false)) return;
    Layout();
    Draw();
  }

  // The sequences of the keys: the terminal's description first, then the
  // common ones, which win where both name the same bytes.
  static std::vector<KeyBinding> KeyBindingsOfDescription() {
    std::vector<KeyBinding> bindings;
    for (const std::string& name : KeyCapabilityNames()) {
      const std::string bytes = Described(name.c_str());
      if (!bytes.empty()) bindings.push_back({bytes, *KeyOfCapability(name)});
    }
    const std::vector<KeyBinding> common = CommonKeyBindings();
    bindings.insert(bindings.end(), common.begin(), common.end());
    return bindings;
  }

  // The next input: what has been decoded already, else what arrives
  // within timeoutMs.
  std::optional<InputEvent> Next(int timeoutMs) {
    if (active && TakeContinuedAfterStop()) {
      // Back from Ctrl-Z: the handler gave the terminal back before the
      // stop, once; it is taken over again as after a child program, with
      // nothing given back a second time.
      SetTerminalHeld(false);
      active = false;
      writer->Invalidate();
      Resume();
    }
    if (!active) {
      if (timeoutMs != 0) Sleep(timeoutMs < 0 ? 10 : timeoutMs);
      return std::nullopt;
    }
    if (!Take(0) && ready.empty() && timeoutMs != 0) Take(timeoutMs);
    // A terminal that is gone (its window closed, the connection lost) ends
    // the run as its hang-up signal does, even when that signal went to
    // another process.
    if (hungUp) RequestTermination(SIGHUP);
    if (ready.empty()) return std::nullopt;
    const InputEvent event = ready.front();
    ready.pop_front();
    return event;
  }

  // Keys typed ahead: what has arrived is decoded, and the strokes dropped.
  void DiscardTypeAhead() {
    if (active) Take(0);
    std::erase_if(ready, [](const InputEvent& e) { return !e.IsMouse(); });
  }

  void Sleep(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  void Suspend() {
    if (!active) return;
    SetTerminalHeld(false);
    LeaveModes();
    LeaveProgramModes();
    active = false;
  }

  // The terminal as the shell had it: the screen given back, its modes as
  // found.
  void LeaveProgramModes() {
    Emit(ScreenGivenBack(CurrentSize().rows));
    ::tcsetattr(fileno(out), TCSADRAIN, &shellModes);
  }

  void Resume() {
    if (active || !started) return;
    ::tcsetattr(fileno(out), TCSADRAIN, &programModes);
    Write(Capability("smcup").c_str());
    if (mouseAttached) Write(mouseModes->on);
    if (altAsEscape) Write(kAltAsEscapeOn);
    active = true;
    SetTerminalHeld(true);
    Layout();
    // Given back its own size while stopped, the window is asked again.
    if (askedResize && tooSmall) Write(ResizeRequest(CurrentSize()).c_str());
    Draw();
  }

  // Puts back the modes the reader asked of the terminal.
  void LeaveModes() {
    if (mouseAttached) Write(mouseModes->off);
    if (altAsEscape) Write(kAltAsEscapeOff);
    if (!shapeReset.empty()) Write(shapeReset.c_str());
    Write(showCursor.c_str());
    writer->Invalidate();
  }

  void Shutdown() {
    if (!started) return;
    ForgetTerminalState();
    if (active) {
      LeaveModes();
      LeaveProgramModes();
      active = false;
    }
    if (askedResize) Write(ResizeTo(foundSize).c_str());
    ReleaseTerminfo();
    if (output >= 0) ::close(output);
    output = -1;
    started = false;
  }
};

CursesTerminal::CursesTerminal(const Settings& settings) : impl_(std::make_unique<Impl>()) {
  InstallSignals();
  impl_->Start(stdout, stdin, nullptr, settings);
}

CursesTerminal::CursesTerminal(std::FILE* out, std::FILE* in, const char* type, const Settings& settings)
    : impl_(std::make_unique<Impl>()) {
  impl_->Start(out, in, type, settings);
}

CursesTerminal::~CursesTerminal() { impl_->Shutdown(); }

void CursesTerminal::Present(const Screen& screen) {
  impl_->last = screen;
  impl_->Draw();
}

std::optional<InputEvent> CursesTerminal::Next(int timeoutMs) { return impl_->Next(timeoutMs); }

bool CursesTerminal::MoreArrived() const { return !impl_->ready.empty(); }

bool CursesTerminal::MouseAttached() const { return impl_->mouseAttached; }

uint32_t CursesTerminal::Ticks() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - impl_->epoch)
          .count();
  return static_cast<uint32_t>(static_cast<double>(ms) * 18.2 / 1000.0);
}

void CursesTerminal::Sleep(int ms) { impl_->Sleep(ms); }

bool CursesTerminal::ColourDisplay() const { return impl_->colour; }

void CursesTerminal::Bell() {
  if (impl_->active) impl_->Emit(Capability("bel"));
}

void CursesTerminal::Suspend() { impl_->Suspend(); }

void CursesTerminal::Resume() { impl_->Resume(); }

void CursesTerminal::Shutdown() { impl_->Shutdown(); }

void CursesTerminal::DiscardTypeAhead() { impl_->DiscardTypeAhead(); }

}  // namespace quire
