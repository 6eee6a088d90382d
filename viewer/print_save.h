// Printing the page or the chapter without its marks, and saving the chapter
// to a named text file.
#pragma once

#include <string>

namespace quire {

struct Program;

void PrintPage(Program& p, int firstLine, int lastLine);
void PrintChapter(Program& p);
void SaveChapter(Program& p);
bool PrinterReady(Program& p);
int PrinterStatus(Program& p);
bool ValidFileName(Program& p, const std::string& name);
bool HasWildcards(Program& p, const std::string& name);

}  // namespace quire
