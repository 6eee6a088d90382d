// What quire-bind tells an author, case by case: each mistake of a manifest
// or a text with its exact message and place, several in one run in file
// order with the count line, the suggestions for unknown keys, the warnings,
// the hints for pasted characters and --ascii-fallback. Nothing is written
// when there is an error.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bind_runs.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"

namespace quire {
namespace {

using test::FakeReader;
using test::PathExists;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;
using test::WriteFileBytes;
using test::WriteFileText;

struct File {
  std::string name;
  std::string text;
};

struct Authoring {
  const char* name;
  std::string manifest;
  std::vector<File> files;
  std::string expected;  // the whole of standard error, the scratch folder left out of paths
  bool asciiFallback = false;
};

void PrintTo(const Authoring& a, std::ostream* os) { *os << a.name; }

class AuthoringTest : public ::testing::TestWithParam<Authoring> {};

TEST_P(AuthoringTest, TellsEachMistakeAtItsPlace) {
  const Authoring& a = GetParam();
  ScratchDir dir;
  WriteFileBytes(dir.File("reader"), FakeReader(2000, 10));
  WriteFileText(dir.File("book.toml"), a.manifest);
  for (const File& f : a.files) WriteFileText(dir.File(f.name), f.text);
  std::vector<std::string> args = {dir.File("book.toml"), "-o", dir.File("out"), "--reader", dir.File("reader")};
  if (a.asciiFallback) args.push_back("--ascii-fallback");
  const ToolRun run = RunBindInProcess(args);
  std::string err = run.err;
  const std::string prefix = dir.path() + "/";
  for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix)) err.erase(at, prefix.size());
  EXPECT_EQ(err, a.expected);
  const bool refused = a.expected.find(" error") != std::string::npos;
  EXPECT_EQ(run.code, refused ? 1 : 0);
  EXPECT_EQ(PathExists(dir.File("out")), !refused);
}

std::string Repeat(size_t n, char c) { return std::string(n, c); }

std::string ManyBadLines(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "x\xE2\x84\xA2\n";  // U+2122, no code page 437 form
  return text;
}

std::string ExpectedManyBadLines(size_t n, size_t shown) {
  std::string text;
  for (size_t i = 1; i <= shown; ++i) {
    text += "a.txt:" + std::to_string(i) + ":2: character '\xE2\x84\xA2' (U+2122) has no code page 437 form\n";
  }
  return text + "(" + std::to_string(n - shown) + " more errors not shown)\n" + std::to_string(n) + " errors\n";
}

const std::string kTwoChapters = "[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthoringTest,
    ::testing::Values(
        Authoring{"SeveralMistakesInFileOrder",
                  "titel_lines = [\"x\"]\npositions_enabled = true\n[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n"
                  "titel = \"x\"\n[[chapter]]\ntitle = \"B\"\nfile = \"absent.txt\"\nbox_style = 2\n",
                  {{"a.txt", "fine\nan \xE2\x80\x94 dash\n" + Repeat(82, 'y') + "\n"}},
                  "book.toml:1:1: unknown key 'titel_lines'; did you mean 'title_lines'?\n"
                  "book.toml:2:1: 'positions_enabled' belongs in [[chapter]] or [chapter_defaults]\n"
                  "book.toml:6:1: unknown key 'titel' in chapter 1; did you mean 'title'?\n"
                  "book.toml:9:8: absent.txt: cannot be read: no such file or directory\n"
                  "book.toml:10:1: 'box_style' belongs at the top of the manifest, before its first table\n"
                  "a.txt:2:4: character '\xE2\x80\x94' (U+2014) has no code page 437 form; write '-' instead, or "
                  "bind with --ascii-fallback\n"
                  "a.txt:3:82: line of 82 characters: a line of a chapter holds at most 81\n"
                  "7 errors\n"},
        Authoring{"KeysInTheOtherTables",
                  "[chapter_defaults]\ntext_colour = 1\ntitle = \"x\"\n[[chapter]]\ntext = \"\"\n[dictionary]\n"
                  "window_fb = 1\n[[dictionary.entry]]\nwrod = \"w\"\nword = \"w\"\ntext = \"d\"\nhyper_fg = 1\n",
                  {},
                  "book.toml:2:1: unknown key 'text_colour' in [chapter_defaults]\n"
                  "book.toml:3:1: 'title' belongs in [[chapter]]\n"
                  "book.toml:5:8: warning: chapter 1 has no lines: its page is empty\n"
                  "book.toml:7:1: unknown key 'window_fb' in [dictionary]; did you mean 'window_fg'?\n"
                  "book.toml:9:1: unknown key 'wrod' in dictionary entry 1; did you mean 'word'?\n"
                  "book.toml:12:1: 'hyper_fg' belongs in [[chapter]] or [chapter_defaults]\n"
                  "5 errors, 1 warning\n"},
        Authoring{"DefinitionsInsideTheManifestAtTheirPlace",
                  "[[chapter]]\ntext = \"|tea| and |milk|\"\n[dictionary]\n[[dictionary.entry]]\nword = \"tea\"\n"
                  "text = \"\"\"\nfirst line\nsecond \xE2\x84\xA2 here\n\"\"\"\n[[dictionary.entry]]\nword = \"milk\"\n"
                  "text = \"one\\ntwo \\u2122 \xE2\x84\xA2\"\n",
                  {},
                  "book.toml:8:8: character '\xE2\x84\xA2' (U+2122) has no code page 437 form\n"
                  "book.toml:12:18: character '\xE2\x84\xA2' (U+2122) has no code page 437 form\n"
                  "book.toml:12:25: character '\xE2\x84\xA2' (U+2122) has no code page 437 form\n"
                  "3 errors\n"},
        Authoring{"ChapterWithSingleBrackets", "# one chapter\n\n  [chapter]\ntitle = \"A\"\ntext = \"a\"\n", {},
                  "book.toml:3:3: each chapter is a [[chapter]] table: write [[chapter]], with double brackets\n"
                  "1 error\n"},
        Authoring{"TwoChaptersWithSingleBrackets", "[chapter]\ntitle = \"A\"\ntext = \"a\"\n[chapter]\ntitle = \"B\"\n",
                  {},
                  "book.toml:1:1: each chapter is a [[chapter]] table: write [[chapter]], with double brackets\n"
                  "1 error\n"},
        Authoring{"EntryWithSingleBrackets", "[[chapter]]\ntext = \"a\"\n[dictionary]\n[dictionary.entry]\nword = \"w\"\n",
                  {},
                  "book.toml:4:1: each dictionary entry is a [[dictionary.entry]] table: write [[dictionary.entry]], "
                  "with double brackets\n"
                  "1 error\n"},
        Authoring{"KeySetTwice", "[[chapter]]\ntext = \"a\"\ntext = \"b\"\n", {},
                  "book.toml:3:8: 'text' is set twice in this table\n1 error\n"},
        Authoring{"OtherTomlMistakesInTheParsersWords", "[[chapter]]\ntext = \"a\\qb\"\n", {},
                  "book.toml:2:11: TOML: unknown escape sequence '\\q' (in a string)\n1 error\n"},
        Authoring{"StringNotClosed", "[[chapter]]\ntitle = \"Green tea\ntext = \"a\"\n", {},
                  "book.toml:2:9: the string that starts here is not closed\n1 error\n"},
        Authoring{"LongStringNotClosed", "# \"quoted\" in a comment\n[[chapter]]\ntitle = 'A'\ntext = \"\"\"\nline\n", {},
                  "book.toml:4:8: the string that starts here is not closed\n1 error\n"},
        Authoring{"WarningsOfWhatTheReaderDoesNotShow",
                  "box_style = 10\nmenu_frame_style = 5\n" + kTwoChapters, {{"a.txt",
                      "an |unclosed bar\n"
                      "|" + Repeat(29, 'a') + "| is marked\n"
                      "|" + Repeat(30, 'b') + "| is not\n"
                      "|" + Repeat(31, 'c') + "| nor this\n"
                      "~a literal line shows its | bar\n" +
                      Repeat(80, 'e') + "\n" + Repeat(81, 'f') + "\n"}},
                  "book.toml:1:13: warning: 'box_style' 10 draws the frame with the character 5 ('\xE2\x99\xA3'); the "
                  "frames are 0 blank, 1 single line, 2 double line, 3 and 4 mixed, and 5 to 9 the same with a "
                  "shadow\n"
                  "book.toml:2:20: warning: 'menu_frame_style' 5 draws the frame with the character 5 "
                  "('\xE2\x99\xA3'); the frames are 0 blank, 1 single line, 2 double line, 3 and 4 mixed\n"
                  "a.txt:1:4: warning: this bar opens a hypertext word that is not closed on its line: the bar shows "
                  "as a blank and the line marks no word\n"
                  "a.txt:2: warning: hypertext word '" + Repeat(29, 'a') + "' but the book has no dictionary\n"
                  "a.txt:3:1: warning: 30 characters between the bars: a hypertext word has at most 29, so the line "
                  "marks none and the second bar shows\n"
                  "a.txt:4:1: warning: 31 characters between the bars: a hypertext word has at most 29, so the line "
                  "marks none and the second bar shows\n"
                  "a.txt:7:81: warning: line of 81 characters: the 81st is kept, printed and saved, but never shown "
                  "(a page is 80 columns wide)\n"
                  "7 warnings\n"},
        Authoring{"ACommandChapterIsNotCheckedAsAPage", kTwoChapters, {{"a.txt", "# run " + Repeat(64, 'x') + "\n"}},
                  ""},
        Authoring{"AHeadingAsFirstLineMakesACommandChapter", kTwoChapters,
                  {{"a.txt", "# Black tea\n\nBlack tea is |oxidised.\n"}},
                  "a.txt:1:1: warning: the first line makes chapter 1 a command chapter: 'Black tea' runs as a "
                  "command and its 2 other lines are never shown\n"
                  "1 warning\n"},
        Authoring{"ACommandOver70CharactersIsAnErrorAsTheOpeningCommandIs",
                  "opening_command = \"" + Repeat(71, 'o') + "\"\n" + kTwoChapters,
                  {{"a.txt", "#!" + Repeat(71, 'c') + "\n"}},
                  "book.toml:1:90: the opening command of 71 characters: at most 70\n"
                  "a.txt:1:73: the command of chapter 1 of 71 characters: at most 70\n"
                  "2 errors\n"},
        Authoring{"PastedCharacters", kTwoChapters,
                  {{"a.txt", "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99 a\xE2\x80\xA6 5\xE2\x82\xAC "
                             "1\xE2\x80\x93" "2\xC2\xA0x\n"}},
                  "a.txt:1:1: character '\xE2\x80\x9C' (U+201C) has no code page 437 form; write '\"' instead, or bind "
                  "with --ascii-fallback\n"
                  "a.txt:1:3: character '\xE2\x80\x9D' (U+201D) has no code page 437 form; write '\"' instead, or bind "
                  "with --ascii-fallback\n"
                  "a.txt:1:5: character '\xE2\x80\x98' (U+2018) has no code page 437 form; write ''' instead, or bind "
                  "with --ascii-fallback\n"
                  "a.txt:1:7: character '\xE2\x80\x99' (U+2019) has no code page 437 form; write ''' instead, or bind "
                  "with --ascii-fallback\n"
                  "a.txt:1:10: character '\xE2\x80\xA6' (U+2026) has no code page 437 form; write '...' instead, or "
                  "bind with --ascii-fallback\n"
                  "a.txt:1:13: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form; write 'EUR' instead, or "
                  "bind with --ascii-fallback\n"
                  "a.txt:1:16: character '\xE2\x80\x93' (U+2013) has no code page 437 form; write '-' instead, or bind "
                  "with --ascii-fallback\n"
                  "a.txt:1:18: warning: character a non-breaking space (U+00A0) is byte 255, which shows as a blank "
                  "but is none to find or to break at; write ' ' instead, or bind with --ascii-fallback\n"
                  "7 errors, 1 warning\n"},
        Authoring{"AsciiFallbackReplacesWithOneWarningEach", kTwoChapters,
                  {{"a.txt", "\xE2\x80\x94one\xE2\x80\x94\n\xE2\x80\x94two\xE2\x80\x94 \xE2\x80\x9C\n"
                             "three\xC2\xA0\xC2\xA0x\n"}},
                  "a.txt:1:1: warning: character '\xE2\x80\x94' (U+2014) replaced by '-' (--ascii-fallback), here and "
                  "3 more times\n"
                  "a.txt:2:7: warning: character '\xE2\x80\x9C' (U+201C) replaced by '\"' (--ascii-fallback)\n"
                  "a.txt:3:6: warning: character a non-breaking space (U+00A0) replaced by ' ' (--ascii-fallback), "
                  "here and 1 more time\n"
                  "3 warnings\n",
                  true},
        Authoring{"FontAtItsKey", "font = \"absent.psf\"\n" + kTwoChapters + "[dictionary]\n", {{"a.txt", "a\n"}},
                  "book.toml:1:8: absent.psf: cannot be read: no such file or directory\n1 error\n"},
        Authoring{"FontThatIsNoPsf", "font = \"a.txt\"\n" + kTwoChapters, {{"a.txt", "a\n"}},
                  "book.toml:1:8: a.txt: not a PSF font (version 1 or 2)\n1 error\n"},
        Authoring{"AtMostFiftyErrorsShown", kTwoChapters, {{"a.txt", ManyBadLines(60)}},
                  ExpectedManyBadLines(60, 50)}),
    test::CaseName{});

// 1234567 as "1,234,567".
std::string WithCommas(size_t n) {
  std::string digits = std::to_string(n);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

TEST(BindCommandLine, CommandsVersionHelpAndTheSuccessLine) {
  ScratchDir dir;
  const std::string reader = dir.File("reader");
  WriteFileBytes(reader, FakeReader(2000, 10));
  WriteFileText(dir.File("book.toml"),
                "[[chapter]]\ntitle = \"A\"\ntext = \"|assam|\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n"
                "[[chapter]]\ntitle = \"C\"\ntext = \"c\"\n[dictionary]\n[[dictionary.entry]]\nword = \"assam\"\n"
                "text = \"x\"\n[[dictionary.entry]]\nword = \"b\"\ntext = \"y\"\n[[dictionary.entry]]\nword = \"c\"\n"
                "text = \"z\"\n");
  const std::string tea = dir.File("tea");

  ToolRun run = RunBindInProcess({"--version"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, std::string("quire-bind ") + QUIRE_VERSION + "\n");
  for (const char* help : {"-h", "--help"}) {
    run = RunBindInProcess({help});
    EXPECT_EQ(run.code, 0);
    EXPECT_NE(run.out.find("Usage: quire-bind [OPTIONS] SUBCOMMAND"), std::string::npos) << run.out;
  }
  run = RunBindInProcess({"extract", "--help"});
  EXPECT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("--force"), std::string::npos) << run.out;

  run = RunBindInProcess({"inspekt", tea});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "quire-bind: unknown command 'inspekt'; the commands are bind, web, inspect and extract\n");
  EXPECT_EQ(RunBindInProcess({dir.File("book.toml")}).code, 2);  // no -o
  EXPECT_EQ(RunBindInProcess({"extract", tea}).code, 2);          // no -d
  EXPECT_EQ(RunBindInProcess({dir.File("book.toml"), "-o", tea, "--frobnicate"}).code, 2);

  // The default command and "bind" are the same.
  for (const bool named : {false, true}) {
    std::vector<std::string> args = {dir.File("book.toml"), "-o", tea, "--reader", reader};
    if (named) args.insert(args.begin(), "bind");
    run = RunBindInProcess(args);
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const size_t size = test::ReadFileBytes(tea).size();
    EXPECT_EQ(run.out, "wrote " + tea + ": 3 chapters, 3 dictionary entries, " + WithCommas(size) +
                           " bytes (reader " + reader + ")\n");
  }

  // inspect: 0 for a sound book; 1 when its sum does not hold, said last.
  run = RunBindInProcess({"inspect", tea});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1).substr(0, 5), "sum: ");
  std::vector<uint8_t> bytes = test::ReadFileBytes(tea);
  bytes[5] ^= 1;
  WriteFileBytes(tea, bytes);
  run = RunBindInProcess({"inspect", tea});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
            "the book is damaged: its sum does not hold\n");
}

}  // namespace
}  // namespace quire
