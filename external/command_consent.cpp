// The question before a foreign book's first command; see
// command_consent.h. Called by RunCommand.
#include "external/command_consent.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "screen/console.h"
#include "screen/toolkit.h"

namespace quire {

namespace {

// The window spans the screen, so that a command of the 78 characters a
// book passes shows on one row with a margin, and a longer one on up to four
// rows: the user sees all of what would run, nothing cut away.
constexpr int kLeft = 1;
constexpr int kRight = 80;
constexpr int kTop = 8;
constexpr int kTextColumn = 3;
constexpr size_t kTextWidth = 76;
constexpr int kFg = 14;  // yellow on red, the colours of the message bar
constexpr int kBg = 4;
constexpr int kFrame = 2;

// The rows around the command: frame, heading, blank; blank, question,
// frame.
constexpr int kRowsAround = 6;

bool AskConsent(Toolkit& tk, std::string_view commandLine) {
  const std::string shown = VisibleCommandLine(commandLine);
  const int commandRows = static_cast<int>(std::max<size_t>(1, (shown.size() + kTextWidth - 1) / kTextWidth));
  // A command made long by its escapes moves the window up to keep it whole.
  const int top = std::max(1, std::min(kTop, tk.screen.rows - commandRows - kRowsAround + 1));
  const int bottom = top + commandRows + kRowsAround - 1;
  OpenWindow(tk, kLeft, top, kRight, bottom, kFg, kBg, kFrame);
  HideCursor(tk);
  WriteCentred(tk, kLeft, kRight, top + 1, kFg, kBg, kConsentHeading);
  for (int row = 0; row < commandRows; ++row) {
    const size_t from = static_cast<size_t>(row) * kTextWidth;
    if (from >= shown.size()) break;
    WriteAt(tk, kTextColumn, top + 3 + row, 15, kBg, shown.substr(from, kTextWidth));
  }
  WriteCentred(tk, kLeft, kRight, bottom - 1, kFg, kBg, kConsentQuestion);
  // Only a key typed with the window in sight answers it: what was typed
  // before (a "y" typed ahead while the book started) is dropped once the
  // window is shown.
  ShowScreenNow(tk);
  FlushKeyboard(tk);
  bool given = false;
  for (;;) {
    const uint8_t code = ReadKey(tk);
    if (code == 'Y' || code == 'y') {
      given = true;
      break;
    }
    if (code == 'N' || code == 'n' || code == key::kEsc) break;
  }
  CloseWindow(tk);
  return given;
}

}  // namespace

std::string VisibleCommandLine(std::string_view commandLine) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char c : commandLine) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      shown += '<';
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
      shown += '>';
    }
  }
  return shown;
}

bool ConsentToRun(CommandConsent& consent, Toolkit& tk, const std::string& commandLine) {
  if (consent.state == CommandConsent::State::Ask) {
    consent.state =
        AskConsent(tk, commandLine) ? CommandConsent::State::Given : CommandConsent::State::Refused;
  }
  return consent.state == CommandConsent::State::Given;
}

}  // namespace quire
