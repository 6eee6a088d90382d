// Printing the page or the chapter without its marks, and saving the chapter
// to a named text file. The pager calls them on P, Alt-P and Alt-D;
// start-up opens the printer.
#pragma once

#include <cstdint>
#include <string>

#include "system/os_file.h"

namespace quire {

struct ChapterState;
struct PrinterState;
struct Settings;
struct Toolkit;

// The form of text that leaves the reader for a file or a spooler, read once
// at start-up. By default (QUIRE_TEXT unset) it is the locale's character
// set with LF line ends; QUIRE_TEXT=cp437 keeps the book's own bytes and CR
// LF. A printer device always gets the book's own form, as printers take it.
// A saved chapter's typed name (code page 437, as the prompt takes it) is
// turned into the same character set.
struct TextOutput {
  bool stored = true;   // the book's bytes and CR LF
  std::string codeset;  // else this character set, and LF
};

// The form the settings ask for (QUIRE_TEXT), in the locale's character
// set unless it is the book's own.
TextOutput TextOutputOf(const Settings& settings);

// Each prints or saves lines of the open chapter, and says on the screen
// when it cannot. A save never goes over `book`, the file the book is read
// from, nor through a link, nor to anything but a plain file.
void PrintPage(Toolkit& tk, const ChapterState& chapter, PrinterState& printer, const TextOutput& text,
               int firstLine, int lastLine);
void PrintChapter(Toolkit& tk, const ChapterState& chapter, PrinterState& printer, const TextOutput& text);
void SaveChapter(Toolkit& tk, const ChapterState& chapter, const OsFile& book, const TextOutput& text);
bool PrinterReady(const PrinterState& printer);
int PrinterStatus(const PrinterState& printer);
// The printer service's status byte as 0 ready, 1 out of paper, 2 not
// selected, 3 busy, 4 I/O error.
int DecodePrinterStatus(uint8_t status);
// The name checks of saving: `name` as typed (and shown in the messages),
// `path` the file name it stands for.
bool ValidFileName(Toolkit& tk, const std::string& name, const std::string& path);
bool HasWildcards(Toolkit& tk, const std::string& name);

// Opens the printer device the settings name for the run (start-up), never
// the book being read, and closes it at the end.
void OpenPrinter(PrinterState& printer, const Settings& settings, const OsFile& book);
void ClosePrinter(PrinterState& printer);

}  // namespace quire
