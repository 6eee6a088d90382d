// Printing the page or the chapter without its marks, and saving the chapter
// to a named text file. The pager calls them on P, Alt-P and Alt-D;
// start-up opens the printer.
#pragma once

#include <cstdint>
#include <string>

namespace quire {

struct Program;

void PrintPage(Program& p, int firstLine, int lastLine);
void PrintChapter(Program& p);
void SaveChapter(Program& p);
bool PrinterReady(Program& p);
int PrinterStatus(Program& p);
// The printer service's status byte as 0 ready, 1 out of paper, 2 not
// selected, 3 busy, 4 I/O error.
int DecodePrinterStatus(uint8_t status);
bool ValidFileName(Program& p, const std::string& name);
bool HasWildcards(Program& p, const std::string& name);

// Opens the printer device for the run (start-up), and closes it at the end.
void OpenPrinter(Program& p);
void ClosePrinter(Program& p);

}  // namespace quire
