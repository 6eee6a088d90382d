// What quire-bind tells an author, case by case: each mistake of a manifest
// or a text with its exact message and place, several in one run in file
// order with the count line, the suggestions for unknown keys, the warnings,
// the hints for pasted characters and --ascii-fallback. Nothing is written
// when there is an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/bind_runs.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/manifest_keys.h"

namespace quire {
namespace {

using test::FakeReader;
using test::PathExists;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;
using test::WriteFileBytes;
using test::WriteFileText;

// Runs quire-bind inside the test process on small manifests and texts and compares what it
// prints, character for character, with what is expected. The large table feeds AuthoringTest,
// which writes a case into a scratch folder, binds it, and checks standard error, the exit code
// and whether a book appeared; Says and the functions near it build the expected text. Later tests
// call the message printer directly, or go through the command line, check, new and inspect.
// Across them exit code 0 means done, 1 a fault in the input, and 2 a mistake in the command line.
struct File {
  // Relative to the scratch folder. Messages name the file in the same way once the folder has
  // been cut from their paths.
  std::string name;
  // Written as it stands, so a last line without a line end stays without one.
  std::string text;
};

struct Authoring {
  // Has to differ from case to case, because googletest refuses two tests of one name in a suite.
  const char* name;
  // Becomes book.toml. The line numbers in the expected messages count from its first line, so a
  // line put in near the top moves those of the messages below it.
  std::string manifest;
  // The texts that the manifest names. A file left out here is how a case tests a missing one, as
  // absent.txt does.
  std::vector<File> files;
  std::string expected;  // the whole of standard error, the scratch folder left out of paths
  // Stands last with a default, so that a case which does not need the option can leave it out of
  // its braces.
  bool asciiFallback = false;
};

// googletest finds this by the namespace of its argument and uses it when it shows the parameter
// of a test. Without it the raw bytes of the struct would be printed.
void PrintTo(const Authoring& a, std::ostream* os) { *os << a.name; }

// Holds nothing of its own: what a test needs comes from GetParam and from locals, so no state
// passes from one case to the next.
class AuthoringTest : public ::testing::TestWithParam<Authoring> {};

// Lays out the files of the case, binds them and checks three things that must agree: the
// messages, the exit code and the presence of the output file.
TEST_P(AuthoringTest, TellsEachMistakeAtItsPlace) {
  const Authoring& a = GetParam();
  // A new folder for each case, so the check for the output file at the end cannot be met by a
  // book that an earlier case wrote.
  ScratchDir dir;
  // The program that the book is bound to. It is named with --reader below, so a case that is
  // meant to succeed has one to work with.
  WriteFileBytes(dir.File("reader"), FakeReader(2000, 10));
  WriteFileText(dir.File("book.toml"), a.manifest);
  // Must come before the run, which reads these files from the folder of the manifest.
  for (const File& f : a.files) WriteFileText(dir.File(f.name), f.text);
  // No command word is given, so this goes through the default command, bind.
  std::vector<std::string> args = {dir.File("book.toml"), "-o", dir.File("out"), "--reader",
                                   dir.File("reader")};
  if (a.asciiFallback) args.push_back("--ascii-fallback");
  const ToolRun run = RunBindInProcess(args);
  std::string err = run.err;
  // The slash belongs to the prefix, so that a plain "book.toml:1:1:" is left and not
  // "/book.toml:1:1:".
  const std::string prefix = dir.path() + "/";
  // Cuts every occurrence, since a run may name several files or one file many times. The search
  // starts again from the front after each cut and ends because the text gets shorter each time.
  for (size_t at = err.find(prefix); at != std::string::npos; at = err.find(prefix))
    err.erase(at, prefix.size());
  // The whole text is compared, so an extra message, a changed order or a wrong count line fails
  // the case as much as a wrong word does.
  EXPECT_EQ(err, a.expected);
  // Read from the expected text, so a case needs no field for it: ": error: " and "1 error" both
  // contain " error", while a case of warnings alone does not. The words of an expected warning
  // must therefore not contain " error", or the case would be taken for a refused one.
  const bool refused = a.expected.find(" error") != std::string::npos;
  // Warnings alone leave the code at 0; one error is enough for 1.
  EXPECT_EQ(run.code, refused ? 1 : 0);
  // Checked both ways: a refused book must leave no file behind, and a book with nothing worse
  // than warnings must be written.
  EXPECT_EQ(PathExists(dir.File("out")), !refused);
}

// Makes lines of an exact length for the limits: Repeat(81, 'f') is the longest line a chapter may
// hold, and Repeat(82, 'y') is one too long.
std::string Repeat(size_t n, char c) { return std::string(n, c); }

// One message as the tool prints it off a terminal: its place and kind, the
// source line, and a caret under the column (each character of these lines
// takes one column).
std::string Says(const std::string& file, long line, long column, const std::string& kind,
                 const std::string& message, const std::string& source) {
  // The column counts from 1, so the caret stands behind column - 1 blanks: column 3 gives "  ^".
  // A column of 0 must not be passed, as the cast would turn -1 into a huge length. The source is
  // given as the tool shows it, so a control character is passed as its picture.
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + kind + ": " + message +
         "\n" + source + "\n" + std::string(static_cast<size_t>(column - 1), ' ') + "^\n";
}

// Makes n lines with one fault each, so that the number of errors equals the number of lines.
std::string ManyBadLines(size_t n) {
  std::string text;
  for (size_t i = 0; i < n; ++i) text += "x\xE2\x84\xA2\n";  // U+2122, no code page 437 form
  return text;
}

// The text expected for ManyBadLines(n) when the tool stops listing after `shown` errors. For 60
// and 50 it is fifty messages, then "(10 more errors not shown)" and "60 errors". It takes n to be
// larger than shown, because the line about the rest is added in any case.
std::string ExpectedManyBadLines(size_t n, size_t shown) {
  std::string text;
  // Counts from 1 because i is the line number in the message.
  for (size_t i = 1; i <= shown; ++i) {
    // Column 2 although the sign takes three bytes: columns count characters, and only the x
    // stands before it.
    text += Says("a.txt", static_cast<long>(i), 2, "error",
                 "character '\xE2\x84\xA2' (U+2122) has no code page 437 form", "x\xE2\x84\xA2");
  }
  // The last line gives the full count, not the number listed, so the limit hides messages without
  // making the total smaller.
  return text + "(" + std::to_string(n - shown) + " more errors not shown)\n" + std::to_string(n) +
         " errors\n";
}

// A line of the characters word processors paste, and the error for one.
const std::string kPastedLine =
    "\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x98s\xE2\x80\x99 a\xE2\x80\xA6 5\xE2\x82\xAC 1\xE2\x80\x93"
    "2\xC2\xA0x\n";

// The error expected for one character of kPastedLine, with the plain text suggested for it. The
// column is counted in characters: the opening quote is 1, q is 2, the closing quote 3, and the
// ellipsis behind "a" is 10.
std::string Pasted(long column, const std::string& c, const std::string& code, const std::string& plain) {
  // Says adds a line end of its own, so the one at the end of kPastedLine is dropped here.
  return Says("a.txt", 1, column, "error",
              "character '" + c + "' (" + code + ") has no code page 437 form; write '" + plain +
                  "' instead, or bind with --ascii-fallback",
              kPastedLine.substr(0, kPastedLine.size() - 1));
}

// Shared by the cases whose point lies in a.txt, so each of them has to supply that file. It opens
// with a table header, which is why top-level keys such as font are put in front of it and
// [dictionary] behind it.
const std::string kTwoChapters =
    "[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, AuthoringTest,
    ::testing::Values(
        Authoring{
            "SeveralMistakesInFileOrder",
            "titel_lines = [\"x\"]\npositions_enabled = true\n[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n"
            "titel = \"x\"\n[[chapter]]\ntitle = \"B\"\nfile = \"absent.txt\"\nbox_style = 2\n",
            {{"a.txt", "fine\nan \xE2\x80\x94 dash\n" + Repeat(82, 'y') + "\n"}},
            Says("book.toml", 1, 1, "error", "unknown key 'titel_lines'; did you mean 'title_lines'?",
                 "titel_lines = [\"x\"]") +
                Says("book.toml", 2, 1, "error",
                     "'positions_enabled' belongs in [[chapter]] or [chapter_defaults]",
                     "positions_enabled = true") +
                Says("book.toml", 6, 1, "error", "unknown key 'titel' in chapter 1; did you mean 'title'?",
                     "titel = \"x\"") +
                Says("book.toml", 9, 8, "error", "absent.txt: cannot be read: no such file or directory",
                     "file = \"absent.txt\"") +
                Says("book.toml", 10, 1, "error",
                     "'box_style' belongs at the top of the manifest, before its first table",
                     "box_style = 2") +
                Says(
                    "a.txt", 2, 4, "error",
                    "character '\xE2\x80\x94' (U+2014) has no code page 437 form; write '-' instead, or bind "
                    "with --ascii-fallback",
                    "an \xE2\x80\x94 dash") +
                Says("a.txt", 3, 82, "error", "line of 82 characters: a line of a chapter holds at most 81",
                     Repeat(82, 'y')) +
                "7 errors\n"},
        Authoring{
            "KeysInTheOtherTables",
            "[chapter_defaults]\ntext_colour = 1\ntitle = \"x\"\n[[chapter]]\ntext = \"\"\n[dictionary]\n"
            "window_fb = 1\n[[dictionary.entry]]\nwrod = \"w\"\nword = \"w\"\ntext = \"d\"\nhyper_fg = 1\n",
            {},
            Says("book.toml", 2, 1, "error", "unknown key 'text_colour' in [chapter_defaults]",
                 "text_colour = 1") +
                Says("book.toml", 3, 1, "error", "'title' belongs in [[chapter]]", "title = \"x\"") +
                Says("book.toml", 5, 8, "warning", "chapter 1 has no lines: its page is empty",
                     "text = \"\"") +
                Says("book.toml", 7, 1, "error",
                     "unknown key 'window_fb' in [dictionary]; did you mean 'window_fg'?", "window_fb = 1") +
                Says("book.toml", 9, 1, "error",
                     "unknown key 'wrod' in dictionary entry 1; did you mean 'word'?", "wrod = \"w\"") +
                Says("book.toml", 10, 8, "warning",
                     "'w' is defined, but no chapter marks it as |w|: no reader reaches its definition",
                     "word = \"w\"") +
                Says("book.toml", 12, 1, "error", "'hyper_fg' belongs in [[chapter]] or [chapter_defaults]",
                     "hyper_fg = 1") +
                "5 errors, 2 warnings\n"},
        Authoring{"AMisspeltKeyIsToldOnceWithoutItsFollowOns",
                  "[[chapters]]\ntitle = \"A\"\n",
                  {},
                  Says("book.toml", 1, 3, "error", "unknown key 'chapters'; did you mean 'chapter'?",
                       "[[chapters]]") +
                      "1 error\n"},
        Authoring{"MisspeltKeysOfAChapterAndAnEntryAreToldOnce",
                  "[[chapter]]\ntitel = \"A\"\nfiel = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"|w|\"\n"
                  "[dictonary]\n",
                  {},
                  Says("book.toml", 2, 1, "error", "unknown key 'titel' in chapter 1; did you mean 'title'?",
                       "titel = \"A\"") +
                      Says("book.toml", 3, 1, "error",
                           "unknown key 'fiel' in chapter 1; did you mean 'file'?", "fiel = \"a.txt\"") +
                      Says("book.toml", 7, 2, "error", "unknown key 'dictonary'; did you mean 'dictionary'?",
                           "[dictonary]") +
                      "3 errors\n"},
        Authoring{
            "DefinitionsInsideTheManifestAtTheirPlace",
            "[[chapter]]\ntext = \"|tea|\\n|milk|\"\n[dictionary]\n[[dictionary.entry]]\nword = \"tea\"\n"
            "text = \"\"\"\nfirst line\nsecond \xE2\x84\xA2 here\n\"\"\"\n[[dictionary.entry]]\nword = "
            "\"milk\"\n"
            "text = \"one\\ntwo \\u2122 \xE2\x84\xA2\"\n",
            {},
            Says("book.toml", 8, 8, "error", "character '\xE2\x84\xA2' (U+2122) has no code page 437 form",
                 "second \xE2\x84\xA2 here") +
                Says("book.toml", 12, 18, "error",
                     "character '\xE2\x84\xA2' (U+2122) has no code page 437 form",
                     "text = \"one\\ntwo \\u2122 \xE2\x84\xA2\"") +
                Says("book.toml", 12, 25, "error",
                     "character '\xE2\x84\xA2' (U+2122) has no code page 437 form",
                     "text = \"one\\ntwo \\u2122 \xE2\x84\xA2\"") +
                "3 errors\n"},
        Authoring{"ChapterWithSingleBrackets",
                  "# one chapter\n\n  [chapter]\ntitle = \"A\"\ntext = \"a\"\n",
                  {},
                  Says("book.toml", 3, 3, "error",
                       "each chapter is a [[chapter]] table: write [[chapter]], with double brackets",
                       "  [chapter]") +
                      "1 error\n"},
        Authoring{"TwoChaptersWithSingleBrackets",
                  "[chapter]\ntitle = \"A\"\ntext = \"a\"\n[chapter]\ntitle = \"B\"\n",
                  {},
                  Says("book.toml", 1, 1, "error",
                       "each chapter is a [[chapter]] table: write [[chapter]], with double brackets",
                       "[chapter]") +
                      "1 error\n"},
        Authoring{"EntryWithSingleBrackets",
                  "[[chapter]]\ntext = \"a\"\n[dictionary]\n[dictionary.entry]\nword = \"w\"\n",
                  {},
                  Says("book.toml", 4, 1, "error",
                       "each dictionary entry is a [[dictionary.entry]] table: write [[dictionary.entry]], "
                       "with double "
                       "brackets",
                       "[dictionary.entry]") +
                      "1 error\n"},
        Authoring{"KeySetTwiceSaysWhereItWasSetFirst",
                  "[[chapter]]\ntext = \"a\"\ntitle = \"T\"\n  text = \"b\"\n",
                  {},
                  Says("book.toml", 4, 3, "error", "'text' is set twice in this table", "  text = \"b\"") +
                      Says("book.toml", 2, 1, "note", "first set here", "text = \"a\"") + "1 error\n"},
        Authoring{
            "TableSetTwiceSaysWhereItWasSetFirst",
            "[chapter_defaults]\ntext_fg = 1\n[[chapter]]\ntext = \"a\"\n[chapter_defaults]\n",
            {},
            Says("book.toml", 5, 1, "error", "table [chapter_defaults] is set twice", "[chapter_defaults]") +
                Says("book.toml", 1, 1, "note", "first set here", "[chapter_defaults]") + "1 error\n"},
        Authoring{
            "AWordTwiceSaysWhereItWasFirst",
            "[[chapter]]\ntext = \"|w|\"\n[dictionary]\n[[dictionary.entry]]\nword = \"w\"\ntext = \"1\"\n"
            "[[dictionary.entry]]\nword = \"W\"\ntext = \"2\"\n",
            {},
            Says("book.toml", 8, 8, "warning",
                 "'W' is in the dictionary twice: the reader finds the last of them", "word = \"W\"") +
                Says("book.toml", 5, 8, "note", "first set here", "word = \"w\"") + "1 warning\n"},
        Authoring{
            "AnUnknownEscape",
            "[[chapter]]\ntext = \"a\\qb\"\n",
            {},
            Says(
                "book.toml", 2, 11, "error",
                "'\\q' is no escape: write \\\\ for a backslash, or quote with '...', which takes no escapes",
                "text = \"a\\qb\"") +
                "1 error\n"},
        Authoring{"StringNotClosed",
                  "[[chapter]]\ntitle = \"Green tea\ntext = \"a\"\n",
                  {},
                  Says("book.toml", 2, 9, "error", "the string that starts here is not closed",
                       "title = \"Green tea") +
                      "1 error\n"},
        Authoring{
            "LongStringNotClosed",
            "# \"quoted\" in a comment\n[[chapter]]\ntitle = 'A'\ntext = \"\"\"\nline\n",
            {},
            Says("book.toml", 4, 8, "error", "the string that starts here is not closed", "text = \"\"\"") +
                "1 error\n"},
        Authoring{"TableHeaderNotClosedAtItsBracket",
                  "[[chapter]]\ntext = \"a\"\n  [dictionary\n",
                  {},
                  Says("book.toml", 3, 3, "error", "this table header is not closed: write [dictionary]",
                       "  [dictionary") +
                      "1 error\n"},
        Authoring{"ListNotClosedAtItsBracket",
                  "title_lines = [\"a\",\n  \"b\"\n[[chapter]]\ntext = \"a\"\n",
                  {},
                  Says("book.toml", 1, 15, "error", "this '[' is not closed: end the list with ']'",
                       "title_lines = [\"a\",") +
                      "1 error\n"},
        Authoring{"AStringWithoutQuotes",
                  "[[chapter]]\ntitle = Green tea # the first\ntext = \"a\"\n",
                  {},
                  Says("book.toml", 2, 9, "error", "a string needs quotes: write \"Green tea\"",
                       "title = Green tea # the first") +
                      "1 error\n"},
        Authoring{"CommentsStartWithAHash",
                  "// the tea book\n[[chapter]]\ntext = \"a\"\n",
                  {},
                  Says("book.toml", 1, 1, "error", "comments start with '#': write # in place of '//'",
                       "// the tea book") +
                      "1 error\n"},
        Authoring{"TrueInSmallLetters",
                  "[[chapter]]\ntext = \"a\"\nprint_enabled = True\n",
                  {},
                  Says("book.toml", 3, 17, "error",
                       "write true, not True: true and false are written in small letters",
                       "print_enabled = True") +
                      "1 error\n"},
        Authoring{"AManifestThatIsNoUtf8",
                  "[[chapter]]\ntitle = \"Caf\xE9\"\ntext = \"a\"\n",
                  {},
                  Says("book.toml", 2, 13, "error", "byte 0xE9 is not UTF-8: save the file as UTF-8",
                       "title = \"Caf\xEF\xBF\xBD\"") +
                      "1 error\n"},
        Authoring{"AColonForAnEqualsSign",
                  "[[chapter]]\ntext: \"a\"\n",
                  {},
                  Says("book.toml", 2, 5, "error", "write '=' between a key and its value, not ':'",
                       "text: \"a\"") +
                      "1 error\n"},
        Authoring{"OtherTomlMistakesInPlainWords",
                  "[[chapter]]\ntext = \"a\"\nx = 0x\n",
                  {},
                  Says("book.toml", 3, 7, "error",
                       "TOML: expected digit, found '\\n' (in a hexadecimal integer)", "x = 0x") +
                      "1 error\n"},
        Authoring{
            "WrongValuesSayWhatWasFoundAndWhatIsAllowed",
            "box_fg = \"white\"\nbox_bg = \"white\"\ntitle_align = \"left\"\n[[chapter]]\ntitle = 1\n"
            "text = \"a\"\nprint_enabled = \"yes\"\ntext_fg = 1.5\n[[chapter]]\ntitle = \"B\"\ntext = "
            "\"b\"\n",
            {},
            Says("book.toml", 1, 10, "error",
                 "'box_fg' is the string \"white\": a colour is a number 0 to 15; white is 15",
                 "box_fg = \"white\"") +
                Says("book.toml", 2, 10, "error",
                     "'box_bg' is the string \"white\": a background colour is a number 0 to 7; white is 15, "
                     "which "
                     "only a foreground can be",
                     "box_bg = \"white\"") +
                Says("book.toml", 3, 15, "error",
                     "'title_align' is the string \"left\": it is a whole number 0 to 2",
                     "title_align = \"left\"") +
                Says("book.toml", 5, 9, "error", "'title' is 1: it must be a string, in quotes",
                     "title = 1") +
                Says("book.toml", 7, 17, "error",
                     "'print_enabled' is the string \"yes\": write true or false",
                     "print_enabled = \"yes\"") +
                Says("book.toml", 8, 11, "error",
                     "'text_fg' is a number with a fraction: a colour is a number 0 to 15", "text_fg = 1.5") +
                "6 errors\n"},
        Authoring{
            "AChapterOverItsLinesSaysByHowMany",
            kTwoChapters,
            {{"a.txt", Repeat(800, '\n') + "last"}},
            Says("a.txt", 791, 1, "error",
                 "line 791 is one too many: a chapter holds at most 790 lines, and this one has 801 (11 too "
                 "many)",
                 "") +
                "1 error\n"},
        Authoring{"WarningsOfWhatTheReaderDoesNotShow",
                  "box_style = 10\nmenu_frame_style = 5\n" + kTwoChapters,
                  {{"a.txt",
                    "an |unclosed bar\n"
                    "|" +
                        Repeat(29, 'a') +
                        "| is marked\n"
                        "|" +
                        Repeat(30, 'b') +
                        "| is not\n"
                        "|" +
                        Repeat(31, 'c') +
                        "| nor this\n"
                        "~a literal line shows its | bar\n" +
                        Repeat(80, 'e') + "\n" + Repeat(81, 'f') + "\n"}},
                  Says("book.toml", 1, 13, "warning",
                       "'box_style' 10 draws the frame with the character 5 ('\xE2\x99\xA3'); the frames are "
                       "0 blank, 1 "
                       "single line, 2 double line, 3 and 4 mixed, and 5 to 9 the same with a shadow",
                       "box_style = 10") +
                      Says("book.toml", 2, 20, "warning",
                           "'menu_frame_style' 5 draws the frame with the character 5 ('\xE2\x99\xA3'); the "
                           "frames are 0 "
                           "blank, 1 single line, 2 double line, 3 and 4 mixed",
                           "menu_frame_style = 5") +
                      Says("a.txt", 1, 4, "warning",
                           "this bar opens a hypertext word that is not closed on its line: the bar shows as "
                           "a blank and "
                           "the line marks no word",
                           "an |unclosed bar") +
                      Says("a.txt", 2, 1, "warning",
                           "hypertext word '" + Repeat(29, 'a') + "' but the book has no dictionary",
                           "|" + Repeat(29, 'a') + "| is marked") +
                      Says("a.txt", 3, 1, "warning",
                           "30 characters between the bars: a hypertext word has at most 29, so the line "
                           "marks none and "
                           "the second bar shows",
                           "|" + Repeat(30, 'b') + "| is not") +
                      Says("a.txt", 4, 1, "warning",
                           "31 characters between the bars: a hypertext word has at most 29, so the line "
                           "marks none and "
                           "the second bar shows",
                           "|" + Repeat(31, 'c') + "| nor this") +
                      Says("a.txt", 5, 1, "warning",
                           "a literal line of 31 characters is not filled out to the end of its row: columns "
                           "32 to 80 "
                           "keep what the page before showed; fill it with blanks to column 80",
                           "~a literal line shows its | bar") +
                      Says("a.txt", 5, 28, "warning",
                           "the reader doubles the last blank of a literal line, here, and shifts what "
                           "follows it by "
                           "one; end the line with a blank to keep it as written",
                           "~a literal line shows its | bar") +
                      Says("a.txt", 7, 81, "warning",
                           "line of 81 characters: the 81st is kept, printed and saved, but never shown (a "
                           "page is 80 "
                           "columns wide)",
                           Repeat(81, 'f')) +
                      "9 warnings\n"},
        Authoring{
            "LintsOfWhatTheReaderShowsOtherwise",
            "[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"|run|\"\n"
            "[dictionary]\n[[dictionary.entry]]\nword = \"tea\"\ntext = \"t\"\n[[dictionary.entry]]\n"
            "word = \"milk\"\ntext = \"m\"\n[[dictionary.entry]]\nword = \"sencha\"\ntext = \"s\"\n"
            "[[dictionary.entry]]\nword = \"run\"\ntext = \"Runs ls:\\n #ls\"\n",
            {{"a.txt",
              "|tea| and |milk| on one line\n"
              "an |odd| bar | here\n"
              "``AS IS'' quoted\n"
              "a `highlight that runs on\n"
              "~literal a b\n"
              "|sench|\n"
              "| tea |\n"
              "bell\x07 and esc\x1B[1m\n"}},
            Says("book.toml", 12, 8, "warning",
                 "'milk' is defined, but no chapter marks it as |milk|: no reader reaches its definition",
                 "word = \"milk\"") +
                Says("book.toml", 15, 8, "warning",
                     "'sencha' is defined, but no chapter marks it as |sencha|: no reader reaches its "
                     "definition",
                     "word = \"sencha\"") +
                Says("book.toml", 19, 9, "warning",
                     "this definition runs commands (its lines whose second character is '#'), so its other "
                     "lines, this one first, are never shown",
                     "text = \"Runs ls:\\n #ls\"") +
                Says("a.txt", 1, 11, "warning",
                     "a second hypertext word on this line: the reader marks only the first, and shows this "
                     "one "
                     "with its bars; put one word on a line",
                     "|tea| and |milk| on one line") +
                Says("a.txt", 2, 4, "warning", "hypertext word 'odd' is not in the dictionary",
                     "an |odd| bar | here") +
                Says("a.txt", 2, 14, "warning",
                     "an unpaired bar: the reader pairs only the first two bars of a line and shows this one",
                     "an |odd| bar | here") +
                Says("a.txt", 3, 1, "warning",
                     "two back-quotes together highlight nothing and are not shown: quoted text such as ``AS "
                     "IS'' "
                     "loses them; write \" for a quote",
                     "``AS IS'' quoted") +
                Says("a.txt", 4, 3, "warning",
                     "an unpaired back-quote: the highlight it starts runs to the end of the line, and the "
                     "back-quote is not shown",
                     "a `highlight that runs on") +
                Says("a.txt", 5, 1, "warning",
                     "a literal line of 12 characters is not filled out to the end of its row: columns 13 to "
                     "80 "
                     "keep what the page before showed; fill it with blanks to column 80",
                     "~literal a b") +
                Says("a.txt", 5, 11, "warning",
                     "the reader doubles the last blank of a literal line, here, and shifts what follows it "
                     "by "
                     "one; end the line with a blank to keep it as written",
                     "~literal a b") +
                Says("a.txt", 6, 1, "warning",
                     "hypertext word 'sench' is not in the dictionary; did you mean 'sencha'?", "|sench|") +
                Says("a.txt", 7, 1, "warning",
                     "hypertext word ' tea ' is not in the dictionary; the blanks between the bars are part "
                     "of "
                     "the word: write |tea|",
                     "| tea |") +
                Says("a.txt", 8, 5, "warning",
                     "control character (U+0007) is stored as byte 7 and shown as its glyph '\xE2\x80\xA2'",
                     "bell\xE2\x90\x87 and esc\xE2\x90\x9B[1m") +
                Says("a.txt", 8, 14, "warning",
                     "an escape character (U+001B): the reader shows it as the glyph '\xE2\x86\x90', so an "
                     "escape "
                     "sequence shows as characters and does nothing",
                     "bell\xE2\x90\x87 and esc\xE2\x90\x9B[1m") +
                "14 warnings\n"},
        Authoring{
            "LintsOfTheChapterMenu",
            "menu_column = 70\nmenu_top_row = 24\n[[chapter]]\ntitle = \"Green\\ttea\"\ntext = \"a\"\n"
            "[[chapter]]\ntitle = \"green tea\"\ntext = \"b\"\n[[chapter]]\ntitle = \"Green\\ttea\"\ntext = "
            "\"c\"\n"
            "[[chapter]]\ntitle = \"\"\ntext = \"d\"\n",
            {},
            Says("book.toml", 1, 15, "warning",
                 "the chapter menu, 16 columns wide for its longest title, would reach column 85: the screen "
                 "has "
                 "80; at most 65",
                 "menu_column = 70") +
                Says("book.toml", 2, 16, "warning",
                     "the chapter menu's box would start on row 24, leaving no row for a title on the 25 "
                     "rows of "
                     "the screen: at most 23",
                     "menu_top_row = 24") +
                Says("book.toml", 4, 15, "warning",
                     "a tab in a chapter title is stored as byte 9 and shown as its glyph '\xE2\x97\x8B', "
                     "not as "
                     "blanks",
                     "title = \"Green\\ttea\"") +
                Says("book.toml", 7, 9, "warning",
                     "the title of chapter 2 has no capital letter: the menu's hot letters are capitals, so "
                     "no "
                     "letter key reaches it",
                     "title = \"green tea\"") +
                Says("book.toml", 10, 9, "warning",
                     "chapter 3 has the same title as an earlier chapter: the menu cannot tell them apart",
                     "title = \"Green\\ttea\"") +
                Says("book.toml", 4, 9, "note", "first set here", "title = \"Green\\ttea\"") +
                Says("book.toml", 10, 15, "warning",
                     "a tab in a chapter title is stored as byte 9 and shown as its glyph '\xE2\x97\x8B', "
                     "not as "
                     "blanks",
                     "title = \"Green\\ttea\"") +
                Says("book.toml", 13, 9, "warning",
                     "the title of chapter 4 is empty: its row of the menu is blank", "title = \"\"") +
                "7 warnings\n"},
        Authoring{"AsciiFallbackThatLengthensALineSaysSo",
                  kTwoChapters,
                  {{"a.txt", Repeat(79, 'x') + "\xE2\x80\xA6\n"}},
                  Says("a.txt", 1, 80, "error",
                       "line of 82 characters: a line of a chapter holds at most 81 (--ascii-fallback made "
                       "it longer: "
                       "'...' stands for an ellipsis and 'EUR' for a euro sign)",
                       Repeat(79, 'x') + "\xE2\x80\xA6") +
                      Says("a.txt", 1, 80, "warning",
                           "character '\xE2\x80\xA6' (U+2026) replaced by '...' (--ascii-fallback)",
                           Repeat(79, 'x') + "\xE2\x80\xA6") +
                      "1 error, 1 warning\n",
                  true},
        Authoring{"AFilledChapterOverItsLimits",
                  "[[chapter]]\ntitle = \"A\"\nfill = true\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n",
                  {{"a.txt", "some words " + Repeat(82, 'w') + " and more\n\n~" + Repeat(81, 'l') + "\n"}},
                  Says("a.txt", 1, 12, "error",
                       "a line of 82 characters that filling cannot break (a word, or a line kept as written): a "
                       "line holds at most 81",
                       "some words " + Repeat(82, 'w') + " and more") +
                      Says("a.txt", 3, 1, "error",
                           "a line of 82 characters that filling cannot break (a word, or a line kept as written): "
                           "a line holds at most 81",
                           "~" + Repeat(81, 'l')) +
                      "2 errors\n"},
        Authoring{"AFilledChaptersMarksAtTheirPlaces",
                  "[[chapter]]\ntitle = \"A\"\nfill = true\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n",
                  {{"a.txt", "See |tea| and\n``AS IS'' here.\n\n~literal a b\n\nan |open bar\n"}},
                  Says("a.txt", 1, 5, "warning", "hypertext word 'tea' but the book has no dictionary",
                       "See |tea| and") +
                      Says("a.txt", 2, 1, "warning",
                           "two back-quotes together highlight nothing and are not shown: quoted text such as "
                           "``AS IS'' loses them; write \" for a quote",
                           "``AS IS'' here.") +
                      Says("a.txt", 4, 1, "warning",
                           "a literal line of 12 characters is not filled out to the end of its row: columns 13 to "
                           "80 keep what the page before showed; fill it with blanks to column 80",
                           "~literal a b") +
                      Says("a.txt", 4, 11, "warning",
                           "the reader doubles the last blank of a literal line, here, and shifts what follows it "
                           "by one; end the line with a blank to keep it as written",
                           "~literal a b") +
                      Says("a.txt", 6, 4, "warning",
                           "this bar opens a hypertext word that is not closed on its line: the bar shows as a blank "
                           "and the line marks no word",
                           "an |open bar") +
                      "5 warnings\n"},
        Authoring{"AFilledChapterOfTooManyLines",
                  "[[chapter]]\ntitle = \"A\"\nfill = true\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n",
                  {{"a.txt", [] {
                      // A lambda called on the spot, since an initialiser has no room for a loop.
                      std::string text;
                      for (int i = 0; i < 400; ++i) text += "w\n\n";
                      return text;
                    }()}},
                  Says("a.txt", 791, 1, "error",
                       "filled, the chapter has 800 lines, over the 790 a chapter holds: the 791st starts here", "w") +
                      "1 error\n"},
        Authoring{"ACommandChapterIsNotCheckedAsAPage",
                  kTwoChapters,
                  {{"a.txt", "# run " + Repeat(64, 'x') + "\n"}},
                  ""},
        Authoring{"AHeadingAsFirstLineMakesACommandChapter",
                  kTwoChapters,
                  {{"a.txt", "# Black tea\n\nBlack tea is |oxidised| fully.\n"}},
                  Says("a.txt", 1, 1, "warning",
                       "the first line makes chapter 1 a command chapter: 'Black tea' runs as a command and "
                       "its 2 other "
                       "lines are never shown",
                       "# Black tea") +
                      "1 warning\n"},
        Authoring{"ACommandOver70CharactersIsAnErrorAsTheOpeningCommandIs",
                  "opening_command = \"" + Repeat(71, 'o') + "\"\n" + kTwoChapters,
                  {{"a.txt", "#!" + Repeat(71, 'c') + "\n"}},
                  Says("book.toml", 1, 90, "error", "the opening command of 71 characters: at most 70",
                       "opening_command = \"" + Repeat(71, 'o') + "\"") +
                      Says("a.txt", 1, 73, "error", "the command of chapter 1 of 71 characters: at most 70",
                           "#!" + Repeat(71, 'c')) +
                      "2 errors\n"},
        Authoring{"CommandsTakePlainAsciiOnly",
                  "opening_command = \"echo Welcome\\u00A0# hi; touch PWNED\"\n"
                  "closing_command = \"echo bye\\ntouch x\\ty\"\n"
                  "[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"B\"\ntext = \"|tea| caf\u00E9\"\n"
                  "[dictionary]\n[[dictionary.entry]]\nword = \"tea\"\ntext = \"x#echo \\u2302\\nnot \\u00FF run\"\n",
                  {{"a.txt", "# echo caf\xC3\xA9 \xC3\xBF\n"}},
                  Says("book.toml", 1, 32, "error",
                       "character a non-breaking space (U+00A0) is byte 255 in a command: a command takes plain "
                       "printable ASCII only (the consent window shows the byte as <FF>); write ' ' instead, or "
                       "bind with --ascii-fallback",
                       "opening_command = \"echo Welcome\\u00A0# hi; touch PWNED\"") +
                      Says("book.toml", 2, 28, "error",
                           "character (U+000A) is byte 10 in a command: a command takes plain printable ASCII only "
                           "(the consent window shows the byte as <0A>)",
                           "closing_command = \"echo bye\\ntouch x\\ty\"") +
                      Says("book.toml", 2, 37, "error",
                           "character (U+0009) is byte 9 in a command: a command takes plain printable ASCII only "
                           "(the consent window shows the byte as <09>)",
                           "closing_command = \"echo bye\\ntouch x\\ty\"") +
                      Says("book.toml", 12, 16, "error",
                           "character '\xE2\x8C\x82' (U+2302) is byte 127 in a command: a command takes plain "
                           "printable ASCII only (the consent window shows the byte as <7F>)",
                           "text = \"x#echo \\u2302\\nnot \\u00FF run\"") +
                      Says("book.toml", 12, 24, "warning",
                           "this definition runs commands (its lines whose second character is '#'), so its other "
                           "lines, this one first, are never shown",
                           "text = \"x#echo \\u2302\\nnot \\u00FF run\"") +
                      Says("a.txt", 1, 11, "error",
                           "character '\xC3\xA9' (U+00E9) is byte 130 in a command: a command takes plain "
                           "printable ASCII only (the consent window shows the byte as <82>)",
                           "# echo caf\xC3\xA9 \xC3\xBF") +
                      Says("a.txt", 1, 13, "error",
                           "character '\xC3\xBF' (U+00FF) is byte 152 in a command: a command takes plain "
                           "printable ASCII only (the consent window shows the byte as <98>)",
                           "# echo caf\xC3\xA9 \xC3\xBF") +
                      "6 errors, 1 warning\n"},
        Authoring{"PastedCharacters",
                  kTwoChapters,
                  {{"a.txt", kPastedLine}},
                  Pasted(1, "\xE2\x80\x9C", "U+201C", "\"") + Pasted(3, "\xE2\x80\x9D", "U+201D", "\"") +
                      Pasted(5, "\xE2\x80\x98", "U+2018", "'") + Pasted(7, "\xE2\x80\x99", "U+2019", "'") +
                      Pasted(10, "\xE2\x80\xA6", "U+2026", "...") +
                      Pasted(13, "\xE2\x82\xAC", "U+20AC", "EUR") +
                      Pasted(16, "\xE2\x80\x93", "U+2013", "-") +
                      Says("a.txt", 1, 18, "warning",
                           "character a non-breaking space (U+00A0) is byte 255, which shows as a blank but "
                           "is none to "
                           "find or to break at; write ' ' instead, or bind with --ascii-fallback",
                           kPastedLine.substr(0, kPastedLine.size() - 1)) +
                      "7 errors, 1 warning\n"},
        Authoring{
            "AsciiFallbackReplacesWithOneWarningEach",
            kTwoChapters,
            {{"a.txt",
              "\xE2\x80\x94one\xE2\x80\x94\n\xE2\x80\x94two\xE2\x80\x94 \xE2\x80\x9C\n"
              "three\xC2\xA0\xC2\xA0x\n"}},
            Says(
                "a.txt", 1, 1, "warning",
                "character '\xE2\x80\x94' (U+2014) replaced by '-' (--ascii-fallback), here and 3 more times",
                "\xE2\x80\x94one\xE2\x80\x94") +
                Says("a.txt", 2, 7, "warning",
                     "character '\xE2\x80\x9C' (U+201C) replaced by '\"' (--ascii-fallback)",
                     "\xE2\x80\x94two\xE2\x80\x94 \xE2\x80\x9C") +
                Says("a.txt", 3, 6, "warning",
                     "character a non-breaking space (U+00A0) replaced by ' ' (--ascii-fallback), here and 1 "
                     "more "
                     "time",
                     "three\xC2\xA0\xC2\xA0x") +
                "3 warnings\n",
            true},
        Authoring{"FontAtItsKey",
                  "font = \"absent.psf\"\n" + kTwoChapters + "[dictionary]\n",
                  {{"a.txt", "a\n"}},
                  Says("book.toml", 1, 8, "error", "absent.psf: cannot be read: no such file or directory",
                       "font = \"absent.psf\"") +
                      "1 error\n"},
        Authoring{
            "FontThatIsNoPsf",
            "font = \"a.txt\"\n" + kTwoChapters,
            {{"a.txt", "a\n"}},
            Says("book.toml", 1, 8, "error", "a.txt: not a PSF font (version 1 or 2)", "font = \"a.txt\"") +
                "1 error\n"},
        Authoring{"AtMostFiftyErrorsShown",
                  kTwoChapters,
                  {{"a.txt", ManyBadLines(60)}},
                  ExpectedManyBadLines(60, 50)}),
    test::CaseName{});

// 1234567 as "1,234,567".
std::string WithCommas(size_t n) {
  std::string digits = std::to_string(n);
  // Works from the right, so an inserted comma does not move the places still to come: 1234567
  // becomes 1234,567 with at = 7 and 1,234,567 with at = 4. Stopping at 3 keeps 123456 from
  // getting a comma in front.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The source line under a message and its caret: tabs to blanks at stops of
// 8, control characters as their pictures, bytes that are no UTF-8 as
// U+FFFD; a line wider than a screen cut around the column.
TEST(BindMessages, TheSourceLineAndItsCaret) {
  // One source line and column, with the two lines that should be printed for them.
  struct Case {
    const char* name;
    std::string line;
    // Counted in characters from 1; 0 stands for a message without a column.
    long column;
    std::string shown;
    // Blanks and the caret without a line end, or empty when there is no column.
    std::string caret;
  };
  // In "tabs" the y is character 4, but the tabs carry it to offset 16, so the caret stands behind
  // 16 blanks. In "long", 300 characters are cut to the 160 around column 151: the cut starts at
  // offset 70, so the column lies 150 - 70 = 80 characters into it, plus 3 for the leading dots.
  // The C1 control is correct UTF-8 and still shows as U+FFFD.
  const std::vector<Case> cases = {
      {"plain", "abc", 2, "abc", " ^"},
      {"past the end", "abc", 4, "abc", "   ^"},
      {"tabs", "\tx\ty", 4, "        x       y", "                ^"},
      {"wide characters count one", "\xE2\x84\xA2\xE2\x84\xA2x", 3, "\xE2\x84\xA2\xE2\x84\xA2x", "  ^"},
      {"an escape", "a\x1B[2Jb", 6, "a\xE2\x90\x9B[2Jb", "     ^"},
      {"delete and a C1 control", "\x7F\xC2\x9B", 2, "\xE2\x90\xA1\xEF\xBF\xBD", " ^"},
      {"no UTF-8", "a\xE9z", 3, "a\xEF\xBF\xBDz", "  ^"},
      {"no column", "abc", 0, "abc", ""},
      {"long", std::string(100, 'a') + std::string(100, 'b') + std::string(100, 'c'), 151,
       "..." + std::string(30, 'a') + std::string(100, 'b') + std::string(30, 'c') + "...",
       std::string(3 + 80, ' ') + "^"},
  };
  for (const Case& c : cases) {
    // Called directly and not through a bind, so that lines and columns can be tried which a
    // manifest would hardly produce.
    const auto [shown, caret] = bind::SourceAndCaret(c.line, c.column);
    // The name tells which row failed, since the loop runs them all inside one test.
    EXPECT_EQ(shown, c.shown) << c.name;
    EXPECT_EQ(caret, c.caret) << c.name;
  }
}

// Prints one set of messages twice, plain and in colour, so that the two texts can differ in
// nothing but the escape sequences.
TEST(BindMessages, InColourAsACompilerPrintsThem) {
  bind::Diagnostics d;
  d.NoteFile("b.toml");
  // The quoted source lines come from this text; no file named b.toml is written by the test.
  d.NoteSource("b.toml", "x = 1\nx = 2\n");
  // The note is handed over with its error and is printed right behind it, although its place,
  // 1:1, lies earlier in the file than that of the error, 2:1.
  d.Error("b.toml", {2, 1}, "'x' is set twice in this table", {{"b.toml", {1, 1}, "first set here"}});
  d.Warning("b.toml", {2, 5}, "a warning");
  // With no file and no place the message opens with the name of the tool, and no source line or
  // caret follows it.
  d.Error("", {}, "no reader");
  std::ostringstream plain, colour;
  // Printing must leave the collected messages as they are, since the same object is printed again
  // in colour below.
  d.Print(plain);
  d.Print(colour, true);
  // The note is not counted: two errors and one warning make up the last line.
  EXPECT_EQ(plain.str(),
            "b.toml:2:1: error: 'x' is set twice in this table\nx = 2\n^\n"
            "b.toml:1:1: note: first set here\nx = 1\n^\n"
            "b.toml:2:5: warning: a warning\nx = 2\n    ^\n"
            "quire-bind: error: no reader\n"
            "2 errors, 1 warning\n");
  // The place is bold, and the kind bold red for an error, cyan for a note and magenta for a
  // warning. The reset behind the kind ends bold too, so bold is switched on again for the
  // message. Source lines and the count line carry no codes, and the blanks before a green caret
  // stand outside its colour.
  EXPECT_EQ(
      colour.str(),
      "\x1B[1mb.toml:2:1: \x1B[1;31merror:\x1B[0m\x1B[1m 'x' is set twice in this table\x1B[0m\nx = 2\n"
      "\x1B[1;32m^\x1B[0m\n"
      "\x1B[1mb.toml:1:1: \x1B[1;36mnote:\x1B[0m\x1B[1m first set here\x1B[0m\nx = 1\n\x1B[1;32m^\x1B[0m\n"
      "\x1B[1mb.toml:2:5: \x1B[1;35mwarning:\x1B[0m\x1B[1m a warning\x1B[0m\nx = 2\n    \x1B[1;32m^\x1B[0m\n"
      "\x1B[1mquire-bind: \x1B[1;31merror:\x1B[0m\x1B[1m no reader\x1B[0m\n"
      "2 errors, 1 warning\n");
}

// The command line's mistakes in the tool's words, never the option
// parser's, with the option meant when one is near.
TEST(BindCommandLine, MistakesInTheToolsWords) {
  // The arguments without the program's name, and the message without the "quire-bind: error: "
  // that the loop puts in front.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The test writes none of the files named here, so the messages have to come from the arguments
  // alone. An option is told by its long name even when the short one was typed: "-o" without a
  // value is reported as '--output'. A suggestion appears when a known option is near, and a
  // pointer to the help when none is.
  const std::vector<Case> cases = {
      {{"b.toml"}, "missing -o OUT, the file to write"},
      {{"b.toml", "-o"}, "'--output' needs a value"},
      {{"b.toml", "-o", "x", "-o", "y"}, "'--output' is given twice: give it once"},
      {{"b.toml", "c.toml", "-o", "x"}, "'c.toml' is one argument too many: each command takes one file"},
      {{"b.toml", "-o", "x", "--asci-fallback"},
       "unknown option '--asci-fallback' for bind; did you mean '--ascii-fallback'?"},
      {{"b.toml", "-o", "x", "--frobnicate"},
       "unknown option '--frobnicate' for bind; see quire-bind bind --help"},
      {{"b.toml", "-o", "x", "--web=no"}, "'--web' takes no value: write --web alone, or leave it out"},
      {{"b.toml", "-o", "x", "--page", "p.html"},
       "'--page' goes with '--web': give --web too, or leave --page out"},
      {{"extract", "x"}, "missing -d DIR, the directory to write into"},
      {{"extract", "x", "-d", "y", "--forse"},
       "unknown option '--forse' for extract; did you mean '--force'?"},
      {{"inspect"}, "missing FILE, the book file to read"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunBindInProcess(c.args);
    // Code 2 keeps a wrong command line apart from a faulty manifest, which gives 1.
    EXPECT_EQ(run.code, 2) << c.message;
    // Compares the first line alone, because the usage text follows it.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), "quire-bind: error: " + c.message);
    // The line end in front makes sure that the usage starts a line of its own behind the message.
    EXPECT_NE(run.err.find("\nusage: quire-bind BOOK.toml -o OUT"), std::string::npos) << run.err;
  }
}

// check: everything a bind does but the writing; --werror, for check and
// bind alike, makes any warning fail the run.
TEST(BindCheck, ChecksWithoutWritingAndWerrorFailsOnAWarning) {
  // One folder serves all the runs below, which makes it possible to notice a file that one of
  // them leaves behind.
  ScratchDir dir;
  // For the runs that bind; the check runs are given no --reader.
  WriteFileBytes(dir.File("reader"), FakeReader(2000, 10));
  // Full paths are kept because the expected messages below begin with them; here the folder is
  // not cut out of the output.
  const std::string clean = dir.File("clean.toml"), warned = dir.File("warned.toml"),
                    bad = dir.File("bad.toml");
  WriteFileText(clean,
                "[[chapter]]\ntitle = \"A\"\ntext = \"a\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n");
  WriteFileText(warned,
                "[[chapter]]\ntitle = \"A\"\ntext = \"a |b\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n");
  WriteFileText(bad, "[[chapter]]\ntitle = \"A\"\ntext = \"a\"\n[[chapter]]\ntitle = \"B\"\ntext = 1\n");
  // Without the count line, which the case that uses it adds itself.
  const std::string warning = warned +
                              ":3:11: warning: this bar opens a hypertext word that is not closed on its "
                              "line: the bar shows as a blank and the line marks no word\n"
                              "text = \"a |b\"\n          ^\n";
  // The same place and words as the warning, but with the kind "error" and the mark "[--werror]"
  // at the end. It includes its count line, which counts an error and no warning. Both runs with
  // --werror expect exactly this text.
  const std::string promoted = warned +
                               ":3:11: error: this bar opens a hypertext word that is not closed on its "
                               "line: the bar shows as a blank and the line marks no word [--werror]\n"
                               "text = \"a |b\"\n          ^\n1 error\n";
  // Standard output and standard error are kept apart: the verdict of check goes to the first, the
  // messages to the second.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
    std::string err;
  };
  // The warned book is checked with and without --werror to show that the option alone changes the
  // code from 0 to 1. The last case binds instead of checking and must fail in the same way, with
  // nothing written. None of these runs may leave a file, as the loop counts the files after each.
  const std::vector<Case> cases = {
      {{"check", clean}, 0, clean + ": 2 chapters, no dictionary: binds\n", ""},
      {{"check", warned},
       0,
       warned + ": 2 chapters, no dictionary: binds, with the warnings above\n",
       warning + "1 warning\n"},
      {{"check", warned, "--werror"}, 1, "", promoted},
      {{"check", bad},
       1,
       "",
       bad + ":6:8: error: 'text' is 1: it must be a string, in quotes\ntext = 1\n       ^\n1 error\n"},
      {{warned, "-o", dir.File("out"), "--reader", dir.File("reader"), "--werror"}, 1, "", promoted},
  };
  const auto before = std::filesystem::directory_iterator(dir.path());
  for (const Case& c : cases) {
    const ToolRun run = RunBindInProcess(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[1];
    // Empty for a run that fails: the "binds" line appears just for a book that would bind.
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    // Counted again after each run, so a failure points to the run that wrote the file.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
    // The four are the reader and the three manifests. Another file written by a test run of this
    // kind, the book itself or a leftover, would make five. A file added to the setup above has to
    // be added to this number.
    EXPECT_EQ(files, 4u) << "a file was written";
  }
  // Without --werror the warned book binds.
  EXPECT_EQ(RunBindInProcess({warned, "-o", dir.File("out"), "--reader", dir.File("reader")}).code, 0);
}

// quire-bind new: a starter book that binds without a word, every key of
// the top of the manifest and of [chapter_defaults] in it with a comment.
TEST(BindNew, WritesAStarterBookThatBindsWithoutAWarning) {
  ScratchDir dir;
  // Just the path of the folder; creating it is left to the command under test.
  const std::string book = dir.File("mine");
  ToolRun run = RunBindInProcess({"new", book});
  // Stops the test on failure, because everything below reads the files that this run writes.
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, "wrote " + book + "/book.toml and its texts: bind it with  quire-bind " + book +
                         "/book.toml -o BOOK\n");
  // With --werror a single warning would give code 1, so this proves that the starter book gives
  // neither errors nor warnings.
  run = RunBindInProcess({"check", book + "/book.toml", "--werror"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // Tied to the contents of the starter book: adding a chapter or an entry to it changes these
  // numbers.
  EXPECT_EQ(run.out, book + "/book.toml: 3 chapters, 1 dictionary entry: binds\n");
  const std::string manifest = test::ReadFileText(book + "/book.toml");
  // The keys come from the tool's own tables, so a key added there without a line in the starter
  // book fails this test without a change here.
  std::vector<std::string> keys = bind::KeysOf(bind::KeyTable::Top);
  for (const std::string& key : bind::KeysOf(bind::KeyTable::ChapterDefaults)) keys.push_back(key);
  for (const std::string& key : keys) {
    // These three keys name tables, so they are looked for as headers and not as assignments, and
    // need no comment on their line.
    const bool table = key == "chapter" || key == "chapter_defaults" || key == "dictionary";
    // For a table, "[" and the name match both the single and the double bracket form. The font
    // key is expected commented out. For the others the line end in front makes the key start its
    // line, so it cannot be found as the tail of a longer key or in the middle of a comment.
    const std::string written = table ? "[" + key : (key == "font" ? "# font = " : "\n" + key + " = ");
    const size_t at = manifest.find(written);
    // Must stop here when the key is missing: npos + 1 is 0, so the search below would look at the
    // first line of the manifest instead.
    ASSERT_NE(at, std::string::npos) << key;
    if (!table) {
      // Takes the rest of the key's line and looks for a comment in it. Starting at at + 1 skips
      // the line end in front of an ordinary key. For font it skips the "#" that disables the
      // line, so that this mark does not count as the comment and a second one is needed.
      EXPECT_NE(manifest.substr(at + 1, manifest.find('\n', at + 1) - at).find("# "), std::string::npos)
          << key;
    }
  }
  // Only into a new or empty directory.
  run = RunBindInProcess({"new", book});
  // The folder holds the book from the first run by now. The code is 1 and not 2, because the
  // command line is in order and the folder is what stands in the way.
  EXPECT_EQ(run.code, 1);
  // The message names the folder without line and column, and no source line follows it.
  EXPECT_EQ(run.err,
            book + ": error: is not a new or empty directory: quire-bind new writes only into one\n");
}

// Walks through the commands in the order of an author's work: version and help, mistyped
// commands, binding one book in two ways, and then inspecting that same book whole and damaged.
TEST(BindCommandLine, CommandsVersionHelpAndTheSuccessLine) {
  ScratchDir dir;
  const std::string reader = dir.File("reader");
  // The path of this reader is repeated in the success line checked below.
  WriteFileBytes(reader, FakeReader(2000, 10));
  // Every word marked in a chapter has its definition and every definition is marked in a chapter,
  // so neither of the two warnings about that can appear. The bind below relies on it when it
  // expects an empty standard error.
  WriteFileText(
      dir.File("book.toml"),
      "[[chapter]]\ntitle = \"A\"\ntext = \"|assam|\"\n[[chapter]]\ntitle = \"B\"\ntext = \"|b|\"\n"
      "[[chapter]]\ntitle = \"C\"\ntext = \"|c|\"\n[dictionary]\n[[dictionary.entry]]\nword = \"assam\"\n"
      "text = \"x\"\n[[dictionary.entry]]\nword = \"b\"\ntext = \"y\"\n[[dictionary.entry]]\nword = \"c\"\n"
      "text = \"z\"\n");
  // Does not exist until the bind below, so the runs before it that name it must be judged by
  // their arguments and not by the file.
  const std::string tea = dir.File("tea");

  ToolRun run = RunBindInProcess({"--version"});
  EXPECT_EQ(run.code, 0);
  // The version comes from the macro, so a new release needs no change here.
  EXPECT_EQ(run.out, std::string("quire-bind ") + QUIRE_VERSION + "\n");
  for (const char* help : {"-h", "--help"}) {
    run = RunBindInProcess({help});
    EXPECT_EQ(run.code, 0);
    // Help that was asked for goes to standard output with code 0, while the usage shown after a
    // mistake goes to standard error with code 2.
    EXPECT_NE(run.out.find("Usage: quire-bind [OPTIONS] SUBCOMMAND"), std::string::npos) << run.out;
  }
  run = RunBindInProcess({"extract", "--help"});
  EXPECT_EQ(run.code, 0);
  // The help of a command lists the options of that command; --force belongs to extract.
  EXPECT_NE(run.out.find("--force"), std::string::npos) << run.out;

  run = RunBindInProcess({"inspekt", tea});
  // A mistyped command is a command line mistake, although tea, which it names, does not exist yet
  // either.
  EXPECT_EQ(run.code, 2);
  // The whole text is compared, so a command added to the tool or moved in the list has to be
  // changed here too.
  EXPECT_EQ(run.err,
            "quire-bind: error: unknown command 'inspekt'; did you mean 'inspect'? the commands are bind, "
            "check, web, epub, inspect, extract, preview and new\n");
  EXPECT_EQ(RunBindInProcess({dir.File("book.toml")}).code, 2);  // no -o
  EXPECT_EQ(RunBindInProcess({"extract", tea}).code, 2);         // no -d
  EXPECT_EQ(RunBindInProcess({dir.File("book.toml"), "-o", tea, "--frobnicate"}).code, 2);

  // The default command and "bind" are the same.
  for (const bool named : {false, true}) {
    // Both rounds write to the same path, so the second also shows that binding over an existing
    // book is accepted.
    std::vector<std::string> args = {dir.File("book.toml"), "-o", tea, "--reader", reader};
    // The command word has to be the first argument.
    if (named) args.insert(args.begin(), "bind");
    run = RunBindInProcess(args);
    // Stops here on failure, since the size of the written book is read next.
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Measured from the file and not written as a number, so the success line is held against what
    // really lies on the disk and a change of the format does not break the test.
    const size_t size = test::ReadFileBytes(tea).size();
    EXPECT_EQ(run.out, "wrote " + tea + ": 3 chapters, 3 dictionary entries, " + WithCommas(size) +
                           " bytes (reader " + reader + ")\n");
  }

  // inspect: 0 for a sound book; 1 when its sum does not hold, said last.
  run = RunBindInProcess({"inspect", tea});
  EXPECT_EQ(run.code, 0);
  // Picks out the last line. The output ends with a line end, so the search starts at size - 2 to
  // pass over it, and + 1 moves behind the line end that is found. In "a\nsum: 1\n", 9 characters,
  // it starts at 7, finds 1 and begins the line at 2. Just the first five characters are compared,
  // because the sum itself depends on the book.
  EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1).substr(0, 5), "sum: ");
  std::vector<uint8_t> bytes = test::ReadFileBytes(tea);
  // Byte 5 lies in the first 512 bytes, which the trailing sum covers. Flipping its lowest bit
  // changes the total by exactly 1, so the stored sum can no longer match.
  bytes[5] ^= 1;
  // Written back to the same path, so the next run reads the damaged book; a check that needs the
  // sound one has to come before this.
  WriteFileBytes(tea, bytes);
  run = RunBindInProcess({"inspect", tea});
  // The damage lies in the file and not in the arguments, hence 1 and not 2.
  EXPECT_EQ(run.code, 1);
  // Cut out as above, but compared whole with its line end, which shows that nothing is printed
  // after the verdict.
  EXPECT_EQ(run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1),
            "the book is damaged: its sum does not hold\n");
}

}  // namespace
}  // namespace quire
