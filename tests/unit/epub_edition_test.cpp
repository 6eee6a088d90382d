// The EPUB edition. A table of chapter texts and the XHTML each gives: the
// highlight, word and literal marks read as the reader draws them, box
// drawing and aligned columns kept in <pre>, code page 437 as Unicode with
// alternative text for its pictures, paragraphs joined or kept line by line,
// and a word's note with the link back. Then whole editions through
// quire-bind's command line: the container's files in their fixed order
// with mimetype first and stored, a command chapter left out and named on
// the title page, the manifest's language, the same bytes from the same
// book, a DOS book, and the refusals.
#include "tools/bind/epub_edition.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "book/records.h"
#include "support/bind_runs.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/cp437.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/epub_xhtml.h"

namespace quire {
namespace {

using bind::ChapterBody;
using bind::NoteBook;
using test::FakeReader;
using test::PathExists;
using test::ReadFileBytes;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;
using test::WriteFileBytes;
using test::WriteFileText;

// One row of the table below: a chapter's text, the line mode, the pieces its XHTML must hold and
// the pieces it must not.
struct ConversionCase {
  const char* name;
  std::vector<std::string> lines;  // code page 437
  // Handed to ChapterBody as its option. False lets the lines of a paragraph run together; true
  // gives each line its own place, with <br/> between lines and a "blank" paragraph for blank
  // ones.
  bool keepLines;
  // The search for each piece starts where the one before it ended, so a piece that stands earlier
  // in the body counts as missing.
  std::vector<std::string> expected;  // in this order in the body
  std::vector<std::string> absent;
};

// The start of a link to a note, cut off just before the number of the use, so a case adds that
// number and the closing quote: kLink + "2\"" is the second use of note 1. The colours fg15 and
// bg3 are those ConversionTest passes in, and the DOS book test relies on its book's header giving
// the same two.
const std::string kLink = "<a epub:type=\"noteref\" role=\"doc-noteref\" class=\"word fg15 bg3\" id=\"ref-1-";

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

// Converts one chapter body without a container or a file, so a failure here lies in the text
// conversion and not in the packing.
TEST_P(ConversionTest, GivesTheTextAsTheReaderShowsIt) {
  const ConversionCase& c = GetParam();
  NoteBook notes;
  // The one word the cases can look up. Its definition has two lines so that the note case can
  // show them joined as "The pager shows a chapter."; words such as "stranger" are left undefined
  // on purpose.
  notes.entries.push_back({"pager", {"The pager shows", "a chapter."}, false});
  bind::XhtmlUse use;
  // The five colours come out in the class names: 7 on 1 for the chapter's text, 14 for a
  // highlight, 15 on 3 for a word. Changing one here means changing the expected strings.
  const std::string body = ChapterBody("Title", c.lines, {7, 1, 14, 15, 3}, notes, {c.keepLines}, use);
  size_t at = 0;
  for (const std::string& part : c.expected) {
    // A missing piece has to end the test at once: npos plus the length of the piece would wrap
    // round and start the next search at a meaningless place.
    const size_t found = body.find(part, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << part << "\nin:\n" << body;
    at = found + part.size();
  }
  // These are searched for in the whole body from its start, whatever the order of the expected
  // pieces, so an absent string must not occur in the section's frame or in a note either.
  for (const std::string& part : c.absent)
    EXPECT_EQ(body.find(part), std::string::npos) << part << "\n" << body;
}

// Several cases come in pairs that mark a border. Set in by 2 and then 4 blanks, "Type:" and
// "quire-bind x" keep their lines; set in by 4 and then 2, "Once upon" and "a time." join as a
// first line set in further. Two lines at 4 keep theirs because the text around them stands at 2.
// With 30 characters between two bars no word is framed: the first bar goes and the second stays
// as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConversionTest,
    ::testing::Values(
        ConversionCase{"Highlight",
                       {"  A `bright` word."},
                       false,
                       {"<p>A <span class=\"highlight fg14\">bright</span> word.</p>"},
                       {"`"}},
        ConversionCase{"HighlightLeftOpenEndsWithItsLine",
                       {"  An `open one", "  and the next."},
                       false,
                       {"<span class=\"highlight fg14\">open one</span> and the next.</p>"},
                       {}},
        ConversionCase{"ChapterFrameAndTitle",
                       {"  Text."},
                       false,
                       {"<section epub:type=\"chapter\" role=\"doc-chapter\" class=\"screen fg7 bg1\">",
                        "<h1>Title</h1>", "<p>Text.</p>", "</section>"},
                       {"<aside"}},
        ConversionCase{
            "WordAndItsNoteWithTheLinkBack",
            {"  See the |pager| now."},
            false,
            {"<p>See the " + kLink + "1\" href=\"#note-1\">pager</a> now.</p>",
             "<aside epub:type=\"footnote\" role=\"doc-footnote\" id=\"note-1\">", "<dfn>pager</dfn>",
             "<p>The pager shows a chapter.</p>", "<a href=\"#ref-1-1\" role=\"doc-backlink\">"},
            {"|"}},
        ConversionCase{"AWordTwiceHasOneNoteThatLinksBackToEachUse",
                       {"  |pager| one", "", "  |pager| two"},
                       false,
                       {kLink + "1\"", kLink + "2\"", "id=\"note-1\"", "<p class=\"back\">Back to the text: ",
                        "<a href=\"#ref-1-1\" role=\"doc-backlink\" aria-label=\"Back to the text, place 1 "
                        "of 2\">1</a> ",
                        "<a href=\"#ref-1-2\" role=\"doc-backlink\" aria-label=\"Back to the text, place 2 "
                        "of 2\">2</a></p>"},
                       {"id=\"note-2\"", "href=\"#ref-1-3\""}},
        ConversionCase{
            "WordsAreLookedUpWithoutCase", {"  The |PAGER|."}, false, {"href=\"#note-1\">PAGER</a>"}, {}},
        ConversionCase{"AWordWithoutADefinitionIsNoLink",
                       {"  A |stranger| here."},
                       false,
                       {"A <span class=\"word fg15 bg3\">stranger</span> here."},
                       {"<a ", "<aside"}},
        ConversionCase{"OnlyTheFirstTwoBarsFrameAWord",
                       {"  |pager| and |more|"},
                       false,
                       {">pager</a> and |more|</p>"},
                       {}},
        ConversionCase{"BarsTooFarApartFrameNoWord",
                       {"  |" + std::string(30, 'x') + "| end"},
                       false,
                       {"<p>" + std::string(30, 'x') + "| end</p>"},
                       {"<a ", "class=\"word"}},
        ConversionCase{"AWordOverAHighlightKeepsItsPlace",
                       {"`hot` |pager| x"},
                       false,
                       {"<span class=\"highlight fg14\">hot</span> " + kLink, ">pager</a> x</p>"},
                       {}},
        ConversionCase{
            "LiteralLineShowsItsMarks", {"~a |b| `c`"}, false, {"<pre>a |b|  `c`</pre>"}, {"<a ", "<span"}},
        ConversionCase{"LiteralLineWithoutABlankGetsOneInFront", {"~abc"}, false, {"<pre> abc</pre>"}, {}},
        ConversionCase{"BoxDrawingIsKeptInPre",
                       {"  \xDA\xC4\xBF", "  \xB3x\xB3", "  \xC0\xC4\xD9"},
                       false,
                       {"<pre>  \xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n  \xE2\x94\x82x\xE2\x94\x82\n"
                        "  \xE2\x94\x94\xE2\x94\x80\xE2\x94\x98</pre>"},
                       {"<p>"}},
        ConversionCase{"AlignedColumnsAreKeptInPre",
                       {"    F          find", "    Q          quit"},
                       false,
                       {"<pre>    F          find\n    Q          quit</pre>"},
                       {}},
        ConversionCase{"CodePage437AsUnicodeEscaped",
                       {"  caf\x82 \xAB: 2 < 3 & 4"},
                       false,
                       {"<p>caf\xC3\xA9 \xC2\xBD: 2 &lt; 3 &amp; 4</p>"},
                       {}},
        ConversionCase{"PictureGlyphsHaveAlternativeText",
                       {"  \x03 and \x01"},
                       false,
                       {"<span role=\"img\" aria-label=\"heart\">\xE2\x99\xA5</span> and ",
                        "<span role=\"img\" aria-label=\"smiling face\">\xE2\x98\xBA</span>"},
                       {}},
        ConversionCase{"AParagraphsLinesAreJoined",
                       {"", "  One line", "  and the next.", "", "  Another."},
                       false,
                       {"<p>One line and the next.</p>\n<p>Another.</p>"},
                       {"<br/>", "blank"}},
        ConversionCase{
            "WithLinesEachLineAndBlankLineStays",
            {"", "  One line", "  and the next.", "", "", "  Another."},
            true,
            {"<p class=\"lines\">  One line<br/>  and the next.</p>\n<p class=\"blank\">&#160;</p>\n"
             "<p class=\"lines\">  Another.</p>"},
            {}},
        ConversionCase{"LinesSetInDeeperKeepTheirLines",
                       {"  Type:", "    quire-bind x"},
                       false,
                       {"<p class=\"lines\">  Type:<br/>    quire-bind x</p>"},
                       {}},
        ConversionCase{
            "LinesSetInFromTheMarginKeepTheirLines",
            {"  Run:", "", "    quire-bind a", "    quire-bind b", "", "  Done."},
            false,
            {"<p>Run:</p>\n<p class=\"lines\">    quire-bind a<br/>    quire-bind b</p>\n<p>Done.</p>"},
            {}},
        ConversionCase{"AFirstLineSetInFurtherStillJoins",
                       {"    Once upon", "  a time."},
                       false,
                       {"<p>Once upon a time.</p>"},
                       {}},
        ConversionCase{"AHighlightedLineAloneIsAHeading",
                       {"  `The marks`", "", "  Text."},
                       false,
                       {"<h2><span class=\"highlight fg14\">The marks</span></h2>\n<p>Text.</p>"},
                       {}}),
    test::CaseName{});

// A ZIP entry as the archive holds it.
struct ZipEntry {
  std::string name;
  // 0 is stored and 8 is deflated, the two methods these tests expect.
  uint16_t method = 0;
  // In the packed MS-DOS form that ZIP uses, compared as raw numbers.
  uint16_t time = 0, date = 0;
  // The length of the local header's extra field; its contents are skipped, not kept.
  uint16_t extraSize = 0;
  // For a stored entry these are the archive's bytes as they stand; for one that would not
  // inflate, a marker text.
  std::string data;  // inflated
};

// ZIP numbers are little-endian, so the low byte comes first. The shift binds tighter than the |,
// and at + 1 must lie inside the vector, since nothing here checks it.
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
// The high half is widened before the shift: a uint16_t would be promoted to int, and a top bit
// set there would be shifted into the sign. The bytes 50 4B 03 04 give 0x4B50 and 0x0403, together
// 0x04034B50.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) { return U16(b, at) | uint32_t{U16(b, at + 2)} << 16; }

// Unpacks one entry in a single call, into a buffer of exactly the size its header promises. Data
// that is broken, cut short or longer than promised gives the marker text, which then shows up in
// the failing check's message.
std::string Inflated(const uint8_t* data, size_t size, size_t expected) {
  std::string out(expected, '\0');
  z_stream s{};
  // The negative window size tells zlib to expect a raw deflate stream; ZIP entries carry neither
  // the zlib header nor its checksum, and with a positive value inflate would reject them.
  inflateInit2(&s, -MAX_WBITS);
  // The cast is there because zlib's next_in is by default a pointer to non-const bytes; inflate
  // reads through it and does not write.
  s.next_in = const_cast<Bytef*>(data);
  s.avail_in = static_cast<uInt>(size);
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  // Z_FINISH asks for the whole stream at once, so anything but Z_STREAM_END means the end was not
  // reached within the given input and output.
  const int result = inflate(&s, Z_FINISH);
  // Called before the result is looked at, so that zlib's state is released on failure too.
  inflateEnd(&s);
  return result == Z_STREAM_END ? out : "(not inflated)";
}

// The local entries, read one after another from the start.
std::vector<ZipEntry> ZipEntries(const std::vector<uint8_t>& zip) {
  std::vector<ZipEntry> entries;
  size_t at = 0;
  // A local header has 30 fixed bytes before the name, and they must all be there before any is
  // read. The walk ends at the first other signature, which in a ZIP is normally the central
  // directory after the last entry.
  while (at + 30 <= zip.size() && U32(zip, at) == 0x04034b50) {
    ZipEntry e;
    e.method = U16(zip, at + 8);
    e.time = U16(zip, at + 10);
    e.date = U16(zip, at + 12);
    // Both sizes are taken from the local header, so the walk needs an archive that writes them
    // there and not in a data descriptor behind the data.
    const uint32_t packed = U32(zip, at + 18), size = U32(zip, at + 22);
    const uint16_t nameSize = U16(zip, at + 26);
    e.extraSize = U16(zip, at + 28);
    e.name.assign(reinterpret_cast<const char*>(zip.data()) + at + 30, nameSize);
    // The name and then the extra field follow the fixed part. For "mimetype" with no extra field
    // the data begins at 0 + 30 + 8 = 38.
    const size_t dataAt = at + 30 + nameSize + e.extraSize;
    // Stored data has the same packed and unpacked size, so either would do in this branch; the
    // deflated one needs both.
    e.data = e.method == 0 ? std::string(reinterpret_cast<const char*>(zip.data()) + dataAt, size)
                           : Inflated(zip.data() + dataAt, packed, size);
    entries.push_back(e);
    // Steps by the packed size, which is what the archive holds; the inflated size would land past
    // the next header.
    at = dataAt + packed;
  }
  return entries;
}

// A missing entry gives a text such as "(no EPUB/nav.xhtml)" and not a failure of its own. A check
// that something is found then fails and prints it, but a check that something is absent would
// pass, so pair such a check with one for text that must be there.
std::string EntryText(const std::vector<ZipEntry>& entries, const std::string& name) {
  for (const ZipEntry& e : entries) {
    if (e.name == name) return e.data;
  }
  return "(no " + name + ")";
}

// Gives an empty string when the opening text is missing, and everything to the end when only the
// closing text is. In "<a>x</a>" between "<a>" and "</a>", a is 0 and b is 4, so the length is 4 -
// 0 - 3 = 1 and the result "x".
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from);
  if (a == std::string::npos) return {};
  // Searches behind the opening text, so a closing text that also occurs earlier, or within the
  // opening one, is not taken.
  const size_t b = text.find(to, a + from.size());
  return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

test::TestChapter Chapter(const std::string& title, const std::vector<std::string>& lines) {
  test::TestChapter chapter;
  chapter.title = title;
  chapter.lines = lines;
  return chapter;
}

// A book of three chapters: Marks, The clock, which runs a program, and Pictures. The tests below
// depend on that order, on its two notes and on its language, en-GB.
const std::string kEveryMark = std::string(QUIRE_SOURCE_DIR) + "/tests/books/every_mark/book.toml";

// Runs quire-bind's command line in this process and reads the finished archive back. GoogleTest
// builds a new fixture for each test, so each has its own scratch directory and file names may
// repeat between tests.
class EpubEditionTest : public ::testing::Test {
 protected:
  std::string File(const std::string& name) const { return dir_.File(name); }
  // Makes the edition of a book file and returns its entries. The output name matters to callers,
  // because an edition can take the book's name from it.
  std::vector<ZipEntry> Edition(const std::string& book, const std::string& output) {
    const ToolRun run = RunBindInProcess({"epub", book, "-o", File(output)});
    // EXPECT and not ASSERT, since a fatal assertion returns without a value and so works only in
    // a function returning void. After a failed run the test goes on with whatever was read.
    EXPECT_EQ(run.code, 0) << run.err;
    return ZipEntries(ReadFileBytes(File(output)));
  }
  ScratchDir dir_;
};

TEST_F(EpubEditionTest, FilesInFixedOrderMimetypeFirstAndStoredAllDatedAlike) {
  const ToolRun run = RunBindInProcess({"epub", kEveryMark, "-o", File("every.epub")});
  ASSERT_EQ(run.code, 0) << run.err;
  // The count of 2 is of the chapters that went in, with the one left out named beside it. The
  // size is read back from the file, so the expected line does not tie the test to how tightly
  // zlib packs.
  EXPECT_EQ(run.out, "wrote " + File("every.epub") +
                         ": EPUB edition of every, 2 chapters (1 that runs a program left out), 2 notes, " +
                         bind::Thousands(ReadFileBytes(File("every.epub")).size()) + " bytes\n");
  const std::vector<ZipEntry> entries = ZipEntries(ReadFileBytes(File("every.epub")));
  std::vector<std::string> names;
  for (const ZipEntry& e : entries) names.push_back(e.name);
  // Comparing the whole list also catches a file too many. Chapters keep their number in the book,
  // so leaving out the second makes a gap from 001 to 003 and does not renumber.
  EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "META-INF/container.xml", "EPUB/package.opf",
                                             "EPUB/nav.xhtml", "EPUB/style.css", "EPUB/title.xhtml",
                                             "EPUB/chapter-001.xhtml", "EPUB/chapter-003.xhtml"}));
  // Stops here on an empty archive, before entries[0] is touched.
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].method, 0);
  // An EPUB reader may tell the format by looking for the media type at byte 38, right behind the
  // 30-byte header and the 8 letters of the name. An extra field would push it further on, and
  // compression would hide it.
  EXPECT_EQ(entries[0].extraSize, 0);
  EXPECT_EQ(entries[0].data, "application/epub+zip");
  for (const ZipEntry& e : entries) {
    // The day is in the low five bits, the month in the next four and the years since 1980 above
    // them: 0, 1 and 1 give 33. A real clock here would make two runs differ.
    EXPECT_EQ(e.date, (1 << 5) | 1) << e.name;  // 1980-01-01
    EXPECT_EQ(e.time, 0) << e.name;
    EXPECT_EQ(e.name == "mimetype" ? 0 : 8, e.method) << e.name;
  }
}

TEST_F(EpubEditionTest, CommandChapterIsLeftOutAndNamedOnTheTitlePage) {
  const std::vector<ZipEntry> entries = Edition(kEveryMark, "every.epub");
  const std::string title = EntryText(entries, "EPUB/title.xhtml");
  // The heading keeps the spaced letters for the eye, and the label gives a screen reader the
  // words.
  EXPECT_NE(title.find("<h1 aria-label=\"EVERY MARK\">E V E R Y   M A R K</h1>"), std::string::npos) << title;
  EXPECT_NE(title.find("<p>A book for the EPUB edition's tests</p>"), std::string::npos) << title;
  EXPECT_NE(title.find("because they run programs in the reader: <cite>The clock</cite>."), std::string::npos)
      << title;
  const std::string nav = EntryText(entries, "EPUB/nav.xhtml");
  const size_t marks = nav.find("<a href=\"chapter-001.xhtml\">Marks</a>");
  const size_t pictures = nav.find("<a href=\"chapter-003.xhtml\">Pictures</a>");
  EXPECT_NE(marks, std::string::npos) << nav;
  EXPECT_NE(pictures, std::string::npos) << nav;
  // Should a link be missing, its position is npos, the largest value, so the two checks before
  // this one are what show that both are there.
  EXPECT_LT(marks, pictures);
  // The title page names the chapter left out, but the contents must not, as there is no document
  // for a link to lead to.
  EXPECT_EQ(nav.find("clock"), std::string::npos) << nav;
  const std::string opf = EntryText(entries, "EPUB/package.opf");
  EXPECT_EQ(opf.find("chapter-002"), std::string::npos) << opf;
  EXPECT_NE(opf.find("<dc:title id=\"title\">EVERY MARK</dc:title>"), std::string::npos) << opf;
  // The definition that runs a command gives its text line only.
  const std::string marksText = EntryText(entries, "EPUB/chapter-001.xhtml");
  // Narrowed to the one note, so that "date" elsewhere in the chapter cannot fail the check below.
  const std::string clockNote = Between(marksText, "<dfn>clock</dfn>", "</aside>");
  // This also shows that the note was found: a missing one gives an empty string, in which "date"
  // would be absent as well.
  EXPECT_NE(clockNote.find("Shows the time of day."), std::string::npos) << marksText;
  EXPECT_EQ(clockNote.find("date"), std::string::npos) << clockNote;
}

TEST_F(EpubEditionTest, TheManifestsLanguageGoesIntoTheMetadataAndEveryDocument) {
  const std::vector<ZipEntry> entries = Edition(kEveryMark, "every.epub");
  EXPECT_NE(EntryText(entries, "EPUB/package.opf").find("<dc:language>en-GB</dc:language>"),
            std::string::npos);
  for (const ZipEntry& e : entries) {
    // Covers the contents, the title page and the chapters alike. The attribute is wanted in both
    // forms, lang for HTML and xml:lang for XML.
    if (e.name.ends_with(".xhtml")) {
      EXPECT_NE(e.data.find("lang=\"en-GB\" xml:lang=\"en-GB\""), std::string::npos) << e.name;
    }
  }
  // A manifest that names no language falls back to "en".
  WriteFileText(File("plain.toml"), "[[chapter]]\ntitle = \"One\"\ntext = \"Text.\"\n");
  EXPECT_NE(EntryText(Edition(File("plain.toml"), "plain.epub"), "EPUB/package.opf")
                .find("<dc:language>en</dc:language>"),
            std::string::npos);
}

TEST_F(EpubEditionTest, AChapterWithoutATitleIsNamedByItsNumber) {
  // A book of one chapter needs no title; its document and its line in the
  // contents still need words.
  WriteFileText(File("untitled.toml"), "[[chapter]]\ntext = \"Text.\"\n");
  const std::vector<ZipEntry> entries = Edition(File("untitled.toml"), "untitled.epub");
  EXPECT_NE(EntryText(entries, "EPUB/nav.xhtml").find("<a href=\"chapter-001.xhtml\">Chapter 1</a>"),
            std::string::npos)
      << EntryText(entries, "EPUB/nav.xhtml");
  const std::string chapter = EntryText(entries, "EPUB/chapter-001.xhtml");
  EXPECT_NE(chapter.find("<title>Chapter 1</title>"), std::string::npos) << chapter;
  EXPECT_NE(chapter.find("<h1>Chapter 1</h1>"), std::string::npos) << chapter;
  // With no title anywhere, the book's title in the metadata falls back to its name, "untitled".
  EXPECT_NE(EntryText(entries, "EPUB/package.opf").find("<dc:title id=\"title\">untitled</dc:title>"),
            std::string::npos);
  // Left out because it runs a program, it is named so on the title page.
  WriteFileText(File("command.toml"), "[[chapter]]\ntext = \"# ls -l\"\n");
  // The sole chapter is left out here, and Edition still expects success: a book can give an
  // edition with no chapter document in it.
  const std::string title = EntryText(Edition(File("command.toml"), "command.epub"), "EPUB/title.xhtml");
  EXPECT_NE(title.find("because they run programs in the reader: <cite>Chapter 1</cite>."), std::string::npos)
      << title;
}

// One blank parts letters and a wider gap parts words, while blanks at the ends are dropped. A
// single piece of more than one letter, like the first word of the last case, leaves the whole
// line as it is. The accented letters take two bytes each in UTF-8, so the cases also show that
// characters are counted and not bytes.
TEST(UnspacedTitle, ReadsALineSpeltOutLetterByLetterAsItsWords) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  Q U I R E  ", "QUIRE"},
      {"T H E   K E T T L E", "THE KETTLE"},
      {"M \u00DC N C H E N   B \u00C4 C K T", "M\u00DCNCHEN B\u00C4CKT"},
      {"\u00C9 T \u00C9", "\u00C9T\u00C9"},
      {"The Handbook", "The Handbook"},
      {"\u00C9t\u00E9 A B", "\u00C9t\u00E9 A B"},
  };
  for (const auto& [line, title] : cases) EXPECT_EQ(bind::UnspacedTitle(line), title) << line;
}

// Where the text of an XML document is not well formed: a byte that is no
// UTF-8, or a character XML does not allow (the controls but tab and the
// line ends, U+FFFE and U+FFFF); npos when it is well formed.
size_t NotXmlTextAt(const std::string& text) {
  // The loop has no step of its own: DecodeUtf8 moves pos past the character it reads. The start
  // is kept in at, so that the result points at the bad character and not behind it.
  for (size_t pos = 0; pos < text.size();) {
    const size_t at = pos;
    const std::optional<char32_t> c = DecodeUtf8(text, pos);
    // A failed decoding is tested first, because *c may not be read without a value.
    if (!c || (*c < 0x20 && *c != '\t' && *c != '\n' && *c != '\r') || *c == 0xFFFE || *c == 0xFFFF)
      return at;
  }
  return std::string::npos;
}

TEST_F(EpubEditionTest, ABookNamedByAFileNameThatIsNoTextStillGivesWellFormedDocuments) {
  // The edition takes the book's name from the file's name, which may hold
  // any bytes but the slash; a book of one untitled chapter is titled by it.
  WriteFileText(File("untitled.toml"), "[[chapter]]\ntext = \"Text.\"\n");
  // A control character, a byte that is no UTF-8, an escape sequence, a blank and a tab. The
  // escapes are octal since those end after three digits; a hexadecimal \x01 would take the "b"
  // behind it as another digit.
  for (const std::string name : {"a\001b", "c\377d", "e\033[31m", " ", "\t"}) {
    const std::vector<ZipEntry> entries = Edition(File("untitled.toml"), name + ".epub");
    ASSERT_FALSE(entries.empty()) << name;
    for (const ZipEntry& e : entries) {
      // The name is printed through PrintToString, which escapes the control bytes that would
      // otherwise go raw to the terminal.
      EXPECT_EQ(NotXmlTextAt(e.data), std::string::npos) << ::testing::PrintToString(name) << " " << e.name;
    }
    const std::string opf = EntryText(entries, "EPUB/package.opf");
    const std::string title = Between(opf, "<dc:title id=\"title\">", "</dc:title>");
    // Asks for at least one character that is neither blank nor tab, so the names " " and "\t"
    // must be replaced by something readable. An empty or missing title fails too, since the
    // search then gives npos.
    EXPECT_NE(title.find_first_not_of(" \t"), std::string::npos)
        << ::testing::PrintToString(name) << ": " << opf;
    const std::string page = EntryText(entries, "EPUB/title.xhtml");
    EXPECT_NE(Between(page, "<title>", "</title>").find_first_not_of(" \t"), std::string::npos) << page;
  }
}

TEST_F(EpubEditionTest, ALanguageThatIsNoTagIsRefusedAtItsPlace) {
  // Each tag breaks the form in its own way, among them a wrong character, a single letter, two
  // hyphens together and a part longer than the eight characters a language tag allows. This loop
  // has to run before the one for good tags, which leaves an out.epub behind and would make the
  // check for no file fail.
  for (const char* tag : {"english!", "e", "en--GB", "", "en-toolongsubtag"}) {
    WriteFileText(File("book.toml"), std::string("language = \"") + tag +
                                         "\"\n[[chapter]]\ntitle = \"One\"\ntext = \"Text.\"\n");
    const ToolRun run = RunBindInProcess({"epub", File("book.toml"), "-o", File("out.epub")});
    EXPECT_EQ(run.code, 1) << tag;
    // Column 12 is the opening quote of the value: "language" takes 8 columns, and a blank, the
    // equals sign and another blank make 11.
    EXPECT_NE(run.err.find("book.toml:1:12: error: 'language' must be a language tag"), std::string::npos)
        << tag << ": " << run.err;
    EXPECT_FALSE(PathExists(File("out.epub")));
  }
  // A language alone, one with a region, one with a script and a region, and a three-letter
  // language.
  for (const char* tag : {"de", "pt-BR", "sr-Latn-RS", "gsw"}) {
    WriteFileText(File("book.toml"), std::string("language = \"") + tag +
                                         "\"\n[[chapter]]\ntitle = \"One\"\ntext = \"Text.\"\n");
    EXPECT_EQ(RunBindInProcess({"epub", File("book.toml"), "-o", File("out.epub")}).code, 0) << tag;
  }
}

TEST_F(EpubEditionTest, TheSameBookGivesTheSameBytesByEveryRoad) {
  // The outputs go to different directories but share the file name, because the name can go into
  // the edition and so would change its bytes.
  ASSERT_EQ(RunBindInProcess({"epub", kEveryMark, "-o", File("a/every.epub")}).code, 0);
  ASSERT_EQ(RunBindInProcess({"epub", kEveryMark, "-o", File("b/every.epub")}).code, 0);
  ASSERT_EQ(RunBindInProcess({kEveryMark, "--epub", "-o", File("c/every.epub")}).code, 0);
  const std::vector<uint8_t> first = ReadFileBytes(File("a/every.epub"));
  EXPECT_EQ(first, ReadFileBytes(File("b/every.epub")));
  EXPECT_EQ(first, ReadFileBytes(File("c/every.epub")));

  // Bound to a reader and read back, the book keeps its identifier.
  WriteFileBytes(File("reader"), FakeReader(5000, 1234));
  ASSERT_EQ(RunBindInProcess({kEveryMark, "-o", File("every"), "--reader", File("reader")}).code, 0);
  // Only the identifier is compared for this one, not the bytes: the output here is named
  // bound.epub, and the book comes from the bound file and not from its manifest.
  const std::vector<ZipEntry> fromBound = Edition(File("every"), "bound.epub");
  const auto identifier = [](const std::vector<ZipEntry>& entries) {
    return Between(EntryText(entries, "EPUB/package.opf"), "<dc:identifier id=\"book-id\">", "<");
  };
  const std::string id = identifier(ZipEntries(first));
  // A UUID is written as 32 digits and 4 hyphens, so the whole is 9 + 36 = 45 characters. An
  // identifier that was not found would be empty and fail here, which keeps the next comparison
  // from passing on two empty strings.
  EXPECT_EQ(id.size(), std::string("urn:uuid:").size() + 36) << id;
  EXPECT_EQ(identifier(fromBound), id);
  // Another book, another identifier.
  WriteFileText(File("other.toml"), "[[chapter]]\ntitle = \"One\"\ntext = \"Text.\"\n");
  // Guards against an identifier that is constant, which the checks above would accept.
  EXPECT_NE(identifier(Edition(File("other.toml"), "other.epub")), id);
}

TEST_F(EpubEditionTest, ADosProgramWithABookAppended) {
  test::TestBook book;
  book.header = test::TestHeader();
  // The title's last two lines are left empty, and the title page still gives the first as its
  // whole heading.
  book.header.TitleLines = {"A DOS BOOK", "", ""};
  book.mzHeader = true;
  // The first chapter has a word and a line break for the conversion to handle; the second starts
  // with a command and so must be left out.
  book.chapters = {Chapter("Tea", {"  Green |tea| and", "  black."}), Chapter("Kettle", {"# kettle.exe"})};
  test::TestDefinition drink;
  drink.word = "tea";
  drink.lines = {"A drink."};
  book.dictionary.push_back(drink);
  test::WriteTestBook(File("TEA.EXE"), book);
  const ToolRun run = RunBindInProcess({"epub", File("TEA.EXE"), "-o", File("tea.epub")});
  ASSERT_EQ(run.code, 0) << run.err;
  // Success alone is not enough: nothing may be reported on the error stream either.
  EXPECT_EQ(run.err, "");
  const std::vector<ZipEntry> entries = ZipEntries(ReadFileBytes(File("tea.epub")));
  const std::string tea = EntryText(entries, "EPUB/chapter-001.xhtml");
  // The two lines of the chapter are joined, and the link is the same one a book from a manifest
  // gets.
  EXPECT_NE(tea.find("<p>Green " + kLink + "1\" href=\"#note-1\">tea</a> and black.</p>"), std::string::npos)
      << tea;
  const std::string title = EntryText(entries, "EPUB/title.xhtml");
  // This title is not spelt out letter by letter, so the heading carries no aria-label.
  EXPECT_NE(title.find("<h1>A DOS BOOK</h1>"), std::string::npos) << title;
  // The capitals show that the name does not come from the output, which is tea.epub.
  EXPECT_NE(title.find("<p class=\"book-name\">TEA</p>"), std::string::npos) << title;
  EXPECT_NE(title.find("<cite>Kettle</cite>"), std::string::npos) << title;
}

TEST_F(EpubEditionTest, RefusesWhatWebRefuses) {
  test::TestBook book;
  book.mzHeader = true;
  book.chapters = {Chapter("Tea", {"Green tea."})};
  test::WriteTestBook(File("tea"), book);
  // Kept to build the damaged copy from, and to show at the end that the book file was not
  // touched.
  const std::vector<uint8_t> good = ReadFileBytes(File("tea"));
  std::vector<uint8_t> bytes = good;
  // Flips one bit of the file's last byte, which belongs to the trailing sum, so the book's text
  // is whole and the sum alone disagrees.
  bytes[bytes.size() - 1] ^= 1;
  WriteFileBytes(File("damaged"), bytes);
  WriteFileBytes(File("unbound"), FakeReader(5000, 1234));
  struct Refusal {
    std::vector<std::string> args;
    // 1 where a file given cannot be used, 2 where the options do not fit together.
    int code;
    std::string message;
  };
  // The last three rows are wrong by their options: --lines without --epub, --web beside --epub,
  // and --reader with an edition that has no use for one. The row that writes to its own input
  // needs the name in both places to be the same file.
  const std::vector<Refusal> refusals = {
      {{"epub", File("damaged"), "-o", File("out.epub")}, 1, "its trailing sum does not match"},
      {{"epub", File("unbound"), "-o", File("out.epub")}, 1, "holds no book"},
      {{"epub", File("tea"), "-o", File("tea")},
       1,
       "is the book file: making the EPUB edition would overwrite it"},
      {{"epub", File("missing.toml"), "-o", File("out.epub")}, 1, "missing.toml"},
      {{kEveryMark, "-o", File("out"), "--lines"}, 2, "--lines"},
      {{kEveryMark, "-o", File("out"), "--epub", "--web"}, 2, "--web"},
      {{kEveryMark, "-o", File("out.epub"), "--epub", "--reader", File("unbound")}, 2, "--reader"},
  };
  for (const Refusal& r : refusals) {
    const ToolRun run = RunBindInProcess(r.args);
    // The message prints the second argument to tell the rows apart, so a row needs at least two.
    EXPECT_EQ(run.code, r.code) << r.args[1] << ": " << run.err;
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    // Checked after each row in the one directory they share, so no row may leave an out.epub
    // behind, not even a partly written one.
    EXPECT_FALSE(PathExists(File("out.epub")));
  }
  // The row that names the book as its own output must be refused before the file is opened for
  // writing; a late refusal would leave it cut short.
  EXPECT_EQ(ReadFileBytes(File("tea")), good);
}

}  // namespace
}  // namespace quire
