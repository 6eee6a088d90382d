// The H key's lookup: the dictionary read from the book, the word list of
// the page's words, the choice of the entry and what the reader sees when a
// word is or is not defined; and the H key in the pager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hypertext/hypertext_lookup.h"
#include "support/hypertext_fixture.h"
#include "system/console_font.h"
#include "system/io_error.h"
#include "viewer/pager.h"

namespace quire {
namespace {

using test::DictionaryFile;
using test::HypertextReader;
using test::RowText;
using test::TestDictionary;
using test::TestEntry;

constexpr const char* kNotDefined = "That word is not defined.";

// Looks at one row at a time, so a text broken over two rows is not found and an expected text
// must fit on a single row.
bool Shows(const Screen& screen, const std::string& text) {
  for (int row = 1; row <= screen.rows; ++row) {
    if (RowText(screen, row).find(text) != std::string::npos) return true;
  }
  return false;
}

// A dictionary in which every word's definition is "<word> means something".
TestDictionary Defining(const std::vector<std::string>& words) {
  TestDictionary d;
  // The entries keep the order of the words, and the lookup numbers them from 1: in {"zero",
  // "index"} the word "index" is entry 2.
  for (const std::string& w : words) d.entries.push_back({w, {w + " means something"}});
  return d;
}

// The result is a number counted from 1, with 0 for a word not found. Where words differ only in
// letter case, or not at all, the later entry wins: "index" stands at 3 and "INDEX" at 9, so each
// spelling gives 9, and "gamma" at 4 and 7 gives 7. Only plain letters are folded: \x84PFEL finds
// \x84pfel, but \x8EPFEL does not. A shorter or longer word, such as "alph" or "alphas", is no
// match for "alpha".
TEST(FindDictionaryWord, FindsTheLastEntryInAnyLetterCase) {
  const std::vector<std::string> words = {"alpha", "Beta", "index", "gamma", "\x84pfel",
                                          "delta", "gamma", "omega", "INDEX"};
  // Declared before the state that holds a block of it, so the block is destroyed while the arena
  // still exists.
  Arena arena(128 * 1024);
  DictionaryState d;
  d.entryTable = ArenaBlock(arena, DictionaryState::kEntryTableSize);
  for (size_t k = 0; k < words.size(); ++k) {
    DictionaryEntry e;
    e.Word = words[k];
    // Records lie back to back from offset 0, so index k holds entry k + 1: "INDEX" at k = 8 is
    // entry 9.
    WriteDictionaryEntry(e, d.entryTable.data() + k * kDictionaryEntrySize);
  }
  d.entryCount = static_cast<int>(words.size());
  struct Case {
    const char* word;
    uint16_t entry;
  } cases[] = {
      {"index", 9}, {"Index", 9}, {"INDEX", 9}, {"beta", 2}, {"ALPHA", 1}, {"gamma", 7},
      {"alph", 0},  {"alphas", 0}, {"\x84PFEL", 5}, {"\x8EPFEL", 0}, {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FindDictionaryWord(d, c.word), c.entry) << c.word;
  d.entryCount = 8;  // entries beyond the count are not searched
  // The record of "INDEX" is still in the table as number 9, but with a count of 8 the last match
  // is "index" at 3.
  EXPECT_EQ(FindDictionaryWord(d, "index"), 3);
}

// Entries 2 and 9 both match "iNDEx". Entry 9 has its own text, so the screen shows which of the
// two was opened, not just the number kept in the state.
TEST(LookupHypertext, OneWordOnThePageOpensItsDefinitionAtOnce) {
  TestDictionary d = Defining({"other", "index", "alpha", "more", "again", "still", "yet", "then", "Index"});
  d.entries[2].lines = {"entry three"};
  d.entries[8].lines = {"entry nine"};
  DictionaryFile file(d);
  HypertextReader r;
  file.OpenAsBook(r.p.book);
  // Measured after the book is opened, so the checks below see only what the lookup itself takes
  // from the arena.
  const size_t inUse = r.p.arena.InUse();
  r.PageWords({"iNDEx"});
  r.term.Key(' ');
  LookupHypertext(r.p.Lookup(), r.state);
  // One frame for the one key: the definition came up without a list before it.
  ASSERT_EQ(r.term.frames.size(), 1u);
  EXPECT_TRUE(Shows(r.term.frames[0], "entry nine"));
  EXPECT_EQ(r.state.entryNumber, 9);
  EXPECT_EQ(r.state.wordCount, 1);
  // The entry table stays for the pager to release; nothing else stays.
  EXPECT_EQ(r.p.arena.InUse(), inUse + DictionaryState::kEntryTableSize);
  ReleaseEntryTable(r.p.dictionary);
  EXPECT_EQ(r.p.arena.InUse(), inUse);
}

// Repeated words are dropped by exact spelling, unlike the dictionary search, so "Index" and
// "INDEX" both stay. The first place of each word is kept: beta, alpha, beta, gamma, alpha becomes
// beta, alpha, gamma. Two copies of one word still bring up the list, now with a single item,
// where a page with just one word goes straight to its definition.
TEST(LookupHypertext, ListsEachWordOnceInTheOrderOfThePage) {
  struct Case {
    std::vector<std::string> page;
    std::vector<std::string> list;
  } cases[] = {
      {{"Index", "Index"}, {"Index"}},
      {{"Index", "INDEX"}, {"Index", "INDEX"}},
      {{"beta", "alpha", "beta", "gamma", "alpha"}, {"beta", "alpha", "gamma"}},
  };
  for (const Case& c : cases) {
    DictionaryFile file(Defining({"alpha"}));
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    r.PageWords(c.page);
    r.term.Key(key::kEsc);
    LookupHypertext(r.p.Lookup(), r.state);
    ASSERT_EQ(r.term.frames.size(), 1u) << c.page[0];
    // The repeats are taken out of the state itself, not only out of the picture: the count goes
    // down and the words move up, numbered from 1.
    ASSERT_EQ(r.state.wordCount, c.list.size()) << c.page[0];
    const Screen& shown = r.term.frames[0];
    // The list's box starts on row 7; its items follow on rows 8, 9, ...
    for (size_t i = 0; i < c.list.size(); ++i) {
      EXPECT_EQ(r.state.pageWords[i + 1], c.list[i]);
      EXPECT_NE(RowText(shown, 8 + static_cast<int>(i)).find(" " + c.list[i] + " "), std::string::npos)
          << c.list[i];
    }
    // \xC0 is the lower left corner of the box in code page 437. Finding it on the row right after
    // the last item proves that the list holds nothing more.
    EXPECT_NE(RowText(shown, 8 + static_cast<int>(c.list.size())).find('\xC0'), std::string::npos);
  }
}

TEST(LookupHypertext, BothLetterCasesFindTheSameEntry) {
  DictionaryFile file(Defining({"zero", "index"}));
  HypertextReader r;
  file.OpenAsBook(r.p.book);
  r.PageWords({"Index", "INDEX"});
  r.term.Key(key::kEnter);  // Index
  r.term.Key(' ');
  r.term.Extended(80);      // Down to INDEX
  r.term.Key(key::kEnter);
  r.term.Key(' ');
  r.term.Key(key::kEsc);
  LookupHypertext(r.p.Lookup(), r.state);
  // Each frame is the screen at the moment a key was taken: list, definition, list, list after
  // Down, definition, list. The definitions are therefore frames 1 and 4.
  ASSERT_EQ(r.term.frames.size(), 6u);
  EXPECT_TRUE(Shows(r.term.frames[1], "index means something"));
  EXPECT_TRUE(Shows(r.term.frames[4], "index means something"));
  EXPECT_EQ(r.state.entryNumber, 2);
}

// Twelve words do not fit in the list: with Word12 selected, Word3 is on top, so ten show. That
// makes the test cover the scroll position as well as the selected item.
TEST(LookupHypertext, AfterADefinitionTheListComesBackAsItWas) {
  std::vector<std::string> words;
  for (int i = 1; i <= 12; ++i) words.push_back("Word" + std::to_string(i));
  DictionaryFile file(Defining(words));
  HypertextReader r;
  file.OpenAsBook(r.p.book);
  r.PageWords(words);
  r.term.Extended(79);  // End: Word12 selected, Word3 on top
  r.term.Key(key::kEnter);
  r.term.Key(' ');
  r.term.Key(key::kEsc);
  LookupHypertext(r.p.Lookup(), r.state);
  ASSERT_EQ(r.term.frames.size(), 4u);
  // End must have changed the picture, or the comparison of frames 3 and 1 below would also pass
  // for a list that had gone back to its start.
  EXPECT_NE(r.term.frames[1], r.term.frames[0]);
  EXPECT_TRUE(Shows(r.term.frames[2], "Word12 means something"));
  EXPECT_EQ(r.term.frames[3], r.term.frames[1]);
  EXPECT_EQ(r.state.entryNumber, 12);
}

TEST(LookupHypertext, CancellingTheListReturnsWithNoMessage) {
  struct Case {
    const char* name;
    void (*press)(HeadlessTerminal&);
  } cases[] = {
      {"Esc", [](HeadlessTerminal& t) { t.Key(key::kEsc); }},
      {"right button", [](HeadlessTerminal& t) { t.Click(1); }},
  };
  for (const Case& c : cases) {
    DictionaryFile file(Defining({"alpha", "beta"}));
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    r.PageWords({"alpha", "beta"});
    c.press(r.term);
    LookupHypertext(r.p.Lookup(), r.state);
    // Only the list was shown: a message would have waited for a key.
    EXPECT_EQ(r.term.frames.size(), 1u) << c.name;
    EXPECT_EQ(r.state.entryNumber, 0) << c.name;
  }
}

// The entry number stays 0 whenever nothing was found. In the two count cases "alpha" is among the
// file's entries, yet a count of 0 or below means that none of them is searched.
TEST(LookupHypertext, AWordNotDefinedIsSaidSoAndTheLookupEnds) {
  struct Case {
    const char* name;
    TestDictionary dictionary;
    std::vector<std::string> page;
    int keysBefore;  // keys pressed in the list before the message
  } cases[] = {
      {"one word", Defining({"alpha"}), {"beta"}, 0},
      {"entry count 0", [] { TestDictionary d = Defining({"alpha"}); d.entryCount = 0; return d; }(),
       {"alpha"}, 0},
      {"entry count below 0", [] { TestDictionary d = Defining({"alpha"}); d.entryCount = -3; return d; }(),
       {"alpha"}, 0},
      {"chosen from the list", Defining({"alpha"}), {"alpha", "nothing"}, 2},
  };
  for (const Case& c : cases) {
    DictionaryFile file(c.dictionary);
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    r.PageWords(c.page);
    if (c.keysBefore > 0) {
      r.term.Extended(80);  // Down to the second word
      r.term.Key(key::kEnter);
    }
    r.term.Key(' ');  // closes the message; a list shown again would want more
    LookupHypertext(r.p.Lookup(), r.state);
    // Down and Enter each take one frame of the list and the message takes the last: 2 + 1 = 3 for
    // the chosen word, 0 + 1 = 1 for the others.
    ASSERT_EQ(r.term.frames.size(), static_cast<size_t>(c.keysBefore + 1)) << c.name;
    EXPECT_NE(RowText(r.term.frames.back(), 19).find(kNotDefined), std::string::npos) << c.name;
    EXPECT_EQ(r.state.entryNumber, 0) << c.name;
    EXPECT_EQ(r.term.pending(), 0u) << c.name;
  }
}

// The file holds 1501 entries and the table 1500. The count is cut to 1500, so w1500 is still
// found, while w1501 is reported as not defined although the file has it.
TEST(LookupHypertext, ReadsNoMoreThanTheTableHolds) {
  std::vector<std::string> words;
  for (int i = 1; i <= 1501; ++i) words.push_back("w" + std::to_string(i));
  DictionaryFile file(Defining(words));
  struct Case {
    const char* word;
    uint16_t entry;
  } cases[] = {{"w1500", 1500}, {"w1501", 0}};
  for (const Case& c : cases) {
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    r.PageWords({c.word});
    r.term.Key(' ');
    LookupHypertext(r.p.Lookup(), r.state);
    EXPECT_EQ(r.state.entryNumber, c.entry) << c.word;
    EXPECT_EQ(r.p.dictionary.entryCount, 1500);
    EXPECT_TRUE(Shows(r.term.frames.at(0), c.entry != 0 ? "w1500 means something" : kNotDefined));
  }
}

// An offset behind the end, or a count that runs past it, gives code 100; an offset before the
// start gives 156. The count of 900 is below the table's limit of 1500, so it is not cut down, and
// reading that many entries from a file that holds one runs off its end.
TEST(LookupHypertext, ADictionaryOutsideTheFileEndsWithTheReadError) {
  struct Case {
    const char* name;
    int32_t dictionaryOffset;  // 0: where the file holds it
    TestDictionary dictionary;
    int code;
  } cases[] = {
      {"header behind the end", 1000000, Defining({"a"}), 100},
      {"entries behind the end", 0, [] { TestDictionary d = Defining({"a"}); d.entriesOffset = 1000000; return d; }(), 100},
      {"entries before the start", 0, [] { TestDictionary d = Defining({"a"}); d.entriesOffset = -1000000; return d; }(), 156},
      {"more entries than the file holds", 0, [] { TestDictionary d = Defining({"a"}); d.entryCount = 900; return d; }(), 100},
  };
  for (const Case& c : cases) {
    DictionaryFile file(c.dictionary);
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    // Set after the book is opened, so that it replaces the offset found there.
    if (c.dictionaryOffset != 0) r.p.book.DictionaryOffset = c.dictionaryOffset;
    r.PageWords({"a"});
    try {
      LookupHypertext(r.p.Lookup(), r.state);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, c.code) << c.name;
    }
    // The error comes before the first frame, so no half-built list or message is left for a key
    // to close.
    EXPECT_TRUE(r.term.frames.empty()) << c.name;
  }
}

// A console that takes the book's font and counts how often it is given it.
class FontConsole : public ConsoleFontDevice {
 public:
  // The count belongs to the test because the console itself is handed over to the reader's font
  // state.
  explicit FontConsole(int& sets) : sets_(sets) {}
  // Every call reports success, so a font that is not set again was held back by the lookup and
  // not by a refusing console.
  bool CanTakeFont(unsigned, unsigned, unsigned) override { return true; }
  bool GetFont(ConsoleFont&) override { return true; }
  bool SetFont(const ConsoleFont&) override {
    ++sets_;
    return true;
  }
  bool GetUnicodeMap(std::vector<UnicodePair>&) override { return true; }
  bool SetUnicodeMap(const std::vector<UnicodePair>&) override { return true; }

 private:
  int& sets_;
};

// The font is set once for each definition shown: two chosen from the list give 2, and one that
// runs a command gives 1 without a key being pressed. The list and the "not defined" message alone
// give 0.
TEST(LookupHypertext, ShowsTheBooksFontAgainAfterEveryDefinition) {
  struct Case {
    const char* name;
    bool fontLoaded;
    std::vector<std::string> page;
    std::vector<uint8_t> keys;
    int fontSets;
  } cases[] = {
      {"two definitions from the list", true, {"alpha", "beta"},
       {key::kEnter, ' ', key::kEnter, ' ', key::kEsc}, 2},
      {"a command definition", true, {"run"}, {}, 1},
      {"a word not defined", true, {"gamma"}, {' '}, 0},
      {"no font loaded", false, {"alpha", "beta"}, {key::kEnter, ' ', key::kEsc}, 0},
  };
  for (const Case& c : cases) {
    TestDictionary d = Defining({"alpha", "beta"});
    d.entries.push_back({"run", {"x# true"}});
    DictionaryFile file(d);
    HypertextReader r;
    file.OpenAsBook(r.p.book);
    int sets = 0;
    r.p.font.console = std::make_unique<FontConsole>(sets);
    // The buffer is there in every case, so the loaded flag alone makes the difference in the last
    // one.
    r.p.font.buffer = ArenaBlock(r.p.arena, kFontSize);
    r.p.font.loaded = c.fontLoaded;
    r.PageWords(c.page);
    for (uint8_t k : c.keys) r.term.Key(k);
    LookupHypertext(r.p.Lookup(), r.state);
    EXPECT_EQ(sets, c.fontSets) << c.name;
    EXPECT_EQ(r.term.pending(), 0u) << c.name;
  }
}

// The H key in the pager: the page as its words were drawn, and the page
// back afterwards without being drawn again.
struct PagerReader : HypertextReader {
  // Fills the chapter in memory instead of reading it from the book; the book opened later
  // supplies the dictionary.
  explicit PagerReader(const std::vector<std::string>& lines) {
    p.chapter.lineBlock = ArenaBlock(p.arena, lines.size() * sizeof(LineRecord));
    for (size_t i = 0; i < lines.size(); ++i) {
      LineRecord& line = p.chapter.lines()[i];
      // The length is kept in one byte and the copy below checks nothing, so a test line must be
      // at most 255 characters long and fit the record's text.
      line.length = static_cast<uint8_t>(lines[i].size());
      std::copy(lines[i].begin(), lines[i].end(), line.text);
    }
    p.chapter.lineCount = static_cast<uint16_t>(lines.size());
    p.chapter.number = 1;
    ChapterRecord& s = p.chapter.record;
    // Hypertext words get 14 on 1 against 7 on 0 for the text, so they are drawn apart from it.
    s.TextFg = 7, s.TextBg = 0, s.HighlightFg = 15, s.HyperFg = 14, s.HyperBg = 1;
    s.StatusFg = 0, s.StatusBg = 7;
  }
};

TEST(HypertextInPager, ShowsTheWordsDefinitionAndGivesThePageBack) {
  DictionaryFile file(Defining({"alpha", "beta"}));
  PagerReader r({"The |alpha| word", "and the |beta| word", "and |alpha| again"});
  file.OpenAsBook(r.p.book);
  r.term.Key('h');
  r.term.Extended(80);  // Down to beta
  r.term.Key(key::kEnter);
  r.term.Key(' ');
  r.term.Key(key::kEsc);
  r.term.Key('q');
  RunPager(r.p.Pager());
  // Six keys, six frames: the page, the list, the list after Down, the definition, the list again,
  // and the page when 'q' is taken.
  ASSERT_EQ(r.term.frames.size(), 6u);
  // The list below the three page lines: each word once.
  EXPECT_NE(RowText(r.term.frames[1], 8).find(" alpha "), std::string::npos);
  EXPECT_NE(RowText(r.term.frames[1], 9).find(" beta "), std::string::npos);
  EXPECT_NE(RowText(r.term.frames[1], 10).find('\xC0'), std::string::npos);
  EXPECT_TRUE(Shows(r.term.frames[3], "beta means something"));
  // The page that waits for 'q' must equal the one that waited for 'h' in every cell, so the list
  // and the definition have left nothing behind.
  EXPECT_EQ(r.term.frames[5], r.term.frames[0]);
  EXPECT_FALSE(r.p.tk.slots[9].used);
  // LookupHypertext leaves the entry table allocated; after a run of the pager it must be gone.
  EXPECT_FALSE(r.p.dictionary.entryTable);
}

// Either condition alone is enough to make H do nothing: a page with a word but no dictionary, and
// a dictionary with no word on the page.
TEST(HypertextInPager, DoesNothingWithoutADictionaryOrWords) {
  struct Case {
    const char* name;
    bool dictionary;
    std::vector<std::string> lines;
  } cases[] = {
      {"no dictionary", false, {"The |alpha| word"}},
      {"no words on the page", true, {"No word here", "nor here"}},
  };
  for (const Case& c : cases) {
    DictionaryFile file(Defining({"alpha"}));
    PagerReader r(c.lines);
    file.OpenAsBook(r.p.book);
    // An offset of 0 marks a book without a dictionary. It is cleared after opening, because the
    // test file always has one.
    if (!c.dictionary) r.p.book.DictionaryOffset = 0;
    r.term.Key('h');
    r.term.Key('q');
    RunPager(r.p.Pager());
    // One frame for 'h' and one for 'q': no list or message came between them to wait for a key.
    ASSERT_EQ(r.term.frames.size(), 2u) << c.name;
    EXPECT_EQ(r.term.frames[1], r.term.frames[0]) << c.name;
    EXPECT_FALSE(r.p.dictionary.entryTable) << c.name;
  }
}

}  // namespace
}  // namespace quire
