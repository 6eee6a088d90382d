// Printing the page or the chapter and saving the chapter, each line without
// its bars and back-quotes and ended by CR LF. Called by the pager on P,
// Alt-P and Alt-D, for chapters whose PrintEnabled flag is set.
#include "viewer/print_save.h"

#include <algorithm>

#include "app/program.h"
#include "book/format.h"
#include "platform/console.h"
#include "platform/file_probe.h"
#include "platform/os_file.h"
#include "platform/toolkit.h"

namespace quire {

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kPageEnd[] = "\f\r\n";
// Typed file names are cut to this length.
constexpr size_t kMaxFileName = 16;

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
void EachOutputLine(const Program& p, int first, int last, Sink sink) {
  first = std::max(first, 1);
  last = std::min(last, static_cast<int>(p.chapter.lineCount));
  for (int n = first; n <= last; ++n) sink(OutputLine(p.chapter.lines()[n - 1]));
}

void PrintLines(Program& p, int first, int last) {
  EachOutputLine(p, first, last,
                 [&p](const std::string& line) { WritePrinter(p.printer, line.data(), line.size()); });
}

void FormFeed(Program& p) { WritePrinter(p.printer, kPageEnd, sizeof kPageEnd - 1); }

}  // namespace

void OpenPrinter(Program& p) { OpenPrinterDevice(p.printer, PrinterTarget()); }

void ClosePrinter(Program& p) { ClosePrinterDevice(p.printer); }

int PrinterStatus(Program& p) { return DecodePrinterStatus(PrinterStatusByte(p.printer)); }

int DecodePrinterStatus(uint8_t s) {
  if ((s & 184) == 144) return 0;
  if ((s & 32) != 0) return 1;
  if ((s & 16) == 0) return 2;
  if ((s & 128) == 0) return 3;
  return 4;
}

bool PrinterReady(Program& p) { return PrinterStatus(p) == 0; }

void PrintPage(Program& p, int firstLine, int lastLine) {
  if (p.chapter.settings.PrintEnabled == 0) return;
  if (!PrinterReady(p)) {
    MessageBar(p.tk, "Printer not ready");
    return;
  }
  PrintLines(p, firstLine, lastLine);
  FormFeed(p);
}

void PrintChapter(Program& p) {
  if (p.chapter.settings.PrintEnabled == 0) return;
  if (!PrinterReady(p)) {
    MessageBar(p.tk, "Printer not ready");
    return;
  }
  OpenWindow(p.tk, 1, 20, 25, 20, 14, 4, 0);
  WriteCentred(p.tk, 1, 25, 20, 14, 4, "Printing.. ");
  // The notice must be on the terminal while the lines go out, before the
  // next wait for a key would show it.
  ShowScreenNow(p.tk);
  PrintLines(p, 1, p.chapter.lineCount);
  CloseWindow(p.tk);
  FormFeed(p);
}

void SaveChapter(Program& p) {
  const ChapterSettings& s = p.chapter.settings;
  if (s.PrintEnabled == 0) return;
  OpenWindow(p.tk, 1, 20, 25, 20, s.StatusFg, s.StatusBg, 0);
  WriteAt(p.tk, 1, 20, s.StatusFg, s.StatusBg, "Filename : ");
  PlaceCursor(p.tk, 11, 20);
  // The cursor shows where typing goes, as at the find prompt; closing the
  // window hides it again.
  ShowCursor(p.tk);
  SetColours(p.tk, s.StatusFg, s.StatusBg);
  std::string name = ReadTypedLine(p.tk);
  if (name.size() > kMaxFileName) name.resize(kMaxFileName);
  CloseWindow(p.tk);
  if (name.empty()) return;
  if (!ValidFileName(p, name)) return;
  OsFile file(name, OsFile::Mode::CreateTruncate);
  EachOutputLine(p, 1, p.chapter.lineCount,
                 [&file](const std::string& line) { file.Write(line.data(), line.size()); });
  file.Close();
}

bool ValidFileName(Program& p, const std::string& name) {
  if (HasWildcards(p, name)) return false;
  if (FileExists(name)) return true;
  if (!ProbeCreateFile(name)) {
    MessageBar(p.tk, "Illegal file name " + name);
    return false;
  }
  return true;
}

bool HasWildcards(Program& p, const std::string& name) {
  if (name.find_first_of("*?") == std::string::npos) return false;
  MessageBar(p.tk, "Wild cards are not supported.");
  return true;
}

}  // namespace quire
