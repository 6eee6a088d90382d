// Printing and saving through the pager's keys, with a file standing for the
// printer: what goes out, what is shown, and what is refused.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/program.h"
#include "screen/toolkit.h"
#include "support/scratch_dir.h"
#include "system/io_error.h"
#include "system/settings.h"
#include "term/headless_terminal.h"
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
  PrintPage(p_.tk, p_.chapter, p_.printer, p_.text, 1, 5);
  PrintChapter(p_.tk, p_.chapter, p_.printer, p_.text);
  SaveChapter(p_.tk, p_.chapter, p_.book.file, p_.text);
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
  StartPrinter(p.printer);
  int status = 0;
  ASSERT_EQ(::waitpid(p.printer.spoolerPid, &status, 0), p.printer.spoolerPid);
  p.printer.spoolerPid = -1;
  EXPECT_FALSE(PrinterReady(p.printer));
  EXPECT_THROW(WritePrinter(p.printer, "x", 1), IoError);
  ClosePrinter(p.printer);
}

// A spooler is started by the first page printed, not at start-up: a run
// that prints nothing starts none, and is ready all the same.
TEST(PrinterDevice, ASpoolerStartsOnlyWithTheFirstPagePrinted) {
  const test::ScratchDir scratch;
  const fs::path started = fs::path(scratch.path()) / "started";
  Program p;
  OpenPrinterDevice(p.printer, "|touch " + started.string() + "; cat > /dev/null");
  EXPECT_TRUE(PrinterReady(p.printer));
  ClosePrinter(p.printer);
  EXPECT_FALSE(fs::exists(started));

  OpenPrinterDevice(p.printer, "|touch " + started.string() + "; cat > /dev/null");
  WritePrinter(p.printer, "abc\r\n", 5);
  ClosePrinter(p.printer);
  EXPECT_TRUE(fs::exists(started));
}

// At the end of the run a spooler has its input closed and a short time to
// finish; one that takes longer is ended, its whole process group with it,
// and so is one whose input was cut short. None is left running.
TEST(PrinterDevice, ASpoolerThatDoesNotFinishIsEnded) {
  const test::ScratchDir scratch;
  const fs::path dir = scratch.path();
  Program p;
  OpenPrinterDevice(p.printer, "|cat > " + (dir / "spooled").string() + "; sleep 8; touch " + (dir / "late").string());
  WritePrinter(p.printer, "abc\r\n", 5);
  ClosePrinter(p.printer);
  EXPECT_EQ(Slurp(dir / "spooled"), "abc\r\n");
  EXPECT_FALSE(fs::exists(dir / "late"));

  OpenPrinterDevice(p.printer, "|exec sleep 30");
  WritePrinter(p.printer, "abc\r\n", 5);
  const pid_t spooler = p.printer.spoolerPid;
  ASSERT_GT(spooler, 0);
  p.printer.cutShort = true;  // as after a write given up for Ctrl-C
  ClosePrinter(p.printer);
  EXPECT_NE(::kill(spooler, 0), 0) << "the spooler still runs";
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// Text that goes to a file or a spooler is written in the locale's
// character set with LF line ends (in a set without a character, its ASCII
// form); QUIRE_TEXT=cp437 keeps the book's bytes and CR LF. A saved
// chapter's typed name comes out in the same set.
TEST_F(PrintSaveTest, TextGoesToFilesAndSpoolersInTheLocalesCharacterSet) {
  struct Case {
    const char* name;
    TextOutput text;
    std::string savedAs, lines, pageEnd;
  };
  const Case cases[] = {
      {"UTF-8", {false, "UTF-8"}, "\xC3\xBC" "ber.txt", "Caf\xC3\xA9 \xE2\x94\x80\xE2\x94\x80 \xE2\x86\x92\n~\xE2\x96\x91\n",
       "\f\n"},
      {"Latin-1", {false, "ISO-8859-1"}, "\xFC" "ber.txt", "Caf\xE9 -- >\n~#\n", "\f\n"},
      {"stored", {true, ""}, "\x81" "ber.txt", "Caf\x82 \xC4\xC4 \x1A\r\n~\xB0\r\n", "\f\r\n"},
  };
  SetChapter({"Caf\x82 |\xC4\xC4| \x1A", "~\xB0"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p_.text = c.text;
    for (const fs::path& f : {dir_ / c.savedAs, printer_, dir_ / "spooled"}) fs::remove(f);
    ClosePrinter(p_.printer);
    OpenPrinterDevice(p_.printer, printer_.string());
    Pager([](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type("\x81" "ber.txt"); t.Key(key::kEnter); t.Code(key::kAltP); });
    EXPECT_EQ(Slurp(dir_ / c.savedAs), c.lines);
    EXPECT_EQ(Slurp(printer_), c.lines + c.pageEnd);
    ClosePrinter(p_.printer);
    OpenPrinterDevice(p_.printer, "|cat > " + (dir_ / "spooled").string());
    Pager([](HeadlessTerminal& t) { t.Key('P'); });
    ClosePrinter(p_.printer);
    EXPECT_EQ(Slurp(dir_ / "spooled"), c.lines + c.pageEnd);
  }
}

// In a set that lacks a typed letter, the name takes the letter's ASCII
// form, but never a "/" that would send the file into a directory.
TEST_F(PrintSaveTest, ATypedNameInASCIIStaysInItsDirectory) {
  p_.text = {false, "ANSI_X3.4-1968"};
  SetChapter({"Caf\x82"});
  Pager([](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type("\xAB" "\x81.txt"); t.Key(key::kEnter); });
  EXPECT_EQ(Slurp(dir_ / "1-2u.txt"), "Cafe\n");
}

// A printer device (a character device: a parallel or USB port) gets the
// book's own bytes and CR LF whatever the locale.
TEST_F(PrintSaveTest, APrinterDeviceGetsTheBooksOwnBytes) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string port = ::ptsname(master);
  ClosePrinter(p_.printer);
  OpenPrinterDevice(p_.printer, port);
  ASSERT_GE(p_.printer.fd, 0);
  termios raw{};
  ASSERT_EQ(::tcgetattr(p_.printer.fd, &raw), 0);
  ::cfmakeraw(&raw);
  ASSERT_EQ(::tcsetattr(p_.printer.fd, TCSANOW, &raw), 0);
  p_.text = {false, "UTF-8"};
  SetChapter({"Caf\x82 \xC4"});
  Pager([](HeadlessTerminal& t) { t.Key('P'); });
  std::string got(64, '\0');
  const ssize_t n = ::read(master, got.data(), got.size());
  ASSERT_GT(n, 0);
  got.resize(static_cast<size_t>(n));
  EXPECT_EQ(got, "Caf\x82 \xC4\r\n\f\r\n");
  ::close(master);
}

// The setting and the locale, read once at start-up.
TEST(TextOutputSetting, QuireTextAndTheLocaleDecideTheForm) {
  struct Case {
    const char* quireText;
    const char* lcAll;
    bool stored;
    std::string codeset;
  };
  const Case cases[] = {
      {"", "C.UTF-8", false, "UTF-8"},
      {"", "C", false, "ANSI_X3.4-1968"},
      {"", "xx_YY.ISO-8859-15", false, "ISO-8859-15"},  // a locale the system lacks: its name's set
      {"cp437", "C.UTF-8", true, ""},
      {"CP437", "C.UTF-8", true, ""},
      {"latin", "C.UTF-8", false, "UTF-8"},  // another value counts as unset
  };
  const char* saved = std::getenv("LC_ALL");
  const std::string old = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.quireText) + " " + c.lcAll);
    ::setenv("QUIRE_TEXT", c.quireText, 1);
    ::setenv("LC_ALL", c.lcAll, 1);
    const TextOutput text = TextOutputOf(ReadSettings());
    EXPECT_EQ(text.stored, c.stored);
    if (!c.stored) {
      EXPECT_EQ(text.codeset, c.codeset);
    }
  }
  ::unsetenv("QUIRE_TEXT");
  if (saved != nullptr) {
    ::setenv("LC_ALL", old.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
}

// A save that cannot go where the name leads (a planted link, a directory,
// a FIFO, a device, the book being read) is refused with a message, and the
// run goes on at the page it was on. Nothing behind the name is opened or
// changed.
TEST_F(PrintSaveTest, ANameThatLeadsNowhereSafeIsRefusedAndTheRunGoesOn) {
  struct Case {
    std::string name, message;
  };
  const Case cases[] = {
      {"notes.txt", "Not a plain file: notes.txt"},
      {"sub", "Not a plain file: sub"},
      {"pipe", "Not a plain file: pipe"},
      {"/dev/null", "Not a plain file: /dev/null"},
      {"book.bin", "Cannot save over the book being read"},
      {"alias.bin", "Cannot save over the book being read"},
  };
  test::WriteFileText((dir_ / "victim").string(), "someone else's file\n");
  fs::create_symlink(dir_ / "victim", dir_ / "notes.txt");
  fs::create_directory(dir_ / "sub");
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  test::WriteFileText((dir_ / "book.bin").string(), "the book\n");
  fs::create_hard_link(dir_ / "book.bin", dir_ / "alias.bin");
  p_.book.file.Open("book.bin", OsFile::Mode::Read);
  SetChapter(Numbered(30));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term_.shown.clear();
    Pager([&c](HeadlessTerminal& t) {
      t.Code(key::kPgDn);
      t.Code(key::kAltD);
      t.Type(c.name);
      t.Key(key::kEnter);
      t.Key(' ');
    });
    EXPECT_TRUE(term_.Showed(c.message, 0, 19));
    // The page the save was asked from is still shown.
    EXPECT_EQ(WatchingTerminal::RowOf(term_.shown.back(), 1).substr(0, 7), "line 7 ");
  }
  EXPECT_EQ(Slurp(dir_ / "victim"), "someone else's file\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "notes.txt"));
  EXPECT_TRUE(fs::is_fifo(dir_ / "pipe"));
  EXPECT_EQ(Slurp(dir_ / "book.bin"), "the book\n");
  EXPECT_EQ(fs::hard_link_count(dir_ / "book.bin"), 2u);
}

// A printer file name that leads where printing must not go is no printer:
// a planted link to someone's file, and the book being read (under any of
// its names), which the pages appended would damage. Printing says so and
// nothing behind the name changes. A link to a device is the device.
TEST_F(PrintSaveTest, APrinterFileThatLeadsNowhereSafeIsNoPrinter) {
  struct Case {
    std::string name;
    bool ready;
  };
  const Case cases[] = {
      {"print.txt", false},
      {"book.bin", false},
      {"alias.bin", false},
      {"device", true},
  };
  test::WriteFileText((dir_ / "victim").string(), "someone else's file\n");
  fs::create_symlink(dir_ / "victim", dir_ / "print.txt");
  fs::create_symlink("/dev/null", dir_ / "device");
  test::WriteFileText((dir_ / "book.bin").string(), "the book\n");
  fs::create_hard_link(dir_ / "book.bin", dir_ / "alias.bin");
  p_.book.file.Open("book.bin", OsFile::Mode::Read);
  SetChapter(Numbered(5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClosePrinter(p_.printer);
    OpenPrinterDevice(p_.printer, (dir_ / c.name).string(), IdentityOfOpenFile(p_.book.file.fd()));
    term_.shown.clear();
    Pager([](HeadlessTerminal& t) { t.Key('P'); t.Key(' '); });
    EXPECT_EQ(term_.Showed("Printer not ready", 0, 19), !c.ready);
  }
  EXPECT_EQ(Slurp(dir_ / "victim"), "someone else's file\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "print.txt"));
  EXPECT_EQ(Slurp(dir_ / "book.bin"), "the book\n");
}

// An existing file is replaced without a question and keeps its mode; the
// new contents come in whole under the name, nothing else is left beside it.
TEST_F(PrintSaveTest, SavingOverAFileKeepsItsModeAndLeavesNothingBeside) {
  SetChapter({"new"});
  test::WriteFileText((dir_ / "kept.txt").string(), "old\n");
  fs::permissions(dir_ / "kept.txt", fs::perms(0640));
  Pager([](HeadlessTerminal& t) { t.Code(key::kAltD); t.Type("kept.txt"); t.Key(key::kEnter); });
  EXPECT_EQ(Slurp(dir_ / "kept.txt"), "new\r\n");
  EXPECT_EQ(fs::status(dir_ / "kept.txt").permissions(), fs::perms(0640));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);  // and the printer file
}

// The code an IoError that ends the save carries, or 0 when it goes through.
int SaveEndsWith(Program& p, const std::string& name) {
  HeadlessTerminal term;
  InitToolkit(p.tk, term);
  term.Code(key::kAltD);
  term.Type(name);
  term.Key(key::kEnter);
  term.Code(key::kEsc);
  try {
    RunPager(p.Pager());
  } catch (const IoError& e) {
    return e.code;
  }
  return 0;
}

// On a disk that fills up during the save (a small file system of its own,
// in a mount namespace of a child process) the run ends through the error,
// and the file that was there keeps its old contents whole.
TEST(SaveChapterFailures, AFullDiskLeavesTheOldFileWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a file system of its own needs root";
  const test::ScratchDir scratch;
  const std::string disk = scratch.path() + "/disk";
  fs::create_directory(disk);
  EXPECT_EXIT(
      {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=16k") != 0) {
          std::exit(9);
        }
        if (::chdir(disk.c_str()) != 0) std::exit(10);
        test::WriteFileText("notes.txt", "old notes\n");
        Program p;
        p.chapter.lineBlock = ArenaBlock(p.arena, sizeof(LineRecord) * kMaxChapterLines);
        for (int i = 0; i < 700; ++i) {
          LineRecord& r = p.chapter.lines()[i];
          r.length = 60;
          std::memset(r.text, 'x', 60);
        }
        p.chapter.lineCount = 700;
        p.chapter.record.PrintEnabled = 1;
        const int code = SaveEndsWith(p, "notes.txt");
        if (code == 0) std::exit(11);
        if (test::ReadFileText("notes.txt") != "old notes\n") std::exit(12);
        if (std::distance(fs::directory_iterator("."), fs::directory_iterator()) != 1) std::exit(13);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

// A file the user may not write is not replaced by the rename either: the
// save ends with code 5, access denied, as truncating it would, and the file
// keeps its contents (run as an unprivileged user, whom the mode binds).
TEST(SaveChapterFailures, AReadOnlyFileIsNotReplaced) {
  const test::ScratchDir scratch;
  fs::permissions(scratch.path(), fs::perms(0711));
  const std::string dir = scratch.path() + "/shared";
  fs::create_directory(dir);
  fs::permissions(dir, fs::perms(0777));
  test::WriteFileText(dir + "/ro.txt", "read only\n");
  fs::permissions(dir + "/ro.txt", fs::perms(0444));
  EXPECT_EXIT(
      {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) std::exit(10);
        if (::chdir(dir.c_str()) != 0) std::exit(11);
        Program p;
        p.chapter.lineBlock = ArenaBlock(p.arena, sizeof(LineRecord) * kMaxChapterLines);
        p.chapter.lineCount = 0;
        p.chapter.record.PrintEnabled = 1;
        if (SaveEndsWith(p, "ro.txt") != 5) std::exit(12);
        if (test::ReadFileText("ro.txt") != "read only\n") std::exit(13);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quire
