// The terminal reader's entry (the web edition has its own,
// web/web_main.cpp). It reads its settings from the environment, once, and
// its command line (a bound book reads its own file; the unbound reader the
// book file it is given, or prints its usage or version), then builds the
// Program with those settings on the curses terminal and runs it;
// RunReader gives the terminal back however the run ends. Without a
// terminal that can show the book it says so on standard error and ends
// with its own exit code, having written nothing to standard output.
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/launch.h"
#include "app/program.h"
#include "app/reader_main.h"
#include "app/stamp.h"
#include "system/file_names.h"
#include "system/quoted_name.h"
#include "system/settings.h"
#include "term/curses_terminal.h"

namespace {

// Exit code of a run that found no terminal it can show the book on.
constexpr int kNoTerminal = 3;

// The one line that says why the book cannot be shown and how to read it
// without a terminal.
std::string RefusalText(const std::string& program, const quire::TerminalRefused& refused) {
  using Reason = quire::TerminalRefused::Reason;
  constexpr const char* kWithout = "; to read the book without a terminal, use quire-bind extract";
  switch (refused.reason) {
    case Reason::NotATerminal:
      return program + ": needs a terminal to show the book; to read it without one, use quire-bind extract";
    case Reason::NoType:
      return program + ": no terminal type is set in TERM, so the cursor cannot be placed" + kWithout;
    case Reason::NoDescription:
      return program + ": the terminal type " + quire::QuotedName(refused.type) +
             " is not described on this system" + kWithout;
    case Reason::CannotOpenFiles:
      return program + ": cannot read the description of the terminal type " +
             quire::QuotedName(refused.type) + ": " + std::strerror(refused.error) + kWithout;
    case Reason::CannotPlaceCursor:
      return program + ": the terminal type " + quire::QuotedName(refused.type) + " cannot place the cursor" +
             kWithout;
  }
  return program + ": " + refused.what();
}

}  // namespace

int main(int argc, char** argv) {
  using quire::Launch;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const quire::Settings settings = quire::ReadSettings();
  const quire::BookStartFinder finder = [](quire::OsFile& file) { return quire::FindBookStart(file); };
  Launch launch =
      quire::PlanLaunch(args, quire::BookStartOffset(),
                        quire::OpenProgramFile(argc > 0 ? argv[0] : nullptr, settings.commandPath), finder,
                        settings.runCommands);
  switch (launch.action) {
    case Launch::Action::Usage:
    case Launch::Action::Version:
      std::fputs(launch.text.c_str(), launch.exitCode == 0 ? stdout : stderr);
      return launch.exitCode;
    case Launch::Action::Refuse: std::fputs(launch.text.c_str(), stderr); return launch.exitCode;
    case Launch::Action::Read: break;
  }

  try {
    auto program = std::make_unique<quire::Program>(settings);
    if (launch.askBeforeCommands) program->consent.state = quire::CommandConsent::State::Ask;
    quire::CursesTerminal terminal(settings);
    return quire::RunReader(*program, terminal, launch.readerArgs, std::move(launch.book), launch.programPath,
                            launch.bookStart);
  } catch (const quire::TerminalRefused& refused) {
    const std::string program =
        quire::PlainOrQuotedName(quire::BaseName(argc > 0 && argv[0] != nullptr ? argv[0] : "quire"));
    std::fputs((RefusalText(program, refused) + "\n").c_str(), stderr);
    return kNoTerminal;
  } catch (const std::exception& e) {
    std::fputs((std::string("quire: ") + e.what() + "\n").c_str(), stderr);
    return 1;
  }
}
