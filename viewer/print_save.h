// Printing the page or the chapter without its marks, and saving the chapter
// to a named text file. The pager calls them on P, Alt-P and Alt-D;
// start-up opens the printer.
#pragma once

#include <cstdint>
#include <string>

namespace quire {

class OsFile;
struct ChapterState;
struct PrinterState;
struct Toolkit;

// Each prints or saves lines of the open chapter, and says on the screen
// when it cannot. A save never goes over `book`, the file the book is read
// from, nor through a link, nor to anything but a plain file.
void PrintPage(Toolkit& tk, const ChapterState& chapter, PrinterState& printer, int firstLine, int lastLine);
void PrintChapter(Toolkit& tk, const ChapterState& chapter, PrinterState& printer);
void SaveChapter(Toolkit& tk, const ChapterState& chapter, const OsFile& book);
bool PrinterReady(const PrinterState& printer);
int PrinterStatus(const PrinterState& printer);
// The printer service's status byte as 0 ready, 1 out of paper, 2 not
// selected, 3 busy, 4 I/O error.
int DecodePrinterStatus(uint8_t status);
bool ValidFileName(Toolkit& tk, const std::string& name);
bool HasWildcards(Toolkit& tk, const std::string& name);

// Opens the printer device for the run (start-up), and closes it at the end.
void OpenPrinter(PrinterState& printer);
void ClosePrinter(PrinterState& printer);

}  // namespace quire
