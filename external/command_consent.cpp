// The question before a foreign book's first command; see
// command_consent.h. Called by RunCommand.
#include "external/command_consent.h"

#include <algorithm>
#include <string_view>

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

bool AskConsent(Toolkit& tk, std::string_view commandLine) {
  const int commandRows =
      static_cast<int>(std::max<size_t>(1, (commandLine.size() + kTextWidth - 1) / kTextWidth));
  // Frame, heading, blank, the command, blank, question, frame.
  const int bottom = kTop + commandRows + 5;
  OpenWindow(tk, kLeft, kTop, kRight, bottom, kFg, kBg, kFrame);
  HideCursor(tk);
  WriteCentred(tk, kLeft, kRight, kTop + 1, kFg, kBg, kConsentHeading);
  for (int row = 0; row < commandRows; ++row) {
    const size_t from = static_cast<size_t>(row) * kTextWidth;
    if (from >= commandLine.size()) break;
    WriteAt(tk, kTextColumn, kTop + 3 + row, 15, kBg, commandLine.substr(from, kTextWidth));
  }
  WriteCentred(tk, kLeft, kRight, bottom - 1, kFg, kBg, kConsentQuestion);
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

bool ConsentToRun(CommandConsent& consent, Toolkit& tk, const std::string& commandLine) {
  if (consent.state == CommandConsent::State::Ask) {
    consent.state =
        AskConsent(tk, commandLine) ? CommandConsent::State::Given : CommandConsent::State::Refused;
  }
  return consent.state == CommandConsent::State::Given;
}

}  // namespace quire
