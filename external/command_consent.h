// Whether the book's commands may run. A bound book reading itself is a
// program its user chose to run, and runs its commands as it always has. A
// book the unbound reader reads from another file is not: before the first
// of its commands runs, a window shows the command line and asks; Y lets
// this one and every later one of the run go, N or Esc none of them, each
// then having no effect, as a command that fails. The user can also give the
// answer in advance (--run-commands, QUIRE_RUN_COMMANDS=1). The command
// runner asks it before every command; the entry sets where a run starts.
#pragma once

#include <string>
#include <string_view>

#include "screen/toolkit.h"

namespace quire {

struct CommandConsent {
  enum class State { Given, Ask, Refused };
  State state = State::Given;
};

// The window's texts, above and below the command line.
inline constexpr char kConsentHeading[] = "This book wants to run a command on your computer:";
inline constexpr char kConsentQuestion[] = "Run it and the book's other commands?  Y = yes   N or Esc = no";

// The command line as the window shows it: every byte that is not a plain
// printable ASCII character (a control character, DEL, any byte of 128 or
// more, which code page 437 would draw as a letter, a line or a blank) as
// its value in two hex digits between angle brackets, "<FF>", "<0A>".
std::string VisibleCommandLine(std::string_view commandLine);

// True when the command line may run: consent was given, or is given now in
// the window. False when it was refused, now or before.
bool ConsentToRun(CommandConsent& consent, Toolkit& tk, const std::string& commandLine);

}  // namespace quire
