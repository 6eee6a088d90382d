// quire-bind through its command line: refusals (each with its place in the
// message, exit code 1 and no output file), bound files checked byte by byte
// (the reader's bytes, the stamp, the trailing sum computed here on its own),
// inspect, and extract giving back a source that binds to the same file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/stamp.h"
#include "book/records.h"
#include "support/bind_runs.h"
#include "support/case_name.h"
#include "support/scratch_dir.h"
#include "system/cp437.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/bind_tool.h"
#include "tools/bind/psf_font.h"
#include "tools/bind/text_source.h"

namespace quire {
namespace {

using test::FakeReader;
using test::IndependentSum;
using test::PathExists;
using test::ReadFileBytes;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;
using test::WriteFileBytes;
using test::WriteFileText;

// Drives the binder inside a temporary folder and judges it by exit code, messages and the bytes
// it writes. The fixture puts a made-up reader in the folder; a test then writes a manifest, with
// any text or font it names, binds it to one fixed output path, and reads that file back or hands
// it to inspect or extract. The folder is shared by the steps of a test, so inputs must be written
// before a bind, and a later bind replaces the earlier output. A table of bad manifests runs
// through one parameterised test, while the font tests call the font functions directly.
uint32_t StoredSum(const std::vector<uint8_t>& file) { return ReadU32(file.data() + file.size() - 4); }

// Inputs and output share one scratch folder, so a manifest can name "a.txt" or "font.psf" by a
// bare file name.
class BindTest : public ::testing::Test {
 protected:
  // The second argument is where the stamp starts. The stamp's book offset field lies 16 bytes
  // further on, which is why tests below patch byte 116 for a stamp at 100 and read byte 26 for
  // one at 10.
  void SetUp() override { WriteFileBytes(Reader(), FakeReader(5000, 1234)); }
  std::string Reader() const { return dir_.File("reader"); }
  std::string Out() const { return dir_.File("out"); }
  // The path is fixed, so a second call in the same test replaces the earlier manifest. The
  // argument is the TOML text; the path is returned, ready to pass to Bind.
  std::string Manifest(const std::string& toml) const {
    const std::string path = dir_.File("book.toml");
    WriteFileText(path, toml);
    return path;
  }
  // Does not clear the output first. A check that no output exists therefore means something only
  // while no earlier bind in the same test has succeeded.
  ToolRun Bind(const std::string& manifest) {
    return RunBindInProcess({manifest, "-o", Out(), "--reader", Reader()});
  }
  ScratchDir dir_;
};

// The last line ends in a line feed too, so Lines(791, "line") is 791 full lines and not 792 with
// an empty one at the end.
std::string Lines(size_t count, const std::string& line) {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += line + "\n";
  return text;
}

std::string ManyChapters(size_t count) {
  std::string toml;
  for (size_t i = 0; i < count; ++i)
    toml += "[[chapter]]\ntitle = \"C" + std::to_string(i) + "\"\ntext = \"x\"\n";
  return toml;
}

// 790 lines of 81 bytes spread over almost every byte: most need an escape.
std::vector<std::string> UnpackableLines() {
  // The fixed seed makes repeated calls return the same lines. PackingOverTheLimitNamesTheLine
  // depends on that: it works out its answer from a second call, not from the text the binder was
  // given.
  std::mt19937 rng(1);
  std::vector<std::string> lines;
  for (int n = 0; n < 790; ++n) {
    std::string line;
    for (int i = 0; i < 81; ++i) {
      uint8_t b;
      // Draws from 32 to 255 and draws again for the excluded values. Byte 234 ends a line, so it
      // would be refused as a character before the packed size was ever in question.
      do b = static_cast<uint8_t>(rng() % 224 + 32);
      while (b == 234 || b == 127 || b == 124);
      line.push_back(static_cast<char>(b));
    }
    lines.push_back(line);
  }
  return lines;
}

// The manifest's text files are UTF-8, so the code page bytes are converted first. With 790 lines
// of 81 characters the text sits exactly on both of those limits, which leaves the packed size as
// the one thing to refuse.
std::string UnpackableText() {
  std::string text;
  for (const std::string& line : UnpackableLines()) text += Cp437ToUtf8(line, ZeroByte::Nul) + "\n";
  return text;
}

// One row of the table below. The manifest field holds the TOML itself, not a path.
struct Refusal {
  const char* name;
  std::string manifest;
  std::string textFile;  // written as a.txt when not empty
  std::string expected;  // a part of the message, its place included
};

// GoogleTest finds this by argument lookup and prints the case's name; without it a failure would
// show the struct as raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Adds the table's parameter to the same fixture, so a refused bind runs with the same valid
// reader as the successful ones and the fault must come from the row.
class BindRefusalTest : public BindTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(BindRefusalTest, RefusesAndWritesNothing) {
  const Refusal& r = GetParam();
  if (!r.textFile.empty()) WriteFileText(dir_.File("a.txt"), r.textFile);
  const std::string manifest = Manifest(r.manifest);
  const ToolRun run = Bind(manifest);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find(r.expected), std::string::npos) << run.err;
  EXPECT_FALSE(PathExists(Out()));
  // Nothing else was left behind either (no temporary file).
  size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++files;
  // Two files are the reader and book.toml; the third is a.txt, present when the row has text for
  // it.
  EXPECT_EQ(files, r.textFile.empty() ? 2u : 3u);
}

const std::string kOneFile = "[[chapter]]\ntitle = \"A\"\nfile = \"a.txt\"\n";

// Expected places are line and column from 1, and an overlong string is reported at its first
// character too many. For WordOf31 the text before the word takes 8 columns, so character 31 is at
// 8 + 31 = 39. For TitleLineOf71 it takes 22, giving 22 + 71 = 93. PacksOver50000 checks just the
// file name, because its line has to be calculated, which the next test does.
INSTANTIATE_TEST_SUITE_P(
    Cases, BindRefusalTest,
    ::testing::Values(
        Refusal{"LineEndCharacter", kOneFile, "fine\nbad \xCE\xA9 here\n",
                "a.txt:2:5: error: character '\xCE\xA9' (U+03A9) is byte 234"},
        Refusal{"NoCodePageForm", kOneFile, "ok\nthe \xE2\x82\xAC sign\n",
                "a.txt:2:5: error: character '\xE2\x82\xAC' (U+20AC) has no code page 437 form"},
        Refusal{"IllFormedUtf8", kOneFile, "ab\xFF\n", "a.txt:1:3: error: byte 0xFF is not UTF-8: save the file as UTF-8"},
        Refusal{"LineOf82", kOneFile, "short\n" + std::string(82, 'x') + "\n",
                "a.txt:2:82: error: line of 82 characters"},
        Refusal{"Lines791", kOneFile, Lines(791, "line"), "a.txt:791:1: error: line 791 is one too many"},
        Refusal{"PacksOver50000", kOneFile, UnpackableText(), "a.txt:"},
        Refusal{"Chapters251", ManyChapters(251), "", "251 chapters: a book holds at most 250"},
        Refusal{"TitleLineOf71",
                "title_lines = [\"ok\", \"" + std::string(71, 't') + "\"]\n" + ManyChapters(2), "",
                "book.toml:1:93: error: title line 2 of 71 characters: at most 70"},
        Refusal{"ChapterTitleOf51", "[[chapter]]\ntitle = \"" + std::string(51, 'c') + "\"\ntext = \"\"\n",
                "", "book.toml:2:60: error: a chapter title of 51 characters: at most 50"},
        Refusal{"HeaderKeyInOneChapterBook", "box_style = 2\n" + ManyChapters(1), "",
                "book.toml:1:1: error: a book of one chapter stores no book header, so 'box_style' cannot be "
                "set"},
        Refusal{"ColourOutOfRange", "[[chapter]]\ntext = \"\"\ntext_bg = 8\n", "",
                "book.toml:3:11: error: 'text_bg' is 8: it must be a background colour, 0 to 7"},
        Refusal{"UnknownKey", "box_styel = 2\n" + ManyChapters(2), "",
                "book.toml:1:1: error: unknown key 'box_styel'"},
        Refusal{"NoChapter", "title_lines = [\"x\"]\n", "", "a book needs at least one [[chapter]]"},
        Refusal{"TextAndFile", "[[chapter]]\ntext = \"\"\nfile = \"a.txt\"\n", "",
                "needs exactly one of 'file'"},
        Refusal{"MissingTextFile", "[[chapter]]\nfile = \"absent.txt\"\n", "", "absent.txt: cannot be read"},
        Refusal{"DefinitionOf20Lines",
                ManyChapters(1) + "[dictionary]\n[[dictionary.entry]]\nword = \"w\"\nfile = \"a.txt\"\n",
                Lines(20, "d"),
                "a.txt:20:1: error: line 20 is one too many: a definition holds at most 19 lines"},
        Refusal{"DefinitionLineOf79",
                ManyChapters(1) + "[dictionary]\n[[dictionary.entry]]\nword = \"w\"\nfile = \"a.txt\"\n",
                std::string(79, 'd'),
                "a.txt:1:79: error: line of 79 characters: the definition window shows at most 78"},
        Refusal{"WordOf31",
                ManyChapters(1) + "[dictionary]\n[[dictionary.entry]]\nword = \"" + std::string(31, 'w') +
                    "\"\ntext = \"d\"\n",
                "", "book.toml:6:39: error: a dictionary word of 31 characters: at most 30"},
        Refusal{"BadToml", "[[chapter]\n", "", "book.toml:1:"}),
    test::CaseName{});

// Repeats the packing arithmetic without calling the binder's packer, so the two must agree on the
// line.
TEST_F(BindTest, PackingOverTheLimitNamesTheLine) {
  WriteFileText(dir_.File("a.txt"), UnpackableText());
  const ToolRun run = Bind(Manifest(kOneFile));
  ASSERT_EQ(run.code, 1);
  // The line where the packed size first passes 50,000 bytes, worked out
  // here: the 15 most frequent bytes (the smaller byte first on a tie) take
  // one nibble, the others three.
  const std::vector<std::string> lines = UnpackableLines();
  std::vector<uint64_t> counts(256, 0);
  for (const std::string& l : lines) {
    for (const char c : l) ++counts[static_cast<uint8_t>(c)];
    // The line end is packed like any other byte, so it competes for a place in the table. With
    // 790 uses against roughly 290 for a typical text byte, it gets one.
    ++counts[234];
  }
  std::vector<int> order(256);
  for (int b = 0; b < 256; ++b) order[static_cast<size_t>(b)] = b;
  // Breaking ties by byte value leaves no two entries equal, so the order, and with it the choice
  // of the 15, does not depend on how std::sort treats equal elements.
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    return counts[static_cast<size_t>(a)] != counts[static_cast<size_t>(b)]
               ? counts[static_cast<size_t>(a)] > counts[static_cast<size_t>(b)]
               : a < b;
  });
  std::vector<bool> inTable(256, false);
  // The table is chosen from the counts of the whole chapter, before any line is measured.
  // Choosing it from the lines read so far would give different sizes and another line number.
  for (size_t i = 0; i < 15; ++i) inTable[static_cast<size_t>(order[i])] = true;
  uint64_t nibbles = 0;
  long expectedLine = 0;
  for (size_t n = 0; n < lines.size() && expectedLine == 0; ++n) {
    for (const char c : lines[n]) nibbles += inTable[static_cast<uint8_t>(c)] ? 1 : 3;
    nibbles += inTable[234] ? 1 : 3;
    // An odd nibble still takes a whole byte, hence the rounding up: 100,000 nibbles are 50,000
    // bytes and fit, 100,001 are 50,001 and do not. Lines are numbered from 1, so 0 can mean "not
    // passed yet" and stop the loop once it changes.
    if ((nibbles + 1) / 2 > 50000) expectedLine = static_cast<long>(n + 1);
  }
  ASSERT_GT(expectedLine, 0);
  EXPECT_NE(run.err.find("/a.txt:" + std::to_string(expectedLine) + ":1: error: "), std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("chapter 1 packs to"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("over the 50,000"), std::string::npos) << run.err;
}

// Three readers, each with one thing wrong: no stamp, two stamps, or a stamp whose offset field is
// already filled in.
TEST_F(BindTest, ReadersThatCannotBeBound) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* expected;
  };
  std::vector<uint8_t> twice = FakeReader(5000, 100);
  const std::vector<uint8_t> second = FakeReader(200, 50);
  // Copies the 24 bytes at 50 to 73 of a small reader, its stamp, to offset 3000, so the large one
  // has stamps at both 100 and 3000.
  std::copy(second.begin() + 50, second.begin() + 74, twice.begin() + 3000);
  std::vector<uint8_t> bound = FakeReader(5000, 100);
  // Offset 116 is the field 16 bytes into the stamp at 100; a value other than zero there marks a
  // reader that already has a book.
  PutU32(bound.data() + 116, 4000);
  const std::vector<Case> cases = {{std::vector<uint8_t>(5000, 1), "holds no Quire stamp"},
                                   {twice, "occurs 2 times"},
                                   {bound, "already holds a book"}};
  const std::string manifest = Manifest(ManyChapters(1));
  for (const Case& c : cases) {
    WriteFileBytes(Reader(), c.bytes);
    const ToolRun run = Bind(manifest);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    EXPECT_FALSE(PathExists(Out()));
  }
}

TEST_F(BindTest, BoundFileIsTheReaderTheBookAndTheSum) {
  // Reader sizes around the self-check's ranges: a file shorter than 517
  // bytes is padded, one under 1,029 has overlapping ranges.
  for (const size_t readerSize : {size_t{40}, size_t{300}, size_t{700}, size_t{5000}}) {
    // The stamp is at 10 so that its 24 bytes fit even in the smallest reader, of 40 bytes.
    const std::vector<uint8_t> reader = FakeReader(readerSize, 10);
    WriteFileBytes(Reader(), reader);
    const ToolRun run = Bind(Manifest(ManyChapters(2)));
    ASSERT_EQ(run.code, 0) << run.err;
    const std::vector<uint8_t> file = ReadFileBytes(Out());
    ASSERT_GE(file.size(), 517u);
    EXPECT_EQ(StoredSum(file), IndependentSum(file)) << "reader of " << readerSize;
    // The reader's bytes are unchanged but for the stamp's offset field.
    std::vector<uint8_t> head(file.begin(), file.begin() + static_cast<long>(readerSize));
    // The field must hold where the book starts, which is right after the reader, so it equals the
    // reader's size.
    EXPECT_EQ(ReadU32(head.data() + 26), readerSize);
    // Put back to zero, as it was in the unbound reader, so that the comparison covers the
    // remaining bytes exactly.
    PutU32(head.data() + 26, 0);
    EXPECT_EQ(head, reader);
    EXPECT_EQ(file[readerSize], 2);  // ChapterCount at the book start
    struct stat st {};
    ASSERT_EQ(::stat(Out().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);

    const ToolRun inspect = RunBindInProcess({"inspect", Out()});
    EXPECT_EQ(inspect.code, 0) << inspect.out;
    // The search is case-sensitive, so the failing verdict, "DOES NOT HOLD", cannot satisfy it.
    EXPECT_NE(inspect.out.find("holds"), std::string::npos);
  }
}

TEST_F(BindTest, InspectSeesADamagedSum) {
  ASSERT_EQ(Bind(Manifest(ManyChapters(3))).code, 0);
  std::vector<uint8_t> file = ReadFileBytes(Out());
  file[600] ^= 0x40;  // between the two summed ranges: the sum cannot see it
  WriteFileBytes(Out(), file);
  EXPECT_EQ(RunBindInProcess({"inspect", Out()}).code, 0);
  // Byte 511 lies in the first summed range. The flip at 600 is still in the file, but inspect has
  // just accepted that one, so the new result comes from this single bit.
  file[511] ^= 0x01;
  WriteFileBytes(Out(), file);
  const ToolRun run = RunBindInProcess({"inspect", Out()});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.out.find("DOES NOT HOLD"), std::string::npos) << run.out;
}

// A PSF2 font of 256 8x16 glyphs with a Unicode table behind them.
std::vector<uint8_t> Psf2Font() {
  // A 32-byte header, 256 glyphs of 16 bytes (4,096), then 10 bytes standing where the Unicode
  // table goes.
  std::vector<uint8_t> file(32 + 4096 + 10, 0xFF);
  const uint32_t header[8] = {0x864AB572, 0, 32, 1, 256, 16, 16, 8};
  // Field i lands at byte 4 * i. The font test relies on this when it changes the glyph count at
  // 16 and the width at 28.
  for (int i = 0; i < 8; ++i) PutU32(file.data() + 4 * i, header[i]);
  // Neighbouring rows differ, so a reader that started a byte too early or too late would not
  // return the same block.
  for (size_t i = 0; i < 4096; ++i) file[32 + i] = static_cast<uint8_t>(i * 13);
  return file;
}

TEST_F(BindTest, FontFromPsfFiles) {
  const std::vector<uint8_t> psf2 = Psf2Font();
  const std::vector<uint8_t> block(psf2.begin() + 32, psf2.begin() + 32 + 4096);
  EXPECT_EQ(bind::FontFromPsf(psf2, "f"), block);
  // Writing a font block out as PSF and reading it again must lose nothing, since extract saves
  // the font as a file that is bound again.
  EXPECT_EQ(bind::FontFromPsf(bind::PsfFromFont(block), "f"), block);
  std::vector<uint8_t> wide = psf2;
  PutU32(wide.data() + 28, 9);
  EXPECT_THROW(bind::FontFromPsf(wide, "f"), bind::BindError);
  std::vector<uint8_t> many = psf2;
  // The file still has just 256 glyphs of data; the header alone claims 512.
  PutU32(many.data() + 16, 512);
  EXPECT_THROW(bind::FontFromPsf(many, "f"), bind::BindError);
  // Cut inside the glyphs: header and glyphs need 32 + 4,096 = 4,128 bytes, and 2,000 remain.
  EXPECT_THROW(bind::FontFromPsf(std::vector<uint8_t>(psf2.begin(), psf2.begin() + 2000), "f"),
               bind::BindError);
  EXPECT_THROW(bind::FontFromPsf({1, 2, 3, 4}, "f"), bind::BindError);
}

// A gzip file of the bytes, as console fonts are shipped.
std::vector<uint8_t> Gzipped(const std::vector<uint8_t>& bytes) {
  z_stream stream{};
  // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
  // The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY),
            Z_OK);
  // Sized for the worst case, so that a single deflate call with Z_FINISH can end the stream.
  std::vector<uint8_t> out(deflateBound(&stream, bytes.size()) + 32);
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  // avail_out is what deflate left unused; taking it off leaves the true length. Without this,
  // stray zero bytes would follow the gzip trailer.
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

TEST_F(BindTest, AGzippedFontIsReadAsItIs) {
  const std::vector<uint8_t> psf2 = Psf2Font();
  const std::vector<uint8_t> block(psf2.begin() + 32, psf2.begin() + 32 + 4096);
  EXPECT_EQ(bind::FontFromPsf(Gzipped(psf2), "f.psf.gz"), block);
  struct Refused {
    const char* name;
    std::vector<uint8_t> file;
    const char* message;
  };
  std::vector<uint8_t> cut = Gzipped(psf2);
  cut.resize(cut.size() / 2);
  // The 70,000 zeros pack into a tiny file, so that case shows the limit applies to the unpacked
  // size. The four-byte case unpacks without trouble and must then fail as any other file that is
  // no font.
  const std::vector<Refused> refused = {
      {"cut short", cut, "f.psf.gz: cannot be unpacked (gzip): it is cut short"},
      {"too large", Gzipped(std::vector<uint8_t>(70000, 0)),
       "f.psf.gz: unpacks to more than 65,536 bytes, more than a PSF font of 256 glyphs of 8x16 and its "
       "Unicode "
       "table"},
      {"no font inside", Gzipped({1, 2, 3, 4}), "f.psf.gz: not a PSF font (version 1 or 2)"},
  };
  for (const Refused& r : refused) {
    try {
      bind::FontFromPsf(r.file, "f.psf.gz");
      // Reached when nothing was thrown; without it a file wrongly accepted would pass unnoticed.
      ADD_FAILURE() << r.name << ": read";
    } catch (const bind::BindError& e) {
      EXPECT_STREQ(e.what(), r.message) << r.name;
    }
  }
}

TEST_F(BindTest, ExtractThenBindGivesTheSameFile) {
  WriteFileBytes(dir_.File("font.psf"), Psf2Font());
  // Every byte but the line end, in one text and in stored strings.
  std::string every;
  // Leaves 255 byte values, which the loop below cuts into four lines of 60 and one of 15.
  for (int b = 0; b < 256; ++b) {
    if (b != 234) every.push_back(static_cast<char>(b));
  }
  std::string text;
  for (size_t i = 0; i < every.size(); i += 60) text += Cp437ToUtf8(every.substr(i, 60), ZeroByte::Nul) + "\r\n";
  // Adds a byte order mark, CR LF line ends and a last line without a line feed. Extract need not
  // give these back: the test compares bound files, not sources.
  WriteFileText(dir_.File("a.txt"), "\xEF\xBB\xBF" + text + "last line without a line feed");
  // The first book sets values that do not follow from the text, such as a line_count of 7 for two
  // lines; extract must write them out or the second bind would differ. Its command line is 8 + 73
  // = 81 characters long.
  const std::string books[] = {
      // Several chapters, a header, a dictionary and a font.
      "title_lines = [\"T\\u0001\\\"q\\\"\", \"\", \"\xE2\x95\x94\xE2\x95\x90\"]\nbox_style = 12\nfill_char "
      "= 234\n"
      "opening_command = \"echo hi\"\nfont = \"font.psf\"\n[chapter_defaults]\nprint_enabled = false\n"
      "[[chapter]]\ntitle = \"Every byte\"\nfile = \"a.txt\"\n[[chapter]]\ntitle = \"Empty\"\ntext = \"\"\n"
      "status_bg = 3\n[dictionary]\nwindow_fg = 2\n[[dictionary.entry]]\nword = \"w\"\ntext = \"one\\ntwo\"\n"
      "line_count = 7\n[[dictionary.entry]]\nword = \"W2\"\ntext = \"\"\nwidth = 40\n"
      // A command definition: never shown, so its lines may pass 78.
      "[[dictionary.entry]]\nword = \"run\"\ntext = \" # echo " +
          std::string(73, 'c') + "\"\n",
      // One chapter, no dictionary, no font.
      kOneFile,
  };
  for (const std::string& toml : books) {
    const ToolRun bound = Bind(Manifest(toml));
    ASSERT_EQ(bound.code, 0) << bound.err;
    const std::vector<uint8_t> original = ReadFileBytes(Out());
    const std::string source = dir_.File("source");
    // Extract refuses a directory that is not empty, so the previous book's source has to go
    // first.
    std::filesystem::remove_all(source);
    const ToolRun extract = RunBindInProcess({"extract", Out(), "-d", source});
    ASSERT_EQ(extract.code, 0) << extract.err;
    EXPECT_EQ(extract.err, "");  // no warning: it rebinds byte for byte
    // Removed so that the comparison cannot read the first bind's file by mistake.
    std::filesystem::remove(Out());
    const ToolRun again = RunBindInProcess({source + "/book.toml", "-o", Out(), "--reader", Reader()});
    ASSERT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(ReadFileBytes(Out()), original);
  }
}

// The book file's name goes into book.toml's comments escaped: a name with
// line ends cannot add tables (a command chapter that would then run), and
// one with bytes that are not UTF-8 or are control characters cannot make
// the manifest unreadable.
TEST_F(BindTest, ExtractEscapesTheBookFileName) {
  // The first name would add a third chapter table if copied as it stands; the second mixes
  // control characters with a byte that is not UTF-8.
  const std::string names[] = {
      "tea\n[[chapter]]\ntitle = \"x\"\ntext = \"# touch PWNED\"\n#",
      "tea\r\x7f\x1b[2J\xff",
  };
  const std::string manifest = Manifest("[[chapter]]\ntitle = \"A\"\ntext = \"a\"\n[[chapter]]\ntitle = \"B\"\ntext = \"b\"\n");
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string out = dir_.File(name);
    const ToolRun bound = RunBindInProcess({manifest, "-o", out, "--reader", Reader()});
    ASSERT_EQ(bound.code, 0) << bound.err;
    const std::string source = dir_.File("source");
    std::filesystem::remove_all(source);
    const ToolRun extract = RunBindInProcess({"extract", out, "-d", source});
    ASSERT_EQ(extract.code, 0) << extract.err;
    const std::string toml = test::ReadFileText(source + "/book.toml");
    size_t tables = 0;
    // The leading line feed makes this count tables at the start of a line. The name's text may
    // still appear inside a comment, where it does no more than label the book.
    for (size_t at = toml.find("\n[[chapter]]"); at != std::string::npos; at = toml.find("\n[[chapter]]", at + 1))
      ++tables;
    EXPECT_EQ(tables, 2u) << toml;
    for (const char c : toml) {
      // char may be signed, and a byte such as 0xFF would then compare as negative and fail the
      // range check for the wrong reason.
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7F)) << "byte " << int{byte} << " in " << toml;
    }
    std::istringstream lines(toml);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    // rfind from position 0 tests for a prefix. Finding both comments on the first two lines shows
    // that the name did not break either of them.
    EXPECT_EQ(first.rfind("# The source of ", 0), 0u) << first;
    EXPECT_EQ(second.rfind("# Bind it again with: ", 0), 0u) << second;
    // Bound again, it is the same book: no chapter was added.
    const ToolRun again = RunBindInProcess({source + "/book.toml", "-o", Out(), "--reader", Reader()});
    ASSERT_EQ(again.code, 0) << again.err;
    // Compares whole files, so a changed text or title would show as well as an added chapter.
    EXPECT_EQ(ReadFileBytes(Out()), ReadFileBytes(out));
    std::filesystem::remove(out);
  }
}

// Exit code 2 is for a command line that cannot be understood, 1 for a well-formed request that
// fails, such as inspecting an absent file.
TEST_F(BindTest, UsageMistakes) {
  EXPECT_EQ(RunBindInProcess({}).code, 2);
  EXPECT_EQ(RunBindInProcess({"book.toml"}).code, 2);
  EXPECT_EQ(RunBindInProcess({"inspect"}).code, 2);
  EXPECT_EQ(RunBindInProcess({"--help"}).code, 0);
  const ToolRun missing = RunBindInProcess({"inspect", dir_.File("absent")});
  EXPECT_EQ(missing.code, 1);
  EXPECT_NE(missing.err.find("cannot be read"), std::string::npos);
  WriteFileBytes(Out(), std::vector<uint8_t>(2000, 7));
  EXPECT_NE(RunBindInProcess({"inspect", Out()}).err.find("no book"), std::string::npos);
}

}  // namespace
}  // namespace quire
