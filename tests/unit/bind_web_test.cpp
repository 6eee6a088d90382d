// quire-bind's web editions through its command line: `web FILE` and
// `--web` write one HTML file made from the page, holding the book's name
// and its bytes as the web reader takes them (the program before the book
// cleared), with mode 0644 and the success line; a file without a book, a
// damaged one, a missing page, a page with no place for a book and an output
// that is an input are refused with exit code 1 and nothing left behind; the
// built program finds the page beside itself, else where an installation
// keeps it, else says what to do.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bind_runs.h"
#include "support/scratch_dir.h"
#include "tools/web/web_edition.h"

namespace quire {
namespace {

namespace fs = std::filesystem;
using test::FakeReader;
using test::ReadFileBytes;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;
using test::WriteFileBytes;
using test::WriteFileText;

// Size of the fake reader that each bound file starts with. The book follows straight after it, so
// this is also the offset where the tests split program from book, and the value handed to
// ClearProgram.
constexpr size_t kReaderSize = 5000;

// A page with the places the web build's page has, and a marker of its own.
std::string Page(const std::string& marker) {
  // Holds the title, name and bytes placeholders but no language one, so the runs that use it
  // unchanged show a page is accepted without it. The marker is plain text that packaging leaves
  // alone, which lets a test tell which page was used.
  return "<title>@QUIRE_BOOK_TITLE@</title><!-- " + marker +
         " -->"
         "<script type=\"application/octet-stream\" id=\"quire-book\" data-name=\"@QUIRE_BOOK_NAME@\">"
         "@QUIRE_BOOK_BYTES@</script><script>var page = 1;</script>";
}

std::string Text(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  return std::string(bytes.begin(), bytes.end());
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  // A missing opening text gives an empty string. A missing closing text leaves b at npos, the
  // count stays huge, and substr stops at the end of the text.
  if (a == std::string::npos) return {};
  const size_t b = text.find(to, a + from.size());
  return text.substr(a + from.size(), b - a - from.size());
}

// The book's bytes in a web edition: base64 of the zlib-compressed file.
std::vector<uint8_t> BookBytes(const std::string& html) {
  // The cut starts inside the data-name attribute, so the first '>' in it ends the script tag and
  // the base64 digits begin right after.
  const std::string text = Between(html, "id=\"quire-book\" data-name=\"", "</script>");
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> packed;
  uint32_t v = 0;
  int bits = 0;
  for (const char c : text.substr(text.find('>') + 1)) {
    if (c == '=') break;
    // Each digit adds six bits at the bottom of v. Only the lowest `bits` bits are still waiting
    // to be used; older ones drift up and are lost in the cast to a byte. For "TW" the values 19
    // and 22 make 1238 with 12 bits; taking 8 leaves 4, and 1238 >> 4 is 77, the byte 'M'.
    v = v << 6 | static_cast<uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      packed.push_back(static_cast<uint8_t>(v >> bits));
    }
  }
  // The unpacked size is not known beforehand, so 16 MiB is the ceiling. uncompress replaces
  // length with the real size; a larger book or broken data fails and gives an empty vector, which
  // the callers' comparisons then reject.
  std::vector<uint8_t> out(16 << 20);
  uLongf length = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) return {};
  out.resize(length);
  return out;
}

// 1234567 as "1,234,567".
std::string WithCommas(size_t n) {
  std::string digits = std::to_string(n);
  // Goes from the right, so a comma put in never shifts the places still to come: 1234567 gets one
  // at 4, then one at 1. Stopping at 3 keeps 123456 from getting a leading comma.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// Sorted because directory_iterator promises no order, and the tests compare the whole listing.
// Subfolders are not entered.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

unsigned ModeOf(const std::string& path) {
  struct stat st {};
  // The mask drops the file type and keeps the permission bits. A file that cannot be read by stat
  // gives 0, so a check for 0644 fails for a missing file too.
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

// GoogleTest builds a new fixture for each test, so each starts with just the four files SetUp
// writes. The exact listings in the tests count on that: a file added here must be added there as
// well.
class BindWebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // 1234 is the offset at which the tests expect the reader's stamp. It lies past the first 512
    // bytes, so the first block and the stamp can be checked apart.
    WriteFileBytes(dir_.File("reader"), FakeReader(kReaderSize, 1234));
    WriteFileText(dir_.File("green.txt"), "Green tea.\n");
    // One chapter comes from a file and one is written inline. The success line of a one-step run
    // counts these two, and no book title is given, so the editions are titled after the file
    // name.
    WriteFileText(dir_.File("book.toml"),
                  "[[chapter]]\ntitle = \"Green\"\nfile = \"green.txt\"\n"
                  "[[chapter]]\ntitle = \"Black\"\ntext = \"Black tea.\"\n");
    WriteFileText(dir_.File("page.html"), Page("the test page"));
  }
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Does not check the result itself; callers assert on the code before they use the output.
  ToolRun BindTo(const std::string& output) {
    return RunBindInProcess({File("book.toml"), "-o", output, "--reader", File("reader")});
  }
  ScratchDir dir_;
};

TEST_F(BindWebTest, WebTurnsABoundBookIntoItsWebEdition) {
  ASSERT_EQ(BindTo(File("tea")).code, 0);
  const std::vector<uint8_t> bound = ReadFileBytes(File("tea"));
  const ToolRun run =
      RunBindInProcess({"web", File("tea"), "-o", File("tea.html"), "--page", File("page.html")});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::string html = Text(File("tea.html"));
  EXPECT_EQ(run.out,
            "wrote " + File("tea.html") + ": web edition of tea, " + WithCommas(html.size()) + " bytes\n");
  EXPECT_NE(html.find("<!-- the test page -->"), std::string::npos);
  EXPECT_EQ(Between(html, "<title>", "</title>"), "tea");
  EXPECT_NE(html.find("data-name=\"tea\""), std::string::npos);
  // The bound file with the reader cleared but for its first block and its
  // stamp: the book, the stamp and the sum as they were.
  const std::vector<uint8_t> book = BookBytes(html);
  ASSERT_EQ(book.size(), bound.size());
  // The trailing sum adds up the first 512 bytes and a block near the end, so this block has to
  // survive the clearing for the stored sum to stay right.
  EXPECT_TRUE(std::equal(bound.begin(), bound.begin() + 512, book.begin()));
  EXPECT_TRUE(std::equal(bound.begin() + kReaderSize, bound.end(), book.begin() + kReaderSize));
  EXPECT_TRUE(std::equal(bound.begin() + 1234, bound.begin() + 1234 + 24, book.begin() + 1234));
  // All 722 bytes between the first block and the stamp must be zero.
  EXPECT_EQ(std::count(book.begin() + 512, book.begin() + 1234, 0), 1234 - 512);
  EXPECT_EQ(ModeOf(File("tea.html")), 0644u);
  // Comparing the full listing also catches a temporary file that was not removed.
  EXPECT_EQ(Entries(dir_.path()),
            (std::vector<std::string>{"book.toml", "green.txt", "page.html", "reader", "tea", "tea.html"}));
}

TEST_F(BindWebTest, TheWebFlagBindsAndPackagesInOneStep) {
  // Bound separately to have something to compare with, which is why "tea" is in the listing at
  // the end.
  ASSERT_EQ(BindTo(File("tea")).code, 0);
  const ToolRun run = RunBindInProcess({File("book.toml"), "--web", "-o", File("tea.html"), "--reader",
                                        File("reader"), "--page", File("page.html")});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = Text(File("tea.html"));
  EXPECT_EQ(run.out, "wrote " + File("tea.html") + ": web edition of tea, 2 chapters, no dictionary, " +
                         WithCommas(html.size()) + " bytes\n");
  // The same file as binding first and then packaging with web.
  ASSERT_EQ(RunBindInProcess({"web", File("tea"), "-o", File("two.html"), "--page", File("page.html")}).code,
            0);
  EXPECT_EQ(html, Text(File("two.html")));
  // Checks the packed bytes against ClearProgram applied directly to the separately bound file, so
  // this holds only while binding the same inputs twice gives the same bytes.
  EXPECT_EQ(BookBytes(html), web::ClearProgram(ReadFileBytes(File("tea")), kReaderSize));
  EXPECT_EQ(ModeOf(File("tea.html")), 0644u);
  // The bound book it was made from is not left behind.
  EXPECT_EQ(Entries(dir_.path()), (std::vector<std::string>{"book.toml", "green.txt", "page.html", "reader",
                                                            "tea", "tea.html", "two.html"}));
}

// The manifest's language is the page's; a web edition of a bound file,
// which keeps no language, is in English.
TEST_F(BindWebTest, TheWebFlagGivesThePageTheManifestsLanguage) {
  WriteFileText(File("page.html"), "<html lang=\"@QUIRE_BOOK_LANG@\">" + Page("the test page"));
  // The key goes in front of the old text because in TOML a key written after a [[chapter]] header
  // would belong to that chapter.
  WriteFileText(File("book.toml"), "language = \"pt-BR\"\n" + Text(File("book.toml")));
  ASSERT_EQ(RunBindInProcess({File("book.toml"), "--web", "-o", File("tea.html"), "--reader", File("reader"),
                              "--page", File("page.html")}).code, 0);
  EXPECT_NE(Text(File("tea.html")).find("<html lang=\"pt-BR\">"), std::string::npos);
  ASSERT_EQ(BindTo(File("tea")).code, 0);
  ASSERT_EQ(RunBindInProcess({"web", File("tea"), "-o", File("two.html"), "--page", File("page.html")}).code, 0);
  EXPECT_NE(Text(File("two.html")).find("<html lang=\"en\">"), std::string::npos);
}

TEST_F(BindWebTest, RefusalsLeaveNothingBehind) {
  ASSERT_EQ(BindTo(File("tea")).code, 0);
  // Has neither a stamp nor a DOS header, the two things that say where a book starts.
  WriteFileText(File("plain.txt"), std::string(4096, 'x'));
  std::vector<uint8_t> damaged = ReadFileBytes(File("tea"));
  // Byte 100 is in the first summed block, so flipping its low bit moves the sum by one. The stamp
  // is untouched: the book is still found, and the refusal comes from the sum.
  damaged[100] ^= 1;
  WriteFileBytes(File("damaged"), damaged);
  WriteFileText(File("nopage.html"), "<html><script></script></html>");
  // An output that already exists, to show that a refused run leaves the earlier file as it was.
  WriteFileText(File("old.html"), "the edition made yesterday");
  const std::string page = File("page.html");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // A part of the error output, not the whole of it; some cases leave out the path and start at
    // the colon.
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"a file without a book",
       {"web", File("plain.txt"), "-o", File("old.html"), "--page", page},
       File("plain.txt") + ": holds no book"},
      {"a damaged book",
       {"web", File("damaged"), "-o", File("old.html"), "--page", page},
       File("damaged") + ": its trailing sum does not match"},
      {"a book that is not there",
       {"web", File("absent"), "-o", File("old.html"), "--page", page},
       File("absent")},
      {"a missing page",
       {"web", File("tea"), "-o", File("old.html"), "--page", File("absent.html")},
       File("absent.html") + ": error: no such page"},
      {"a page with no place for a book",
       {"web", File("tea"), "-o", File("old.html"), "--page", File("nopage.html")},
       File("nopage.html") + ": the page has no place for"},
      {"the book as output",
       {"web", File("tea"), "-o", File("tea"), "--page", page},
       File("tea") + ": error: is the book file: making the web edition would overwrite it"},
      {"the page as output",
       {"web", File("tea"), "-o", page, "--page", page},
       ": error: is the web page: making the web"},
      {"--web with a missing page",
       {File("book.toml"), "--web", "-o", File("old.html"), "--reader", File("reader"), "--page",
        File("absent.html")},
       File("absent.html") + ": error: no such page"},
      {"--web with a page with no place",
       {File("book.toml"), "--web", "-o", File("old.html"), "--reader", File("reader"), "--page",
        File("nopage.html")},
       File("nopage.html") + ": the page has no place for"},
      {"--web onto the manifest",
       {File("book.toml"), "--web", "-o", File("book.toml"), "--reader", File("reader"), "--page", page},
       ": error: is the manifest: binding would overwrite it"},
      {"--web onto the page",
       {File("book.toml"), "--web", "-o", page, "--reader", File("reader"), "--page", page},
       ": error: is the web page"},
  };
  // Taken once all inputs are written, so a new name after a run can only come from that run.
  const std::vector<std::string> before = Entries(dir_.path());
  for (const Case& c : cases) {
    // Read again before each run because some cases name the book, the manifest or the page as the
    // output, and those files must come through unchanged for the cases that follow.
    const auto tea = ReadFileBytes(File("tea")), manifest = ReadFileBytes(File("book.toml"));
    const auto pageBytes = ReadFileBytes(page);
    const ToolRun run = RunBindInProcess(c.args);
    EXPECT_EQ(run.code, 1) << c.what;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_EQ(Text(File("old.html")), "the edition made yesterday") << c.what;
    EXPECT_EQ(ReadFileBytes(File("tea")), tea) << c.what;
    EXPECT_EQ(ReadFileBytes(File("book.toml")), manifest) << c.what;
    EXPECT_EQ(ReadFileBytes(page), pageBytes) << c.what;
    EXPECT_EQ(Entries(dir_.path()), before) << c.what << ": a file was left behind";
  }
  // --page belongs to --web.
  EXPECT_EQ(
      RunBindInProcess({File("book.toml"), "-o", File("x"), "--reader", File("reader"), "--page", page}).code,
      2);
}

// The built quire-bind, copied to bin/ in a scratch folder, run there.
struct ProgramRun {
  // The exit code, or -1 when the shell did not end by exiting.
  int code;
  std::string out;
  std::string err;
};

ProgramRun RunCopy(const ScratchDir& dir, const std::string& args) {
  // Runs from the scratch folder, so args can use names relative to it. args is not quoted, and
  // the shell splits it into words.
  const std::string command = "cd '" + dir.path() + "' && bin/quire-bind " + args + " > run.out 2> run.err";
  const int status = std::system(command.c_str());
  // std::system returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256,
  // and WEXITSTATUS turns it back into 1.
  ProgramRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, Text(dir.File("run.out")),
                 Text(dir.File("run.err"))};
  fs::remove(dir.File("run.out"));
  fs::remove(dir.File("run.err"));
  return run;
}

// The order of the steps matters: first no page at all, then only the installed one, then one
// beside the program while the installed one is still there, which shows which place wins.
TEST(BindWebPage, FoundBesideTheProgramElseWhereItIsInstalledElseToldWhatToDo) {
  ScratchDir dir;
  fs::create_directories(dir.File("bin"));
  // A copy is run so that files lying beside the built program cannot affect which page is found.
  fs::copy_file(std::string(QUIRE_BINARY_DIR) + "/quire-bind", dir.File("bin/quire-bind"));
  // No run here passes --reader, so the program has to find this one beside itself.
  WriteFileBytes(dir.File("bin/quire"), FakeReader(kReaderSize, 1234));
  WriteFileText(dir.File("book.toml"), "[[chapter]]\ntitle = \"Green\"\ntext = \"Green tea.\"\n");
  ASSERT_EQ(RunCopy(dir, "book.toml -o tea").code, 0);

  ProgramRun run = RunCopy(dir, "web tea -o tea.html");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("no web page (quire-page.html)"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Emscripten"), std::string::npos) << run.err;
  run = RunCopy(dir, "book.toml --web -o tea.html");
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("no web page (quire-page.html)"), std::string::npos) << run.err;
  // Checked after both refused runs, before any run that should write the file.
  EXPECT_FALSE(fs::exists(dir.File("tea.html")));

  WriteFileText(dir.File("share/quire/quire-page.html"), Page("installed"));
  run = RunCopy(dir, "web tea -o tea.html");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(Text(dir.File("tea.html")).find("<!-- installed -->"), std::string::npos);

  // tea.html still exists from the previous run, so this one also shows that an earlier edition
  // may be replaced.
  WriteFileText(dir.File("bin/quire-page.html"), Page("beside"));
  run = RunCopy(dir, "book.toml --web -o tea.html");
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string html = Text(dir.File("tea.html"));
  EXPECT_NE(html.find("<!-- beside -->"), std::string::npos);
  // The title follows the output's name without its extension, not the chapter title "Green".
  EXPECT_EQ(Between(html, "<title>", "</title>"), "tea");
}

}  // namespace
}  // namespace quire
