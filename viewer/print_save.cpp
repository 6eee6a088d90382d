// Printing the page or the chapter and saving the chapter, each line without
// its bars and back-quotes. A printer device gets the book's own bytes with
// CR LF after each line; a file or a spooler gets them in the locale's
// character set with LF, unless QUIRE_TEXT=cp437 keeps the book's form
// there too. Called by the pager on P, Alt-P and Alt-D, for chapters whose
// PrintEnabled flag is set.
#include "viewer/print_save.h"

#include <algorithm>
#include <string_view>

#include "book/format.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/cp437.h"
#include "system/file_probe.h"
#include "system/os_file.h"
#include "system/printer.h"
#include "system/replace_file.h"
#include "system/text.h"
#include "viewer/chapter_state.h"

namespace quire {

namespace {

// Typed file names are cut to this length.
constexpr size_t kMaxFileName = 16;

// What a save that cannot be made says.
const std::string kIllegalFileName = "Illegal file name ";
const std::string kNotAPlainFile = "Not a plain file: ";
constexpr std::string_view kOverTheBook = "Cannot save over the book being read";

// How lines go to one target: the book's bytes and CR LF, or text in a
// character set and LF.
struct LineForm {
  bool stored;
  const std::string& codeset;
  std::string_view lineEnd() const { return stored ? "\r\n" : "\n"; }
  std::string Text(std::string_view bytes) const {
    return stored ? std::string(bytes) : Cp437ToCharset(bytes, codeset);
  }
};

LineForm FormFor(const TextOutput& text, bool device) { return {text.stored || device, text.codeset}; }

// The typed name in the character set file names are made in. A letter the
// set lacks takes its ASCII form, but never a "/" (of "1/2") that would
// send the file into a directory; a typed "/" stays one.
std::string FileNameIn(const LineForm& form, const std::string& typed) {
  if (form.stored) return typed;
  std::string name;
  for (const char c : typed) {
    std::string part = form.Text(std::string_view(&c, 1));
    if (c != '/') std::replace(part.begin(), part.end(), '/', '-');
    name += part;
  }
  return name;
}

// A stored line as it goes out: bars and back-quotes deleted and closed up,
// tildes kept, the target's line end after it.
std::string OutputLine(const LineRecord& line, const LineForm& form) {
  std::string bytes;
  const int length = std::min<int>(line.length, kMaxLineLength);
  for (int i = 0; i < length; ++i) {
    const uint8_t c = line.text[i];
    if (c != kWordMark && c != kHighlightMark) bytes.push_back(static_cast<char>(c));
  }
  std::string out = form.Text(bytes);
  out += form.lineEnd();
  return out;
}

// Lines first..last of the chapter, kept within the lines it holds.
template <typename Sink>
void EachOutputLine(const ChapterState& chapter, const LineForm& form, int first, int last, Sink sink) {
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(chapter.lineCount));
  for (int n = first; n <= last; ++n) sink(OutputLine(chapter.lines()[n - 1], form));
}

void PrintLines(const ChapterState& chapter, PrinterState& printer, const LineForm& form, int first,
                int last) {
  EachOutputLine(chapter, form, first, last,
                 [&printer](const std::string& line) { WritePrinter(printer, line.data(), line.size()); });
}

// A form feed, then a line end.
void FormFeed(PrinterState& printer, const LineForm& form) {
  std::string end = "\f";
  end += form.lineEnd();
  WritePrinter(printer, end.data(), end.size());
}

}  // namespace

TextOutput TextOutputOf(const Settings& settings) {
  if (settings.textAsStored) return {true, std::string()};
  return {false, LocaleCharset()};
}

void OpenPrinter(PrinterState& printer, const Settings& settings, const OsFile& book) {
  OpenPrinterDevice(printer, PrinterTarget(settings), IdentityOfOpenFile(book.fd()));
}

void ClosePrinter(PrinterState& printer) { ClosePrinterDevice(printer); }

int PrinterStatus(const PrinterState& printer) { return DecodePrinterStatus(PrinterStatusByte(printer)); }

int DecodePrinterStatus(uint8_t s) {
  if ((s & 184) == 144) return 0;
  if ((s & 32) != 0) return 1;
  if ((s & 16) == 0) return 2;
  if ((s & 128) == 0) return 3;
  return 4;
}

bool PrinterReady(const PrinterState& printer) { return PrinterStatus(printer) == 0; }

void PrintPage(Toolkit& tk, const ChapterState& chapter, PrinterState& printer, const TextOutput& text,
               int firstLine, int lastLine) {
  if (chapter.record.PrintEnabled == 0) return;
  StartPrinter(printer);
  if (!PrinterReady(printer)) {
    MessageBar(tk, "Printer not ready");
    return;
  }
  const LineForm form = FormFor(text, printer.device);
  PrintLines(chapter, printer, form, firstLine, lastLine);
  FormFeed(printer, form);
}

void PrintChapter(Toolkit& tk, const ChapterState& chapter, PrinterState& printer, const TextOutput& text) {
  if (chapter.record.PrintEnabled == 0) return;
  StartPrinter(printer);
  if (!PrinterReady(printer)) {
    MessageBar(tk, "Printer not ready");
    return;
  }
  OpenWindow(tk, 1, 20, 25, 20, 14, 4, 0);
  WriteCentred(tk, 1, 25, 20, 14, 4, "Printing.. ");
  // The notice must be on the terminal while the lines go out, before the
  // next wait for a key would show it.
  ShowScreenNow(tk);
  const LineForm form = FormFor(text, printer.device);
  PrintLines(chapter, printer, form, 1, chapter.lineCount);
  CloseWindow(tk);
  FormFeed(printer, form);
}

void SaveChapter(Toolkit& tk, const ChapterState& chapter, const OsFile& book, const TextOutput& text) {
  const ChapterRecord& s = chapter.record;
  if (s.PrintEnabled == 0) return;
  OpenWindow(tk, 1, 20, 25, 20, s.StatusFg, s.StatusBg, 0);
  WriteAt(tk, 1, 20, s.StatusFg, s.StatusBg, "Filename : ");
  PlaceCursor(tk, 11, 20);
  // The cursor shows where typing goes, as at the find prompt; closing the
  // window hides it again.
  ShowCursor(tk);
  SetColours(tk, s.StatusFg, s.StatusBg);
  std::string name = ReadTypedLine(tk);
  if (name.size() > kMaxFileName) name.resize(kMaxFileName);
  CloseWindow(tk);
  if (name.empty()) return;
  // The name as typed, in the character set file names are made in.
  const LineForm form = FormFor(text, false);
  const std::string path = FileNameIn(form, name);
  if (!ValidFileName(tk, name, path)) return;
  std::string out;
  EachOutputLine(chapter, form, 1, chapter.lineCount, [&out](const std::string& line) { out += line; });
  // A new file takes the name in one step, so that a save that fails leaves
  // what was there whole; a link at the name is replaced, never followed.
  switch (ReplaceFileContents(path, out.data(), out.size(), IdentityOfOpenFile(book.fd()))) {
    case ReplaceOutcome::Written: break;
    case ReplaceOutcome::NotRegular: MessageBar(tk, kNotAPlainFile + name); break;
    case ReplaceOutcome::KeptFile: MessageBar(tk, kOverTheBook); break;
    case ReplaceOutcome::DirectoryClosed: MessageBar(tk, kIllegalFileName + name); break;
  }
}

bool ValidFileName(Toolkit& tk, const std::string& name, const std::string& path) {
  if (HasWildcards(tk, name)) return false;
  if (FileExists(path)) return true;
  if (!ProbeCreateFile(path)) {
    MessageBar(tk, kIllegalFileName + name);
    return false;
  }
  return true;
}

bool HasWildcards(Toolkit& tk, const std::string& name) {
  if (name.find_first_of("*?") == std::string::npos) return false;
  MessageBar(tk, "Wild cards are not supported.");
  return true;
}

}  // namespace quire
