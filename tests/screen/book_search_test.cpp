// Finding in the whole book with "/", over whole runs of the reader: the
// prompt on row 25, the list of hits with its heading, its rows and its cap,
// Enter opening a chapter at a hit as find shows it, N after it, Esc back to
// the screen "/" was pressed on, no hit, command chapters left out, a chapter
// that cannot be read named, and the left chapter's reading position.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/reader_main.h"
#include "screen/toolkit.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"

namespace quire {
namespace {

using test::RecordingTerminal;

struct ReaderRun {
  test::InScratchDir dir;
  RecordingTerminal term;
  Program p;
  int Start(const test::TestBook& book) {
    const test::WrittenBook w = test::WriteTestBook(dir.File("reader"), book);
    return RunReader(p, term, {}, w.path, w.bookStart);
  }
  // "/", the text typed and Enter.
  void FindInBook(const std::string& text) {
    term.Key('/');
    term.Type(text);
    term.Code(key::kEnter);
  }
  // The index of the first frame with the text on some row, or -1.
  int FrameIndex(const std::string& text, int from = 0) const {
    for (int i = from; i < static_cast<int>(term.frames.size()); ++i) {
      for (int row = 1; row <= 25; ++row) {
        if (Row(i, row).find(text) != std::string::npos) return i;
      }
    }
    return -1;
  }
  std::string Row(int frame, int row) const {
    return RecordingTerminal::RowText(term.frames[static_cast<size_t>(frame)], row);
  }
  uint8_t Attr(int frame, int column, int row) const {
    return term.frames[static_cast<size_t>(frame)].at(column, row).attr;
  }
};

// Chapters whose lines read "Chapter i line k", with some lines replaced;
// a line of a chapter the book does not have is left out.
struct Line {
  int chapter;
  int line;
  std::string text;
};
test::TestBook Book(const std::vector<std::string>& titles, const std::vector<Line>& lines,
                    int perChapter = 30) {
  test::TestBook book = test::BookOfChapters(titles, perChapter);
  for (const Line& l : lines) {
    if (l.chapter > static_cast<int>(titles.size())) continue;
    book.chapters[static_cast<size_t>(l.chapter - 1)].lines[static_cast<size_t>(l.line - 1)] = l.text;
  }
  return book;
}

const std::vector<Line> kKettles = {
    {1, 4, "The kettle sang"}, {1, 9, "a KETTLE again"}, {3, 2, "no Kettle here"}};

constexpr uint8_t kFoundAttr = 0x4E;  // yellow on red

TEST(BookSearch, PromptOnRowTwentyFive) {
  struct Case {
    const char* name;
    bool fromPager;
    uint8_t attr;  // the menu's bottom line colours, or the chapter's status colours
  };
  for (const Case& c : {Case{"from the menu", false, 0x70}, Case{"from the pager", true, 0x5F}}) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    test::TestBook book = Book({"Kitchen", "Garden"}, kKettles);
    book.chapters[0].record.StatusFg = 15;
    book.chapters[0].record.StatusBg = 5;
    if (c.fromPager) run.term.Code(key::kEnter);
    run.term.Key('/');
    run.term.Type("ket");
    run.term.Code(key::kEsc);  // gives the prompt up
    if (c.fromPager) run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(book), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    const int typed = run.FrameIndex("Find in book : ket");
    ASSERT_GE(typed, 1);
    EXPECT_EQ(run.Row(typed, 25).rfind("Find in book : ket", 0), 0u);
    EXPECT_EQ(run.Attr(typed, 1, 25), c.attr);
    EXPECT_EQ(run.Attr(typed, 40, 25), c.attr);
    const CursorState& cursor = run.term.frames[static_cast<size_t>(typed)].cursor;
    EXPECT_TRUE(cursor.visible);
    EXPECT_EQ(cursor.column, 19);
    EXPECT_EQ(cursor.row, 25);
    // The window takes columns 1..40: the rest of row 25 stays as it was.
    const int before = run.FrameIndex("Find in book") - 1;
    EXPECT_EQ(run.Row(typed, 25).substr(40), run.Row(before, 25).substr(40));
    // Esc at the prompt: the screen as it was before "/".
    EXPECT_TRUE(run.term.frames[static_cast<size_t>(typed + 1)] ==
                run.term.frames[static_cast<size_t>(before)]);
  }
}

TEST(BookSearch, ListHasAHeadingAndOneRowPerLine) {
  ReaderRun run;
  run.FindInBook("kettle");
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  EXPECT_EQ(run.Start(Book({"Kitchen", "Garden", "Cellar"}, kKettles)), 0);
  const int list = run.FrameIndex("3 lines in 2 chapters hold 'kettle'");
  ASSERT_GE(list, 0);
  // The menu's frame at its top row 8, the heading on row 9, the hits below
  // in book order, the bar on the first.
  EXPECT_NE(run.Row(list, 9).find(" 3 lines in 2 chapters hold 'kettle'"), std::string::npos);
  EXPECT_NE(run.Row(list, 10).find("\x10  Kitchen  line 4  The kettle sang"), std::string::npos);
  EXPECT_NE(run.Row(list, 11).find("   Kitchen  line 9  a KETTLE again"), std::string::npos);
  EXPECT_NE(run.Row(list, 12).find("   Cellar  line 2  no Kettle here"), std::string::npos);
  EXPECT_EQ(run.Row(list, 13).find("Kettle"), std::string::npos);
  const int left = static_cast<int>(run.Row(list, 10).find('\x10')) + 1;
  EXPECT_EQ(run.Attr(list, left, 10), 0x4F);      // the bar: MenuBarFg on MenuBarBg
  EXPECT_EQ(run.Attr(list, left, 11), 0x17);      // an item: MenuItemFg on MenuItemBg
  EXPECT_EQ(run.Attr(list, left - 1, 11), 0x1E);  // the frame: MenuFrameFg on MenuFrameBg
  EXPECT_EQ(run.Row(list, 8)[static_cast<size_t>(left - 2)], '\xDA');
}

TEST(BookSearch, RowsAreCutKeepingChapterLineAndHit) {
  const std::string title(50, 'T');
  const std::string tail = "kettle";
  struct Case {
    const char* name;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a hit at the start", tail + std::string(75, 'x')},
      {"a hit in the middle", std::string(40, 'a') + tail + std::string(35, 'b')},
      {"a hit at the end of an 81-character line", std::string(75, 'c') + tail},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    run.FindInBook("KETTLE");
    run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(Book({title, "Other"}, {{1, 12, c.line}})), 0);
    const int list = run.FrameIndex("1 line in 1 chapter holds 'KETTLE'");
    ASSERT_GE(list, 0);
    const std::string row = run.Row(list, 10);
    const size_t start = row.find(title + "  line 12  ");
    ASSERT_NE(start, std::string::npos);
    const size_t hit = row.find(tail);
    ASSERT_NE(hit, std::string::npos);
    // The box is as wide as the screen: the row's text ends by column 78.
    EXPECT_LE(hit + tail.size(), 78u);
    EXPECT_EQ(row[0], '\xB3');
    EXPECT_EQ(row[79], '\xB3');
  }
}

TEST(BookSearch, RowsShowTheLineWithoutItsMarksAndLayout) {
  struct Case {
    const char* name;
    std::string line;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"marks take no column", "the `Kettle` and its |spout|", "the Kettle and its spout"},
      {"an indent and columns close up", "    F         find a kettle", "F find a kettle"},
      {"a literal line's tilde", "~a kettle   of tea", "a kettle of tea"},
      // Only a word's two bars are marks; a bar after them is shown.
      {"a bar after the word's", "a |spout| on the kettle | pipe", "a spout on the kettle | pipe"},
      // A literal line shows its bars and back-quotes as characters.
      {"a literal line's marks", "~| kettle | `3` cups |", "| kettle | `3` cups |"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    run.FindInBook("kettle");
    run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(Book({"Tea", "Other"}, {{1, 3, c.line}})), 0);
    const int list = run.FrameIndex("1 line in 1 chapter holds 'kettle'");
    ASSERT_GE(list, 0);
    EXPECT_NE(run.Row(list, 10).find("\x10  Tea  line 3  " + c.shown + " "), std::string::npos)
        << run.Row(list, 10);
  }
}

TEST(BookSearch, ListHoldsFiveHundredHitsThenSaysHowManyMore) {
  ReaderRun run;
  run.FindInBook("line");
  run.term.Code(key::kEnd);
  run.term.Code(key::kEnter);  // the last row is no hit: the list stays
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  EXPECT_EQ(run.Start(Book({"One", "Two", "Three"}, {}, 200)), 0);
  EXPECT_EQ(run.term.pending(), 0u);
  const int list = run.FrameIndex("600 lines in 3 chapters hold 'line'");
  ASSERT_GE(list, 0);
  const int end = run.FrameIndex("100 more lines hold 'line'", list);
  ASSERT_GE(end, 0);
  // The last ten rows: hits 492..500 (chapter 3, lines 92..100), then the
  // row that counts the rest, under the bar.
  EXPECT_NE(run.Row(end, 10).find("   Three  line 92  "), std::string::npos);
  EXPECT_NE(run.Row(end, 18).find("   Three  line 100  Chapter 3 line 100"), std::string::npos);
  EXPECT_NE(run.Row(end, 19).find("\x10  100 more lines hold 'line'"), std::string::npos);
  EXPECT_EQ(run.FrameIndex("Top=", list), -1);
}

TEST(BookSearch, EnterOpensTheChapterAtTheHitAsFindShowsIt) {
  ReaderRun run;
  run.FindInBook("KETTLE");
  run.term.Code(key::kDown);
  run.term.Code(key::kEnter);  // chapter 2, line 40
  run.term.Key('N');           // line 90
  run.term.Code(key::kUp);     // the hit is shown once
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  test::TestBook book =
      Book({"One", "Two"},
           {{1, 3, "a kettle"}, {2, 40, "Line 40 has a kettle"}, {2, 90, "Line 90 kettle too"}}, 100);
  EXPECT_EQ(run.Start(book), 0);
  EXPECT_EQ(run.term.pending(), 0u);
  const int opened = run.FrameIndex("40/100");
  ASSERT_GE(opened, 0);
  EXPECT_EQ(run.Row(opened, 1).rfind("Line 40 has a kettle", 0), 0u);
  EXPECT_NE(run.Row(opened, 25).find("40/100"), std::string::npos);
  for (int column = 15; column <= 20; ++column) EXPECT_EQ(run.Attr(opened, column, 1), kFoundAttr);
  EXPECT_EQ(run.Attr(opened, 14, 1), 0x17);
  // N finds the next hit of the chapter: the last page, the hit on row 14.
  const int next = opened + 1;
  EXPECT_EQ(run.Row(next, 1).rfind("Chapter 2 line 77", 0), 0u);
  EXPECT_EQ(run.Row(next, 14).rfind("Line 90 kettle too", 0), 0u);
  for (int column = 9; column <= 14; ++column) EXPECT_EQ(run.Attr(next, column, 14), kFoundAttr);
  const int scrolled = next + 1;
  EXPECT_EQ(run.Row(scrolled, 15).rfind("Line 90 kettle too", 0), 0u);
  EXPECT_EQ(run.Attr(scrolled, 9, 15), 0x17);
  // Leaving the chapter goes back to the menu, the bar on the chapter just read.
  EXPECT_GT(run.FrameIndex("Enter to Choose", scrolled), scrolled);
  EXPECT_GT(run.FrameIndex("\x10  Two", scrolled), scrolled);
}

TEST(BookSearch, EscInTheListGoesBackToTheSameScreen) {
  for (const bool fromPager : {false, true}) {
    SCOPED_TRACE(fromPager ? "from the pager" : "from the menu");
    ReaderRun run;
    if (fromPager) {
      run.term.Code(key::kEnter);
      run.term.Code(key::kPgDn);
    }
    run.FindInBook("kettle");
    run.term.Code(key::kDown);
    run.term.Code(key::kEsc);  // leaves the list
    run.term.Code(key::kEsc);
    if (fromPager) run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(Book({"Kitchen", "Garden", "Cellar"}, kKettles)), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    const int before = run.FrameIndex("Find in book") - 1;
    const int list = run.FrameIndex("3 lines in 2 chapters");
    ASSERT_GE(before, 0);
    ASSERT_GT(list, before);
    const int after = run.FrameIndex("Kitchen  line 9", list + 1) + 1;  // the bar moved, then Esc
    ASSERT_GT(after, list);
    EXPECT_TRUE(run.term.frames[static_cast<size_t>(after)] == run.term.frames[static_cast<size_t>(before)]);
  }
}

TEST(BookSearch, NoHitSaysSoUntilAKeyThenBack) {
  for (const bool fromPager : {false, true}) {
    SCOPED_TRACE(fromPager ? "from the pager" : "from the menu");
    ReaderRun run;
    if (fromPager) run.term.Code(key::kEnter);
    run.FindInBook("zebra");
    run.term.Key('x');
    if (fromPager) run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    EXPECT_EQ(run.Start(Book({"Kitchen", "Garden"}, kKettles)), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    const int message = run.FrameIndex("No chapter holds 'zebra'");
    ASSERT_GE(message, 1);
    EXPECT_NE(run.Row(message, 19).find("No chapter holds 'zebra'"), std::string::npos);
    const int before = run.FrameIndex("Find in book") - 1;
    EXPECT_TRUE(run.term.frames[static_cast<size_t>(message + 1)] ==
                run.term.frames[static_cast<size_t>(before)]);
  }
}

TEST(BookSearch, CommandChaptersAreLeftOut) {
  ReaderRun run;
  run.FindInBook("echo");
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  test::TestBook book = Book({"Run", "Text"}, {{2, 5, "say echo"}});
  book.chapters[0].lines = {"#!>>marks echo ran", "echo echo"};
  EXPECT_EQ(run.Start(book), 0);
  const int list = run.FrameIndex("1 line in 1 chapter holds 'echo'");
  ASSERT_GE(list, 0);
  EXPECT_NE(run.Row(list, 10).find("Text  line 5  say echo"), std::string::npos);
  EXPECT_EQ(run.term.suspendCount(), 0);
  EXPECT_EQ(test::ReadFileText(run.dir.File("marks")), "");
}

TEST(BookSearch, ChaptersThatCannotBeReadAreNamedLast) {
  struct Case {
    const char* name;
    std::vector<int> damaged;
    std::string lastRow;
  };
  const std::vector<Case> cases = {
      {"one", {2}, "chapter 2 could not be read"},
      {"two", {2, 4}, "chapters 2 and 4 could not be read"},
      {"three", {1, 2, 4}, "chapters 1, 2 and 4 could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReaderRun run;
    run.FindInBook("kettle");
    run.term.Code(key::kEnd);
    run.term.Code(key::kEsc);
    run.term.Code(key::kEsc);
    test::TestBook book = Book({"A", "B", "C", "D"}, {{1, 1, "kettle"}, {2, 1, "kettle"}, {3, 7, "kettle"}});
    // Their texts lie past the end of the file.
    for (int n : c.damaged) book.chapters[static_cast<size_t>(n - 1)].textOffsetOverride = 5000000;
    EXPECT_EQ(run.Start(book), 0);
    EXPECT_EQ(run.term.pending(), 0u);
    const int list = run.FrameIndex(c.lastRow);
    ASSERT_GE(list, 0);
    EXPECT_NE(run.FrameIndex("C  line 7  kettle"), -1);
    EXPECT_EQ(run.FrameIndex("B  line 1"), -1);
  }
}

TEST(BookSearch, NoHitNamesTheChaptersThatCannotBeRead) {
  ReaderRun run;
  run.FindInBook("kettle");
  run.term.Key('x');
  run.term.Code(key::kEsc);
  test::TestBook book = Book({"A", "B", "C"}, {{2, 1, "kettle"}});
  book.chapters[1].textOffsetOverride = 5000000;
  EXPECT_EQ(run.Start(book), 0);
  EXPECT_EQ(run.term.pending(), 0u);
  EXPECT_NE(run.FrameIndex("No chapter holds 'kettle' (chapter 2 could not be read)"), -1);
}

// The message bar holds 76 characters: a long text is cut inside its
// quotes, so that the quote closes and the note of the chapters that could
// not be read stays whole.
TEST(BookSearch, ALongTextIsCutInsideItsQuotesInTheNoHitMessage) {
  ReaderRun run;
  run.FindInBook("a teapot that nobody has ever seen on any shelf");
  run.term.Key('x');
  run.term.Code(key::kEsc);
  test::TestBook book = Book({"A", "B", "C"}, {{2, 1, "kettle"}});
  book.chapters[1].textOffsetOverride = 5000000;
  EXPECT_EQ(run.Start(book), 0);
  const int message = run.FrameIndex("No chapter holds 'a teapot");
  ASSERT_GE(message, 0);
  const std::string row = run.Row(message, 19);
  EXPECT_NE(row.find("...' (chapter 2 could not be read)"), std::string::npos) << row;
}

// The heading is cut inside its quotes too when the text is long, so that
// the quote closes within the box.
TEST(BookSearch, ALongTextIsCutInsideItsQuotesInTheHeading) {
  const std::string line = "the quick brown fox jumps over the lazy dog and runs on to the barn";
  ReaderRun run;
  run.FindInBook(line.substr(0, 60));
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  EXPECT_EQ(run.Start(Book({"Tea", "Other"}, {{1, 3, line}})), 0);
  const int list = run.FrameIndex("1 line in 1 chapter holds 'the quick");
  ASSERT_GE(list, 0);
  const std::string row = run.Row(list, 9);
  EXPECT_NE(row.find("...' "), std::string::npos) << row;
}

// A menu set low on the screen leaves the list of hits room for few rows
// below it: the list is raised so that its rows are shown whole above the
// bottom line.
TEST(BookSearch, TheListIsRaisedToShowItsRowsBelowALowMenu) {
  ReaderRun run;
  run.FindInBook("line 1");
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  test::TestBook book = Book({"One", "Two"}, {}, 12);
  book.header.MenuTopRow = 21;
  EXPECT_EQ(run.Start(book), 0);
  const int list = run.FrameIndex("8 lines in 2 chapters hold 'line 1'");
  ASSERT_GE(list, 0);
  // All eight rows at once, the last hit among them, and row 25 as it was.
  EXPECT_EQ(run.FrameIndex("Two  line 12  Chapter 2 line 12", list), list);
  EXPECT_NE(run.Row(list, 25).find("Enter to Choose."), std::string::npos) << run.Row(list, 25);
}

TEST(BookSearch, TheLeftChapterKeepsItsPosition) {
  ReaderRun run;
  run.term.Code(key::kEnter);
  run.term.Code(key::kPgDn);  // top line 25
  run.FindInBook("kettle");
  run.term.Code(key::kEnd);
  run.term.Code(key::kEnter);  // chapter 3
  run.term.Code(key::kEsc);
  run.term.Code(key::kEsc);
  test::TestBook book = Book({"Kitchen", "Garden", "Cellar"}, kKettles, 100);
  for (test::TestChapter& chapter : book.chapters) chapter.record.PositionsEnabled = 1;
  EXPECT_EQ(run.Start(book), 0);
  EXPECT_EQ(run.term.pending(), 0u);
  const std::string table = test::ReadFileText(run.dir.File("reader.BMK"));
  ASSERT_EQ(table.size(), 500u);
  EXPECT_EQ(static_cast<uint8_t>(table[0]), 25);  // chapter 1, as leaving stores it
  EXPECT_EQ(static_cast<uint8_t>(table[4]), 2);   // chapter 3, left with the hit on top
}

TEST(BookSearch, ABookOfOneChapter) {
  ReaderRun run;
  run.FindInBook("kettle");
  run.term.Code(key::kDown);
  run.term.Code(key::kEnter);
  run.term.Code(key::kEsc);
  test::TestBook book = Book({"Only"}, {{1, 4, "The kettle sang"}, {1, 29, "a KETTLE again"}});
  EXPECT_EQ(run.Start(book), 0);
  EXPECT_EQ(run.term.pending(), 0u);
  const int list = run.FrameIndex("2 lines in 1 chapter hold 'kettle'");
  ASSERT_GE(list, 0);
  const int opened = run.FrameIndex("7/30", list);
  ASSERT_GE(opened, 0);
  EXPECT_EQ(run.Attr(opened, 3, 23), kFoundAttr);  // line 29 on row 23 of the last page
}

}  // namespace
}  // namespace quire
