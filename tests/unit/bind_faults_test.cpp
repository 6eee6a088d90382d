// quire-bind and the files it is given: an output that names one of the
// book's inputs (or a directory) is refused and nothing is lost; a file that
// is no regular file, or larger than what it can hold, is refused at once
// with bounded memory; a crafted book far beyond the reader's capacities is
// inspected and extracted within them; extract writes only into a new or
// empty directory and never through a symbolic link.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <string>
#include <vector>

#include "book/records.h"
#include "support/bind_runs.h"
#include "support/scratch_dir.h"

namespace quire {
namespace {

namespace fs = std::filesystem;
using test::ChildRun;
using test::FakeReader;
using test::IndependentSum;
using test::PathExists;
using test::ReadFileBytes;
using test::RunBindChild;
using test::RunBindInProcess;
using test::ScratchDir;
using test::ToolRun;
using test::WriteFileBytes;
using test::WriteFileText;

// Far below what the faults took (gigabytes), far above a sound run.
constexpr long kMemoryBoundKiB = 100 * 1024;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class BindFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(Reader(), FakeReader(3000, 100));
    WriteFileText(dir_.File("green.txt"), "Green tea.\n");
    // A PSF version 1 font: header, then 256 glyphs of 16 rows.
    std::vector<uint8_t> font(4 + 4096, 0x18);
    font[0] = 0x36, font[1] = 0x04, font[2] = 0, font[3] = 16;
    WriteFileBytes(dir_.File("font.psf"), font);
    WriteFileText(dir_.File("book.toml"),
                  "font = \"font.psf\"\n[[chapter]]\ntitle = \"Green\"\nfile = \"green.txt\"\n"
                  "[[chapter]]\ntitle = \"Black\"\ntext = \"Black tea.\"\n");
  }
  std::string Reader() const { return dir_.File("reader"); }
  std::string Manifest() const { return dir_.File("book.toml"); }
  ToolRun Bind(const std::string& output) {
    return RunBindInProcess({Manifest(), "-o", output, "--reader", Reader()});
  }
  ScratchDir dir_;
};

TEST_F(BindFaultsTest, AnOutputThatIsAnInputIsRefusedAndLeftAsItWas) {
  fs::create_directory(dir_.File("folder"));
  fs::create_symlink(dir_.File("green.txt"), dir_.File("link-to-text"));
  struct Case {
    std::string output;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {Manifest(), ": error: is the manifest: binding would overwrite it"},
      {dir_.File("green.txt"), ": error: is the text of chapter 1: binding would overwrite it"},
      {dir_.File("font.psf"), ": error: is the font: binding would overwrite it"},
      {Reader(), ": error: is the reader: binding would overwrite it"},
      {dir_.File("link-to-text"), ": error: is the text of chapter 1 ("},
      {dir_.path() + "/./green.txt", ": error: is the text of chapter 1 ("},
      {dir_.File("folder"), ": error: is a directory"},
  };
  const std::vector<std::string> before = Entries(dir_.path());
  for (const Case& c : cases) {
    const auto manifest = ReadFileBytes(Manifest()), text = ReadFileBytes(dir_.File("green.txt"));
    const auto font = ReadFileBytes(dir_.File("font.psf")), reader = ReadFileBytes(Reader());
    const ToolRun run = Bind(c.output);
    EXPECT_EQ(run.code, 1) << c.output;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
    EXPECT_EQ(ReadFileBytes(Manifest()), manifest);
    EXPECT_EQ(ReadFileBytes(dir_.File("green.txt")), text);
    EXPECT_EQ(ReadFileBytes(dir_.File("font.psf")), font);
    EXPECT_EQ(ReadFileBytes(Reader()), reader);
    EXPECT_EQ(Entries(dir_.path()), before) << "a file was left behind";
  }
  // The inputs still bind.
  EXPECT_EQ(Bind(dir_.File("out")).code, 0);
}

// An output that exists and is no regular file (a FIFO, a device, a link to
// either) is refused and left as it was; a link to a regular file, or to
// where one is to be made, is written through, its target replaced in its
// own folder.
TEST_F(BindFaultsTest, AnOutputThatIsNoRegularFileIsRefusedAndALinkIsWrittenThrough) {
  fs::create_directory(dir_.File("nodes"));
  const std::string fifo = dir_.File("nodes/fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string device = dir_.File("nodes/mynull");
  const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
  fs::create_symlink("fifo", dir_.File("nodes/link-to-fifo"));
  fs::create_symlink("loop-b", dir_.File("nodes/loop-a"));
  fs::create_symlink("loop-a", dir_.File("nodes/loop-b"));
  struct Refused {
    std::string output;
    const char* expected;
    fs::file_type type;
  };
  std::vector<Refused> refused = {
      {fifo, ": error: is a FIFO, not a regular file: a book is written only to a regular file or a new name",
       fs::file_type::fifo},
      {dir_.File("nodes/link-to-fifo"),
       ": error: is a FIFO, not a regular file: a book is written only to a regular file or a new name",
       fs::file_type::symlink},
  };
  refused.push_back({dir_.File("nodes/loop-a"),
                     ": error: is a symbolic link that leads to no file, only round to more links",
                     fs::file_type::symlink});
  if (haveDevice) {
    refused.push_back(
        {device,
         ": error: is a device, not a regular file: a book is written only to a regular file or a "
         "new name",
         fs::file_type::character});
  }
  for (const Refused& r : refused) {
    const ToolRun run = Bind(r.output);
    EXPECT_EQ(run.code, 1) << r.output;
    EXPECT_NE(run.err.find(r.output + r.expected), std::string::npos) << run.err;
    EXPECT_EQ(fs::symlink_status(r.output).type(), r.type) << r.output;
  }
  EXPECT_EQ(Entries(dir_.File("nodes")).size(), haveDevice ? 5u : 4u) << "a file was left behind";

  // Links, relative and in a chain, to a file that exists and to one that
  // does not yet: the links stay, the targets get the book.
  fs::create_directory(dir_.File("books"));
  fs::create_directory(dir_.File("links"));
  WriteFileText(dir_.File("books/old"), "the book bound yesterday");
  fs::create_symlink("../books/old", dir_.File("links/to-old"));
  fs::create_symlink("to-old", dir_.File("links/chain"));
  fs::create_symlink("../books/new", dir_.File("links/to-new"));
  for (const char* link : {"links/to-old", "links/chain", "links/to-new"}) {
    const ToolRun run = Bind(dir_.File(link));
    ASSERT_EQ(run.code, 0) << link << ": " << run.err;
    EXPECT_TRUE(fs::is_symlink(dir_.File(link))) << link;
    const std::string target = fs::canonical(dir_.File(link)).string();
    const std::vector<uint8_t> bound = ReadFileBytes(target);
    ASSERT_GT(bound.size(), 3000u) << link;
    EXPECT_EQ(ReadU32(bound.data() + bound.size() - 4), IndependentSum(bound));
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  }
  EXPECT_EQ(Entries(dir_.File("books")), (std::vector<std::string>{"new", "old"}));
  EXPECT_EQ(Entries(dir_.File("links")), (std::vector<std::string>{"chain", "to-new", "to-old"}));
}

TEST_F(BindFaultsTest, AFailedBindLeavesTheOldOutputAndNoTemporary) {
  const std::string out = dir_.File("out");
  WriteFileText(out, "the book bound yesterday");
  WriteFileText(dir_.File("green.txt"), "a line with \xE2\x84\xA2 in it\n");  // no code page 437 form
  const std::vector<std::string> before = Entries(dir_.path());
  const ToolRun run = Bind(out);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(test::ReadFileBytes(out),
            std::vector<uint8_t>({'t', 'h', 'e', ' ', 'b', 'o', 'o', 'k', ' ', 'b', 'o', 'u',
                                  'n', 'd', ' ', 'y', 'e', 's', 't', 'e', 'r', 'd', 'a', 'y'}));
  EXPECT_EQ(Entries(dir_.path()), before);

  // A bind that cannot write (the folder refuses new files) leaves no
  // temporary and the old output as it was.
  WriteFileText(dir_.File("green.txt"), "Green tea.\n");
  const std::string locked = dir_.File("locked/out");
  WriteFileText(locked, "old");
  if (::geteuid() != 0) {  // root writes anywhere
    fs::permissions(dir_.File("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    const ToolRun denied = Bind(locked);
    EXPECT_EQ(denied.code, 1);
    EXPECT_NE(denied.err.find("cannot be written"), std::string::npos) << denied.err;
    fs::permissions(dir_.File("locked"), fs::perms::owner_all);
    EXPECT_EQ(Entries(dir_.File("locked")), std::vector<std::string>{"out"});
    EXPECT_EQ(ReadFileBytes(locked), std::vector<uint8_t>({'o', 'l', 'd'}));
  }
  // A good bind replaces the output whole, mode 0755.
  ASSERT_EQ(Bind(out).code, 0);
  const std::vector<uint8_t> bound = ReadFileBytes(out);
  ASSERT_GT(bound.size(), 3000u);
  EXPECT_EQ(ReadU32(bound.data() + bound.size() - 4), IndependentSum(bound));
  struct stat st {};
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Files that are no regular file or too large, each named where a text, a
// definition, a font, the reader, the manifest or a bound book goes: refused
// at once, in a child whose memory stays small.
TEST_F(BindFaultsTest, FilesThatAreNoRegularFileOrTooLargeAreRefusedAtOnce) {
  const std::string fifo = dir_.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string huge = dir_.File("huge.txt");
  WriteFileText(huge, "");
  fs::resize_file(huge, 3ull << 30);  // 3 GiB, sparse
  const std::string bigFont = dir_.File("big.psf");
  WriteFileText(bigFont, "");
  fs::resize_file(bigFont, 65537);
  const std::string bigDefinition = dir_.File("big-definition.txt");
  WriteFileText(bigDefinition, std::string(6198, 'd'));

  int manifests = 0;
  auto chapterFile = [&](const std::string& path) {
    const std::string manifest = dir_.File("m" + std::to_string(++manifests) + ".toml");
    WriteFileText(manifest, "[[chapter]]\ntitle = \"x\"\nfile = \"" + path + "\"\n");
    return std::vector<std::string>{manifest, "-o", dir_.File("out"), "--reader", Reader()};
  };
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string expected;
  };
  const std::string definitionManifest = dir_.File("d.toml");
  WriteFileText(definitionManifest,
                "[[chapter]]\ntext = \"x\"\n[dictionary]\n[[dictionary.entry]]\nword = \"w\"\n"
                "file = \"" +
                    bigDefinition + "\"\n");
  const std::string fontManifest = dir_.File("f.toml");
  WriteFileText(fontManifest, "font = \"" + bigFont + "\"\n[[chapter]]\ntext = \"x\"\n");
  std::vector<Case> cases;
  cases.push_back({"text /dev/zero", chapterFile("/dev/zero"),
                   "m1.toml:3:8: error: /dev/zero: cannot be read: not a regular file"});
  cases.push_back({"text FIFO", chapterFile(fifo), "/fifo: cannot be read: not a regular file"});
  cases.push_back(
      {"text of 3 GiB", chapterFile(huge),
       "/huge.txt: is 3,221,225,472 bytes, larger than a chapter text can be (at most 257,543 bytes"});
  cases.push_back({"definition",
                   {definitionManifest, "-o", dir_.File("out"), "--reader", Reader()},
                   "d.toml:6:8: error: " + bigDefinition +
                       ": is 6,198 bytes, larger than a definition text can be (at most 6,197"});
  cases.push_back(
      {"font",
       {fontManifest, "-o", dir_.File("out"), "--reader", Reader()},
       "f.toml:1:8: error: " + bigFont + ": is 65,537 bytes, larger than a font can be (at most 65,536"});
  cases.push_back({"reader /dev/zero",
                   {Manifest(), "-o", dir_.File("out"), "--reader", "/dev/zero"},
                   "/dev/zero: error: the reader cannot be read: not a regular file"});
  cases.push_back(
      {"reader FIFO", {Manifest(), "-o", dir_.File("out"), "--reader", fifo}, "the reader cannot be read"});
  cases.push_back({"manifest FIFO",
                   {fifo, "-o", dir_.File("out"), "--reader", Reader()},
                   "/fifo: error: cannot be read"});
  cases.push_back({"inspect /dev/zero",
                   {"inspect", "/dev/zero"},
                   "/dev/zero: error: cannot be read: not a regular file"});
  cases.push_back(
      {"inspect 3 GiB", {"inspect", huge}, "is 3,221,225,472 bytes, larger than a bound book can be"});
  cases.push_back({"extract FIFO", {"extract", fifo, "-d", dir_.File("x")}, "/fifo: error: cannot be read"});
  for (const Case& c : cases) {
    const ChildRun run = RunBindChild(c.args, dir_.path(), 30);
    EXPECT_FALSE(run.timedOut) << c.name;
    EXPECT_EQ(run.code, 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find(c.expected), std::string::npos) << c.name << ": " << run.err;
    EXPECT_LT(run.peakKiB, kMemoryBoundKiB) << c.name;
    EXPECT_FALSE(PathExists(dir_.File("out"))) << c.name;
    EXPECT_FALSE(PathExists(dir_.File("x"))) << c.name;
  }
}

TEST_F(BindFaultsTest, RunningOutOfMemoryIsARefusalNotAnAbort) {
  if (!test::ChildMemoryCanBeCapped()) GTEST_SKIP() << "the address sanitizer cannot run capped";
  // A reader within the size a reader may have, in a process with less
  // memory than it takes.
  const std::string reader = dir_.File("big-reader");
  WriteFileText(reader, "");
  fs::resize_file(reader, 200ull << 20);
  const ChildRun run =
      RunBindChild({Manifest(), "-o", dir_.File("out"), "--reader", reader}, dir_.path(), 60, 120);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.err,
            "quire-bind: error: out of memory: the files given are larger than this machine can hold\n");
  EXPECT_FALSE(PathExists(dir_.File("out")));
}

// A book of 255 chapters and 1,500 definitions, every one pointing at the
// same 65,535 packed bytes of line ends (131,070 empty lines each), 147,163
// bytes in all, its sum right.
std::vector<uint8_t> CraftedBook() {
  constexpr size_t kReader = 2049;
  constexpr int kChapters = 255, kEntries = 1500;
  constexpr size_t kText = 65535;
  std::vector<uint8_t> file = FakeReader(kReader, 100);
  PutU32(file.data() + 116, kReader);
  const size_t tableAt = kReader + 13 + kBookHeaderSize;  // header block, table offset, BookHeader
  const size_t textAt = tableAt + kChapters * kChapterRecordSize;
  const size_t dictionaryAt = textAt + kText;
  file.resize(dictionaryAt + kDictionaryHeaderSize + kEntries * kDictionaryEntrySize + kTrailingSumSize, 0);
  file[kReader] = kChapters;
  PutI32(file.data() + kReader + 1, static_cast<int32_t>(dictionaryAt));
  PutI32(file.data() + kReader + 5, 0);
  PutI32(file.data() + kReader + 9, static_cast<int32_t>(tableAt));
  CodeTable table{};
  for (size_t i = 0; i < table.size(); ++i) table[i] = static_cast<uint8_t>('a' + i);
  table[0] = kLineEnd;  // every nibble 0 ends a line
  for (int n = 0; n < kChapters; ++n) {
    ChapterRecord record;
    record.Title = "C" + std::to_string(n + 1);
    record.CodeTable = table;
    record.TextOffset = static_cast<int32_t>(textAt);
    record.PackedSize = static_cast<uint16_t>(kText);
    WriteChapterRecord(record, file.data() + tableAt + static_cast<size_t>(n) * kChapterRecordSize);
  }
  DictionaryHeader header;
  header.EntryCount = kEntries;
  header.CodeTable = table;
  header.EntriesOffset = static_cast<int32_t>(kDictionaryHeaderSize);
  WriteDictionaryHeader(header, file.data() + dictionaryAt);
  for (int k = 0; k < kEntries; ++k) {
    DictionaryEntry entry;
    entry.Word = "w" + std::to_string(k + 1);
    entry.DefinitionOffset = static_cast<int32_t>(textAt) - static_cast<int32_t>(dictionaryAt);
    entry.PackedSize = static_cast<uint16_t>(kText);
    entry.LineCount = 19;
    entry.Width = 10;
    WriteDictionaryEntry(entry, file.data() + dictionaryAt + kDictionaryHeaderSize +
                                    static_cast<size_t>(k) * kDictionaryEntrySize);
  }
  PutU32(file.data() + file.size() - 4, IndependentSum(file));
  return file;
}

TEST_F(BindFaultsTest, ACraftedBookIsReadWithinTheReadersCapacities) {
  const std::vector<uint8_t> crafted = CraftedBook();
  ASSERT_EQ(crafted.size(), 147163u);
  const std::string book = dir_.File("crafted");
  WriteFileBytes(book, crafted);

  const ChildRun inspect = RunBindChild({"inspect", book}, dir_.path());
  EXPECT_FALSE(inspect.timedOut);
  EXPECT_EQ(inspect.code, 1) << inspect.err;
  EXPECT_LT(inspect.peakKiB, kMemoryBoundKiB);
  EXPECT_NE(inspect.out.find("sum: stored"), std::string::npos) << inspect.err;
  EXPECT_NE(inspect.out.find("problem: the header block counts 255 chapters, more than the 250 a book holds"),
            std::string::npos);
  EXPECT_NE(inspect.out.find("problem: chapters 1, 2, 3, 4, 5 and 245 more: a packed size over 50,000 bytes"),
            std::string::npos);
  EXPECT_NE(inspect.out.find("problem: chapters 1, 2, 3, 4, 5 and 245 more: more than 790 lines"),
            std::string::npos);
  EXPECT_NE(inspect.out.find("problem: definitions 1, 2, 3, 4, 5 and 1,495 more: more than 19 lines"),
            std::string::npos);
  // The verdict is the last line.
  const std::string last = inspect.out.substr(inspect.out.rfind('\n', inspect.out.size() - 2) + 1);
  EXPECT_EQ(last, "the book is damaged: 5 problems (above)\n");

  const std::string dir = dir_.File("source");
  const ChildRun extract = RunBindChild({"extract", book, "-d", dir}, dir_.path());
  EXPECT_FALSE(extract.timedOut);
  EXPECT_EQ(extract.code, 0) << extract.err;
  EXPECT_LT(extract.peakKiB, kMemoryBoundKiB);
  EXPECT_NE(extract.err.find("warning: the header block counts 255 chapters"), std::string::npos)
      << extract.err;
  // What the reader would keep, and no more: 250 chapters of 790 lines, 1,500
  // definitions of 19, and the manifest.
  size_t files = 0;
  uintmax_t bytes = 0;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    ++files;
    bytes += e.file_size();
  }
  EXPECT_EQ(files, 1u + 250u + 1500u);
  EXPECT_EQ(fs::file_size(dir + "/chapters/250.txt"), 790u);  // 790 empty lines
  EXPECT_FALSE(PathExists(dir + "/chapters/251.txt"));
  EXPECT_EQ(fs::file_size(dir + "/definitions/1500.txt"), 19u);
  EXPECT_LT(bytes, 1000000u);
}

TEST_F(BindFaultsTest, ExtractWritesOnlyIntoANewOrEmptyDirectoryAndNeverThroughALink) {
  const std::string book = dir_.File("out");
  ASSERT_EQ(Bind(book).code, 0);

  // Not empty: refused, nothing written.
  const std::string used = dir_.File("used");
  WriteFileText(dir_.File("used/notes.txt"), "mine");
  ToolRun run = RunBindInProcess({"extract", book, "-d", used});
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("/used: error: is not empty: extract writes only into a new or empty directory"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Entries(used), std::vector<std::string>{"notes.txt"});

  // With --force it writes there, beside what was there.
  run = RunBindInProcess({"extract", book, "-d", used, "--force"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(Entries(used), (std::vector<std::string>{"book.toml", "chapters", "font.psf", "notes.txt"}));

  // A link planted where a file or a folder goes is refused, even with
  // --force, and what it points at is left alone.
  const std::string victim = dir_.File("victim");
  WriteFileText(victim, "precious");
  for (const std::string planted : {"book.toml", "chapters/01.txt", "chapters"}) {
    const std::string dir = dir_.File("planted-" + std::to_string(planted.size()));
    fs::create_directories(dir + "/chapters");
    fs::path link = fs::path(dir) / planted;
    if (planted == "chapters") fs::remove(link);
    fs::create_symlink(planted == "chapters" ? dir_.path() : victim, link);
    for (const bool force : {false, true}) {
      std::vector<std::string> args = {"extract", book, "-d", dir};
      if (force) args.push_back("--force");
      run = RunBindInProcess(args);
      EXPECT_EQ(run.code, 1) << planted;
      const std::string expected = force ? link.string() + ": error: is a symbolic link" : "is not empty";
      EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
      EXPECT_EQ(ReadFileBytes(victim), std::vector<uint8_t>({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
      EXPECT_FALSE(PathExists(dir_.path() + "/01.txt"));
    }
  }
}

}  // namespace
}  // namespace quire
