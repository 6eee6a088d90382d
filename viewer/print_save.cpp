// Printing the page or the chapter and saving the chapter, each line without
// its bars and back-quotes and ended by CR LF. Called by the pager on P,
// Alt-P and Alt-D, for chapters whose PrintEnabled flag is set.
#include "viewer/print_save.h"

#include <algorithm>
#include <string_view>

#include "book/format.h"
#include "platform/console.h"
#include "platform/file_probe.h"
#include "platform/os_file.h"
#include "platform/printer.h"
#include "platform/replace_file.h"
#include "platform/toolkit.h"
#include "viewer/chapter_state.h"

namespace quire {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kPageEnd[] = "\f\r\n";
// Typed file names are cut to this length.
constexpr size_t kMaxFileName = 16;

// What a save that cannot be made says.
const std::string kIllegalFileName = "Illegal file name ";
const std::string kNotAPlainFile = "Not a plain file: ";
constexpr std::string_view kOverTheBook = "Cannot save over the book being read";

// A stored line as it goes out: bars and back-quotes deleted and closed up,
// tildes kept, CR LF after it.
std::string OutputLine(const LineRecord& line) {
  std::string out;
  const int length = std::min<int>(line.length, kMaxLineLength);
  for (int i = 0; i < length; ++i) {
    const uint8_t c = line.text[i];
    if (c != kWordMark && c != kHighlightMark) out.push_back(static_cast<char>(c));
  }
  out += kLineEnd;
  return out;
}

// Lines first..last of the chapter, kept within the lines it holds.
template <typename Sink>
void EachOutputLine(const ChapterState& chapter, int first, int last, Sink sink) {
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(chapter.lineCount));
  for (int n = first; n <= last; ++n) sink(OutputLine(chapter.lines()[n - 1]));
}

void PrintLines(const ChapterState& chapter, PrinterState& printer, int first, int last) {
  EachOutputLine(chapter, first, last,
                 [&printer](const std::string& line) { WritePrinter(printer, line.data(), line.size()); });
}

void FormFeed(PrinterState& printer) { WritePrinter(printer, kPageEnd, sizeof kPageEnd - 1); }

}  // namespace

void OpenPrinter(PrinterState& printer) { OpenPrinterDevice(printer, PrinterTarget()); }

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

void PrintPage(Toolkit& tk, const ChapterState& chapter, PrinterState& printer, int firstLine, int lastLine) {
  if (chapter.record.PrintEnabled == 0) return;
  StartPrinter(printer);
  if (!PrinterReady(printer)) {
    MessageBar(tk, "Printer not ready");
    return;
  }
  PrintLines(chapter, printer, firstLine, lastLine);
  FormFeed(printer);
}

void PrintChapter(Toolkit& tk, const ChapterState& chapter, PrinterState& printer) {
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
  PrintLines(chapter, printer, 1, chapter.lineCount);
  CloseWindow(tk);
  FormFeed(printer);
}

void SaveChapter(Toolkit& tk, const ChapterState& chapter, const OsFile& book) {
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
  if (!ValidFileName(tk, name)) return;
  std::string text;
  EachOutputLine(chapter, 1, chapter.lineCount, [&text](const std::string& line) { text += line; });
  // A new file takes the name in one step, so that a save that fails leaves
  // what was there whole; a link at the name is replaced, never followed.
  switch (ReplaceFileContents(name, text.data(), text.size(), IdentityOfOpenFile(book.fd()))) {
    case ReplaceOutcome::Written: break;
    case ReplaceOutcome::NotRegular: MessageBar(tk, kNotAPlainFile + name); break;
    case ReplaceOutcome::KeptFile: MessageBar(tk, kOverTheBook); break;
    case ReplaceOutcome::DirectoryClosed: MessageBar(tk, kIllegalFileName + name); break;
  }
}

bool ValidFileName(Toolkit& tk, const std::string& name) {
  if (HasWildcards(tk, name)) return false;
  if (FileExists(name)) return true;
  if (!ProbeCreateFile(name)) {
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
