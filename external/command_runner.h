// Running a book's command line through the command interpreter, with the
// terminal handed to the program and the reader's own directory restored.
#pragma once

#include <string>

namespace quire {

struct Program;

void RunCommand(Program& p, const std::string& command);
void ApplyProgramSwitch(std::string& command);
void RunDirect(Program& p, const std::string& command);

}  // namespace quire
