// The command line's mistakes in the tool's words; see command_line.h.
#include "tools/bind/command_line.h"

#include <cctype>

#include "system/quoted_name.h"
#include "tools/bind/manifest_keys.h"

namespace quire::bind {
namespace {

// Every name the command's options go by, "-o" and "--output" alike.
std::vector<std::string> OptionNames(const CLI::App& command) {
  // Nearest chooses its suggestion from these, so they carry their dashes just as the user would
  // type them; the parser keeps names without them.
  std::vector<std::string> names = {"-h", "--help"};
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& s : option->get_snames()) names.push_back("-" + s);
    for (const std::string& l : option->get_lnames()) names.push_back("--" + l);
  }
  return names;
}

// Only a whole name matches, dashes included. Positional arguments have neither short nor long
// names, so they are never found here, and nullptr means the option is unknown.
const CLI::Option* FindOption(const CLI::App& command, const std::string& name) {
  for (const CLI::Option* option : command.get_options()) {
    for (const std::string& s : option->get_snames()) {
      if (name == "-" + s) return option;
    }
    for (const std::string& l : option->get_lnames()) {
      if (name == "--" + l) return option;
    }
  }
  return nullptr;
}

// The word between two markers of the parser's message: "--output" of
// "--output is required".
std::string Before(const std::string& text, const std::string& marker) {
  const size_t at = text.find(marker);
  // Without the marker the whole text comes back, so a message worded otherwise is still shown.
  return at == std::string::npos ? text : text.substr(0, at);
}

// How to give what is missing, by the name the parser uses for it.
std::string WhatToGive(const std::string& name) {
  if (name == "--output") return "-o OUT, the file to write";
  if (name == "--dir") return "-d DIR, the directory to write into";
  if (name == "BOOK") return "BOOK.toml, the book's manifest";
  if (name == "FILE") return "FILE, the book file to read";
  if (name == "DIR") return "DIR, the directory to write into";
  // Any other name is passed on as the parser gave it.
  return name;
}

}  // namespace

// Walks the arguments in order and returns the first mistake. It has to follow the parser's idea
// of which arguments are values, or a value that begins with a dash would be taken for an option.
std::optional<std::string> OptionMistake(const CLI::App& command, const std::vector<std::string>& args) {
  const std::string& name = command.get_name();
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    // A lone "-" and an empty argument are not options.
    if (arg.size() < 2 || arg[0] != '-') continue;
    const bool longOption = arg[1] == '-';
    const size_t equals = longOption ? arg.find('=') : std::string::npos;
    // "--output=x" gives the option "--output" and "-ox" gives "-o", both with the value attached;
    // "--output" alone gives itself with nothing attached.
    const std::string option = longOption ? arg.substr(0, equals) : arg.substr(0, 2);
    const bool attached = longOption ? equals != std::string::npos : arg.size() > 2;
    if (option == "-h" || option == "--help") continue;
    const CLI::Option* found = FindOption(command, option);
    if (found == nullptr) {
      const std::string meant = Nearest(option, OptionNames(command));
      std::string message = "unknown option ";
      message.append(QuotedName(option)).append(" for ").append(name);
      if (meant.empty()) {
        message.append("; see quire-bind ").append(name).append(" --help");
      } else {
        message.append("; did you mean '").append(meant).append("'?");
      }
      return message;
    }
    // An option that expects no values at all is a flag.
    const bool flag = found->get_expected_max() == 0;
    if (flag && attached)
      return std::string("'")
          .append(option)
          .append("' takes no value: write ")
          .append(option)
          .append(" alone, or leave it out");
    // In "-o -x" the second word is the file to write, so it is stepped over and not looked up.
    if (!flag && !attached) ++i;  // its value
  }
  return std::nullopt;
}

std::string ParseErrorMessage(const CLI::ParseError& error) {
  const std::string text = error.what();
  // Both the type and the wording are tested, here and below, because the names are cut out of the
  // parser's text. A message that fits no case falls through to the end.
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr &&
      text.find(" is required") != std::string::npos)
    return "missing " + WhatToGive(Before(text, " is required"));
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    const std::string option = Before(text, ":");
    if (text.find("At Most") != std::string::npos)
      return QuotedName(option) + " is given twice: give it once";
    if (text.find("missing") != std::string::npos) return QuotedName(option) + " needs a value";
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const size_t colon = text.find(": ");
    // The argument is what follows the first colon and space.
    const std::string extra = colon == std::string::npos ? text : text.substr(colon + 2);
    return QuotedName(extra) + " is one argument too many: each command takes one file";
  }
  if (dynamic_cast<const CLI::RequiresError*>(&error) != nullptr) {
    const std::string option = Before(text, " requires ");
    const size_t at = text.find(" requires ");
    // " requires " is ten characters long, so "--a requires --b" gives "--a" before it and "--b"
    // after it.
    const std::string needed = at == std::string::npos ? "" : text.substr(at + 10);
    return "'" + option + "' goes with '" + needed + "': give " + needed + " too, or leave " + option +
           " out";
  }
  std::string message = text;
  // The first letter is lowered to follow the "error: " label. The cast is needed because tolower
  // is undefined for negative char values.
  if (!message.empty()) message[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(message[0])));
  return message;
}

}  // namespace quire::bind
