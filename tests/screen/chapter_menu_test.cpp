// The chapter menu and chapter opening over whole runs: the bar coming back
// on the chapter just read, command chapters and what they hand the command
// runner, a first line that is not a command, the help colours by the way a
// chapter was opened, and the book's font applied again after a command.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/reader_main.h"
#include "screen/toolkit.h"
#include "support/counting_console.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/console_font.h"

namespace quire {
namespace {

using test::CountingConsole;
using test::RecordingTerminal;

const char kMenuKeys[] = "to scroll.  Enter to Choose.  Esc to Quit.";

struct ReaderRun {
  test::InScratchDir dir;
  RecordingTerminal term;
  Program p;
  int exitCode = -1;
  int Start(const test::TestBook& book, std::vector<std::string> args = {}) {
    const test::WrittenBook w = test::WriteTestBook(dir.File("reader"), book);
    exitCode = RunReader(p, term, std::move(args), w.path, w.bookStart);
    return exitCode;
  }
  std::string Marks() const { return test::ReadFileText(dir.File("marks")); }
  std::string LastRow(int row) const { return RecordingTerminal::RowText(term.frames.back(), row); }
};

std::vector<std::string> Titles(int n) {
  std::vector<std::string> titles;
  for (int i = 1; i <= n; ++i) titles.push_back("Title " + std::to_string(i));
  return titles;
}

TEST(ChapterMenu, FirstMenuHasTheBarOnChapterOne) {
  ReaderRun run;
  run.term.Code(key::kEsc);
  EXPECT_EQ(run.Start(test::BookOfChapters(Titles(12))), 0);
  // The frame's top row is 8 when the book says 0; the first item row is 9.
  EXPECT_EQ(run.LastRow(9).find("\x10  Title 1 "), 32u);
  EXPECT_NE(run.LastRow(18).find("   Title 10"), std::string::npos);
  EXPECT_NE(run.LastRow(25).find(kMenuKeys), std::string::npos);
  EXPECT_NE(run.LastRow(2).find("The Test Book"), std::string::npos);
}

TEST(ChapterMenu, BarComesBackOnTheChapterJustRead) {
  ReaderRun run;
  for (int i = 0; i < 10; ++i) run.term.Code(key::kDown);  // chapter 11, title 2 on top
  run.term.Code(key::kEnter);
  run.term.Code(key::kEsc);  // leaves the chapter
  run.term.Code(key::kEsc);  // leaves the menu
  EXPECT_EQ(run.Start(test::BookOfChapters(Titles(12))), 0);
  EXPECT_EQ(run.term.pending(), 0u);
  EXPECT_NE(run.term.FrameWith("Chapter 11 line 1"), nullptr);
  EXPECT_NE(run.LastRow(9).find("   Title 2 "), std::string::npos);
  EXPECT_NE(run.LastRow(18).find("\x10  Title 11"), std::string::npos);
  // The title screen is back behind the menu.
  EXPECT_NE(run.LastRow(2).find("The Test Book"), std::string::npos);
  EXPECT_NE(run.LastRow(25).find(kMenuKeys), std::string::npos);
  EXPECT_EQ(run.p.chapter.number, 11);
}

TEST(ChapterMenu, RightButtonLeavesTheMenu) {
  ReaderRun run;
  run.term.Click(1);
  test::TestBook book = test::BookOfChapters(Titles(3));
  book.header.ClosingCommand = "echo closing >> marks";
  EXPECT_EQ(run.Start(book), 0);
  EXPECT_EQ(run.Marks(), "closing\n");
  EXPECT_EQ(run.term.FrameWith("Top="), nullptr);
}

TEST(ChapterMenu, CommandChapters) {
  const std::string digits =
      "1234567890abcdefghij1234567890abcdefghij1234567890abcdefghij1234567890abcdefghij";
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool paged;         // the pager shows the chapter
    int commands;       // commands handed to the runner
    std::string marks;  // what the command wrote
  };
  const std::vector<Case> cases = {
      {"a command after the skipped character", {"#!>>marks echo ran", "more text"}, false, 1,
       "ran\n"},
      // 13 characters of redirection and echo leave 57 of the 80 digits.
      {"the command is cut to 70 characters", {"#!>>marks echo " + digits}, false, 1,
       digits.substr(0, 57) + "\n"},
      {"a lone # hands an empty command", {"#"}, false, 1, ""},
      {"# and one character hand an empty command", {"#x"}, false, 1, ""},
      {"an empty first line is paged", {"", "#!>>marks echo no"}, true, 0, ""},
      {"a # later on is text", {"Text", "#!>>marks echo no"}, true, 0, ""},
      {"an empty chapter is paged", {}, true, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    test::TestBook book = test::BookOfChapters({"Command", "Other"});
    book.chapters[0].lines = c.lines;
    run.term.Code(key::kEnter);
    if (c.paged) run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(book), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    EXPECT_EQ(run.term.suspendCount(), c.commands);
    EXPECT_EQ(run.Marks(), c.marks);
    EXPECT_EQ(run.term.FrameWith("Top=") != nullptr, c.paged);
    // The menu comes back afterwards, from slot 1.
    EXPECT_NE(run.LastRow(25).find(kMenuKeys), std::string::npos);
    EXPECT_NE(run.LastRow(9).find("\x10  Command"), std::string::npos);
  }
}

TEST(ChapterMenu, HelpColoursDependOnHowTheChapterWasOpened) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    uint8_t attr;
  };
  // The book's help colours are 15 on 2, the chapter's status colours 0 on 7.
  const std::vector<Case> cases = {
      {"from the menu: the book's help colours", {}, MakeAttribute(15, 2)},
      {"opened directly: the chapter's status colours", {"1"}, MakeAttribute(0, 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    if (c.args.empty()) run.term.Code(key::kEnter);
    run.term.Code(key::kF1);
    run.term.Key('x');
    run.term.Code(key::kEsc);
    if (c.args.empty()) run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(test::BookOfChapters({"One", "Two"}), c.args), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    const Screen* help = run.term.FrameWith("Find Next         -   N");
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->at(17, 7).attr, c.attr);
    EXPECT_EQ(help->at(19, 13).attr, c.attr);
  }
}

TEST(ChapterMenu, BookFontIsAppliedAgainAfterACommandChapter) {
  struct Case {
    const char* name;
    bool consoleTakesFonts;
    int bookFontsShown;  // the book's font handed to the console
  };
  const std::vector<Case> cases = {
      {"a console that takes fonts: loaded, then again after the command", true, 2},
      {"a console that declines: never", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    int loads = 0;
    run.p.font.console = std::make_unique<CountingConsole>(c.consoleTakesFonts, loads);
    test::TestBook book = test::BookOfChapters({"Command", "Text"});
    book.chapters[0].lines = {"#!true"};
    book.font.assign(4096, 0x5a);
    run.term.Code(key::kEnter);  // the command chapter
    run.term.Code(key::kDown);
    run.term.Code(key::kEnter);  // a text chapter: no font applied after it
    run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(book), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    EXPECT_EQ(loads, c.bookFontsShown);
    EXPECT_FALSE(run.p.font.buffer);  // released at the end either way
  }
}

}  // namespace
}  // namespace quire
