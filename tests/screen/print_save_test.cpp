// Printing and saving through the pager's keys, with a file standing for the
// printer: what goes out, what is shown, and what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "platform/headless_terminal.h"
#include "platform/io_error.h"
#include "platform/toolkit.h"
#include "support/scratch_dir.h"
#include "viewer/pager.h"
#include "viewer/print_save.h"

namespace quire {
namespace {

namespace fs = std::filesystem;

// A headless terminal that keeps every presented screen and, for each, how
// many bytes the printer file held at that moment.
class WatchingTerminal : public HeadlessTerminal {
 public:
  void Present(const Screen& screen) override {
    HeadlessTerminal::Present(screen);
    shown.push_back(screen);
    std::error_code ec;
    const auto size = printerFile.empty() ? 0 : fs::file_size(printerFile, ec);
    printerSizes.push_back(ec ? 0 : size);
  }
  // Whether some presented screen showed `text` at `column` of `row`
  // (anywhere in the row for column 0).
  bool Showed(const std::string& text, int column, int row) const {
    for (const Screen& s : shown) {
      const std::string r = RowOf(s, row);
      if (column == 0 ? r.find(text) != std::string::npos
                      : r.compare(static_cast<size_t>(column - 1), text.size(), text) == 0) {
        return true;
      }
    }
    return false;
  }
  static std::string RowOf(const Screen& s, int row) {
    std::string out;
    for (int c = 1; c <= Screen::kColumns; ++c) out.push_back(static_cast<char>(s.at(c, row).ch));
    return out;
  }
  std::vector<Screen> shown;
  std::vector<uintmax_t> printerSizes;
  fs::path printerFile;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrintSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitToolkit(p_.tk, term_);
    printer_ = dir_ / "printer.out";
    term_.printerFile = printer_;
    OpenPrinterDevice(p_.printer, printer_.string());
  }
  void TearDown() override {
    ClosePrinter(p_.printer);
  }

  // The chapter's lines, printing enabled unless told otherwise.
  void SetChapter(const std::vector<std::string>& lines, bool printing = true) {
    p_.chapter.lineBlock = ArenaBlock(p_.arena, sizeof(LineRecord) * kMaxChapterLines);
    for (size_t i = 0; i < lines.size(); ++i) {
      LineRecord& r = p_.chapter.lines()[i];
      r.length = static_cast<uint8_t>(lines[i].size());
      std::memcpy(r.text, lines[i].data(), lines[i].size());
    }
    p_.chapter.lineCount = static_cast<uint16_t>(lines.size());
    ChapterRecord& s = p_.chapter.record;
    s.PrintEnabled = printing ? 1 : 0;
    s.TextFg = 7;
    s.TextBg = 1;
    s.StatusFg = 0;
    s.StatusBg = 3;
    s.HyperFg = 14;
    s.HighlightFg = 15;
  }
  // Runs the pager over the keys, then leaves it with Esc.
  void Pager(const std::function<void(HeadlessTerminal&)>& keys) {
    keys(term_);
    term_.Code(key::kEsc);
    RunPager(p_.Pager());
  }

  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> lines;
    for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
    return lines;
  }
  static std::string Printed(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += "line " + std::to_string(i) + "\r\n";
    return out;
  }

  test::InScratchDir scratch_;
  fs::path dir_ = scratch_.path();
  fs::path printer_;
  WatchingTerminal term_;
  Program p_;
};

TEST_F(PrintSaveTest, PrintsExactlyThePageWithoutItsMarks) {
  std::vector<std::string> lines = Numbered(30);
  lines[1] = "a |word| and `quoted` text";
  lines[2] = "~a literal line";
  SetChapter(lines);
  Pager([](HeadlessTerminal& t) { t.Key('P'); t.Code(key::kPgDn); t.Key('p'); });
  const std::string firstPage = "line 1\r\na word and quoted text\r\n~a literal line\r\n" + Printed(4, 24);
  EXPECT_EQ(Slurp(printer_), firstPage + "\f\r\n" + Printed(7, 30) + "\f\r\n");
}

TEST_F(PrintSaveTest, PrintingTheChapterShowsItsNoticeWhileEveryLineGoesOut) {
  SetChapter(Numbered(40));
  Pager([](HeadlessTerminal& t) { t.Code(key::kAltP); });
  EXPECT_EQ(Slurp(printer_), Printed(1, 40) + "\f\r\n");
  bool noticeBeforeLines = false;
  for (size_t i = 0; i < term_.shown.size(); ++i) {
    const Screen& s = term_.shown[i];
    if (WatchingTerminal::RowOf(s, 20).substr(0, 25) == "       Printing..        " && s.at(8, 20).attr == 0x4E &&
        term_.printerSizes[i] == 0) {
      noticeBeforeLines = true;
    }
  }
  EXPECT_TRUE(noticeBeforeLines);
  // The page is back once the notice has gone.
  EXPECT_EQ(term_.Row(20).substr(0, 7), "line 20");
}

TEST_F(PrintSaveTest, APrinterThatIsNotReadyPrintsNothing) {
  ClosePrinter(p_.printer);
  OpenPrinterDevice(p_.printer, (dir_ / "no" / "such" / "printer").string());
  SetChapter(Numbered(5));
  Pager([](HeadlessTerminal& t) { t.Key('P'); t.Key(' '); t.Code(key::kAltP); t.Key(' '); });
  EXPECT_TRUE(term_.Showed("Printer not ready", 0, 19));
  EXPECT_FALSE(term_.Showed("Printing..", 8, 20));
  EXPECT_FALSE(fs::exists(dir_ / "no"));
}

TEST_F(PrintSaveTest, SavingTakesTheFirstSixteenCharactersAndOverwrites) {
  SetChapter({"one |two|", "`three`", "~four"});
  std::ofstream(dir_ / "abcdefghijklmnop") << "old contents that are longer than the new ones";
  Pager([](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type("abcdefghijklmnopqrst"); t.Key(key::kEnter); });
  // The typing starts on the prompt's trailing blank, and its echo keeps
  // within the window's right edge, column 25, so that the page keeps its
  // cells: a longer name scrolls, its end and the cursor in view.
  EXPECT_TRUE(term_.Showed("Filename :abcdefghijklmn ", 1, 20));
  EXPECT_TRUE(term_.Showed("Filename :ghijklmnopqrst ", 1, 20));
  EXPECT_FALSE(term_.Showed("Filename :abcdefghijklmno", 1, 20));
  // The cursor waits visible on the prompt's trailing blank and is hidden
  // again once the prompt has closed.
  bool cursorAtPrompt = false;
  for (const Screen& s : term_.shown) {
    if (s.cursor.visible && s.cursor.column == 11 && s.cursor.row == 20) cursorAtPrompt = true;
  }
  EXPECT_TRUE(cursorAtPrompt);
  EXPECT_FALSE(term_.shown.back().cursor.visible);
  EXPECT_EQ(Slurp(dir_ / "abcdefghijklmnop"), "one two\r\nthree\r\n~four\r\n");
  EXPECT_FALSE(fs::exists(dir_ / "abcdefghijklmnopqrst"));
}

TEST_F(PrintSaveTest, AChapterOfNoLinesSavesAnEmptyFile) {
  SetChapter({});
  Pager([](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type("empty.txt"); t.Key(key::kEnter); });
  ASSERT_TRUE(fs::exists(dir_ / "empty.txt"));
  EXPECT_EQ(fs::file_size(dir_ / "empty.txt"), 0u);
}

TEST_F(PrintSaveTest, EscAtTheFileNamePromptSavesNothing) {
  SetChapter(Numbered(3));
  Pager([](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type("gone.txt"); t.Key(key::kEsc); });
  EXPECT_TRUE(term_.Showed("Filename :gone.txt", 1, 20));
  EXPECT_FALSE(fs::exists(dir_ / "gone.txt"));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // the printer file
  // The prompt's row has its page back.
  EXPECT_EQ(term_.shown.back().at(1, 20).ch, ' ');
  EXPECT_NE(term_.shown.back().at(1, 20).attr, MakeAttribute(0, 3));
}

TEST_F(PrintSaveTest, RefusedNamesSaveNothing) {
  struct Case {
    std::string name, message;
  };
  const Case cases[] = {
      {"*.txt", "Wild cards are not supported."},
      {"part?.txt", "Wild cards are not supported."},
      {"nodir/new.txt", "Illegal file name nodir/new.txt"},
  };
  SetChapter(Numbered(3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_.shown.clear();
    Pager([&c](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type(c.name); t.Key(key::kEnter); t.Key(' '); });
    EXPECT_TRUE(term_.Showed(c.message, 0, 19));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);  // the printer file
  }
}

TEST_F(PrintSaveTest, WithPrintingDisabledTheKeysDoNothing) {
  SetChapter(Numbered(5), false);
  Pager([](HeadlessTerminal& t) { t.Key('P'); t.Code(key::kAltP); t.Code(key::kAltD); });
  EXPECT_EQ(fs::file_size(printer_), 0u);
  EXPECT_FALSE(term_.Showed("Filename", 1, 20));
  EXPECT_FALSE(term_.Showed("Printing..", 8, 20));
  // A direct call changes nothing either.
  PrintPage(p_.tk, p_.chapter, p_.printer, 1, 5);
  PrintChapter(p_.tk, p_.chapter, p_.printer);
  SaveChapter(p_.tk, p_.chapter);
  EXPECT_EQ(fs::file_size(printer_), 0u);
  EXPECT_EQ(term_.pending(), 0u);
}

TEST(PrinterStatus, TheStatusByteIsDecodedInItsOrder) {
  struct Case {
    uint8_t status;
    int expected;
  };
  const Case cases[] = {
      {0x90, 0}, {0xD0, 0}, {0xB0, 1}, {0x30, 1}, {0x80, 2}, {0x00, 2}, {0x10, 3}, {0x18, 3}, {0x98, 4}, {0xD8, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.status));
    EXPECT_EQ(DecodePrinterStatus(c.status), c.expected);
  }
}

TEST(PrinterDevice, ASpoolerPipeTakesTheOutputAndOneThatHasGoneIsNotReady) {
  const test::ScratchDir scratch;
  const fs::path dir = scratch.path();
  Program p;
  OpenPrinterDevice(p.printer, "|cat > " + (dir / "spooled").string());
  EXPECT_TRUE(PrinterReady(p.printer));
  WritePrinter(p.printer, "abc\r\n", 5);
  ClosePrinter(p.printer);
  EXPECT_EQ(Slurp(dir / "spooled"), "abc\r\n");

  OpenPrinterDevice(p.printer, "|exit 0");
  int status = 0;
  ASSERT_EQ(::waitpid(p.printer.spoolerPid, &status, 0), p.printer.spoolerPid);
  p.printer.spoolerPid = -1;
  EXPECT_FALSE(PrinterReady(p.printer));
  EXPECT_THROW(WritePrinter(p.printer, "x", 1), IoError);
  ClosePrinter(p.printer);
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// A saved chapter goes to a regular file only: a name that is a FIFO (no
// one reading it, or someone who is) or a device ends the run with code 5,
// access denied, at once, and nothing is written to it.
TEST_F(PrintSaveTest, SavingToAFifoOrADeviceEndsTheRunAtOnce) {
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  SetChapter(Numbered(3));
  for (const std::string name : {"pipe", "/dev/null"}) {
    SCOPED_TRACE(name);
    term_.Code(key::kAltD);
    term_.Type(name);
    term_.Key(key::kEnter);
    int code = 0;
    try {
      RunPager(p_.Pager());
    } catch (const IoError& e) {
      code = e.code;
    }
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  }
}

}  // namespace
}  // namespace quire
