// The mistakes of a quire-bind command line, told in the tool's own words:
// an option that no command takes (with the one meant, when one is near), a
// flag given a value, and what the option parser refuses (an option missing
// or given twice, an argument too many), said as the rest of the tool says
// things.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace quire::bind {

// What is wrong with the arguments of `command` (args[0] is its name), read
// before the parser sees them: an unknown option, or a value given to a
// flag. Nothing when neither.
std::optional<std::string> OptionMistake(const CLI::App& command, const std::vector<std::string>& args);

// The parser's refusal in the tool's words.
std::string ParseErrorMessage(const CLI::ParseError& error);

}  // namespace quire::bind
