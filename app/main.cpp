// The reader's entry. It reads its command line (a bound book reads its own
// file; the unbound reader the book file it is given, or prints its usage or
// version), then builds the Program on the curses terminal and runs it;
// RunReader gives the terminal back however the run ends.
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/launch.h"
#include "app/program.h"
#include "app/reader_main.h"
#include "app/stamp.h"
#include "platform/curses_terminal.h"

namespace {

// The real path of the running program, which a bound book reads itself
// from.
std::string SelfPath(const char* argv0) {
  std::error_code error;
  std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
  if (error) path = std::filesystem::absolute(argv0, error);
  return path.string();
}

}  // namespace

int main(int argc, char** argv) {
  using quire::Launch;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Launch launch = quire::PlanLaunch(args, quire::BookStartOffset(),
                                          SelfPath(argc > 0 ? argv[0] : "quire"),
                                          quire::FindBookStart, quire::RunCommandsSetting());
  switch (launch.action) {
    case Launch::Action::Usage:
    case Launch::Action::Version:
      (launch.exitCode == 0 ? std::cout : std::cerr) << launch.text;
      return launch.exitCode;
    case Launch::Action::Refuse:
      std::cerr << launch.text;
      return launch.exitCode;
    case Launch::Action::Read:
      break;
  }

  try {
    auto program = std::make_unique<quire::Program>();
    if (launch.askBeforeCommands) program->consent.state = quire::CommandConsent::State::Ask;
    quire::CursesTerminal terminal;
    return quire::RunReader(*program, terminal, launch.readerArgs, launch.programPath,
                            launch.bookStart);
  } catch (const std::exception& e) {
    std::cerr << "quire: " << e.what() << "\n";
    return 1;
  }
}
