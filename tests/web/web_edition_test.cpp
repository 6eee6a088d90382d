// The web edition's packager: the book's name and bytes go into the page's
// places before its scripts and nowhere else, the name escaped; the
// trailing sum is checked as the reader checks it; a file without a book or
// with a damaged sum gives no web edition.
#include "tools/web/web_edition.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "app/stamp.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"

namespace quire::test {
namespace {

using test::ReadFileBytes;
using test::ScratchDir;
using test::WriteFileBytes;
using test::WriteFileText;

const std::string kPage =
    "<title>@QUIRE_BOOK_TITLE@</title><div aria-label=\"@QUIRE_BOOK_TITLE@\"></div>"
    "<script type=\"application/octet-stream\" id=\"quire-book\" data-name=\"@QUIRE_BOOK_NAME@\">"
    "@QUIRE_BOOK_BYTES@</script><script>var s = '@QUIRE_BOOK_NAME@ @QUIRE_BOOK_BYTES@';</script>";

std::vector<uint8_t> DecodeBase64(const std::string& text) {
  const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> out;
  uint32_t v = 0;
  int bits = 0;
  for (const char c : text) {
    if (c == '=') break;
    v = v << 6 | static_cast<uint32_t>(digits.find(c));
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(v >> bits));
    }
  }
  return out;
}

// The page's book bytes: base64 of the zlib-compressed file.
std::vector<uint8_t> Unpacked(const std::string& text, size_t size) {
  const std::vector<uint8_t> packed = DecodeBase64(text);
  std::vector<uint8_t> out(size + 1);
  uLongf length = static_cast<uLongf>(out.size());
  if (uncompress(out.data(), &length, packed.data(), static_cast<uLong>(packed.size())) != Z_OK) return {};
  out.resize(length);
  return out;
}

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  const size_t a = text.find(from) + from.size();
  return text.substr(a, text.find(to, a) - a);
}

std::vector<uint8_t> SmallBook(const ScratchDir& dir, bool mzHeader = false) {
  TestBook book = BookOfChapters({"One", "Two"}, 5);
  book.mzHeader = mzHeader;
  book.programSize = 4096;  // blocks that are summed, and bytes between them
  const std::string path = dir.File("book.exe");
  WriteTestBook(path, book);
  return ReadFileBytes(path);
}

TEST(WebEdition, PutsTheEscapedNameAndTheBytesBeforeTheScripts) {
  ScratchDir dir;
  const std::vector<uint8_t> bytes = SmallBook(dir);
  const std::string html = web::MakeWebEdition(kPage, bytes, "Tom & \"Jerry\" <1>");
  EXPECT_EQ(Between(html, "<title>", "</title>"), "Tom &amp; &quot;Jerry&quot; &lt;1&gt;");
  EXPECT_NE(html.find("aria-label=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;\""), std::string::npos);
  EXPECT_NE(html.find("data-name=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;\""), std::string::npos);
  EXPECT_EQ(Unpacked(Between(html, "data-name=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;\">", "</script>"), bytes.size()),
            bytes);
  // The page's own scripts keep their text.
  EXPECT_NE(html.find("var s = '@QUIRE_BOOK_NAME@ @QUIRE_BOOK_BYTES@';"), std::string::npos);
}

TEST(WebEdition, RefusesAPageWithoutAPlaceForTheBook) {
  ScratchDir dir;
  EXPECT_THROW(web::MakeWebEdition("<script>@QUIRE_BOOK_BYTES@</script>", SmallBook(dir), "b"), web::WebEditionError);
}

TEST(WebEdition, ChecksTheTrailingSumAsTheReaderDoes) {
  ScratchDir dir;
  const std::vector<uint8_t> good = SmallBook(dir);
  ASSERT_GT(good.size(), 2048u);
  struct Case {
    const char* what;
    size_t at;  // the byte changed; npos: none
    bool matches;
  };
  const Case cases[] = {
      {"unchanged", std::string::npos, true},
      {"a byte of the first block", 10, false},
      {"a byte of the last block", good.size() - 100, false},
      {"a byte between the blocks", good.size() / 2, true},
      {"the stored sum", good.size() - 1, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    if (c.at != std::string::npos) file[c.at] ^= 0x40;
    EXPECT_EQ(web::TrailingSumMatches(file), c.matches) << c.what;
  }
  EXPECT_FALSE(web::TrailingSumMatches(std::vector<uint8_t>(300, 0)));
  std::vector<uint8_t> damaged = good;
  damaged[10] ^= 1;
  EXPECT_THROW(web::MakeWebEdition(kPage, damaged, "b"), web::WebEditionError);
}

TEST(WebEdition, WritesTheEditionOfADosBookAndRefusesAFileWithoutABook) {
  ScratchDir dir;
  const std::vector<uint8_t> dos = SmallBook(dir, true);
  WriteFileText(dir.File("page.html"), kPage);
  web::WriteWebEdition(dir.File("page.html"), dir.File("book.exe"), dir.File("book.html"));
  const std::vector<uint8_t> out = ReadFileBytes(dir.File("book.html"));
  const std::string html(out.begin(), out.end());
  // The title is the book's own, the name the file's.
  EXPECT_EQ(Between(html, "<title>", "</title>"), "The Test Book");
  EXPECT_EQ(Unpacked(Between(html, "data-name=\"book.exe\">", "</script>"), dos.size()),
            web::ClearProgram(dos, 4096));

  WriteFileBytes(dir.File("plain.txt"), std::vector<uint8_t>(4096, 'x'));
  EXPECT_THROW(web::WriteWebEdition(dir.File("page.html"), dir.File("plain.txt"), dir.File("plain.html")),
               web::WebEditionError);
}

// The document's title is made of the book's title lines; the page's
// language is the one given, en by default, and only a tag gets in.
TEST(WebEdition, TitlesThePageFromTheTitleLinesInItsLanguage) {
  ScratchDir dir;
  TestBook book = BookOfChapters({"One", "Two"}, 5);
  book.header.TitleLines = {"   Q U I R E   ", "", " The \x84 Handbook "};
  book.mzHeader = true;  // found the DOS way, after the load image
  book.programSize = 4096;
  WriteTestBook(dir.File("titled.exe"), book);
  const std::string page = "<html lang=\"@QUIRE_BOOK_LANG@\">" + kPage;
  WriteFileText(dir.File("page.html"), page);
  web::WriteWebEdition(dir.File("page.html"), dir.File("titled.exe"), dir.File("en.html"));
  const std::vector<uint8_t> en = ReadFileBytes(dir.File("en.html"));
  const std::string html(en.begin(), en.end());
  EXPECT_EQ(Between(html, "<title>", "</title>"), "QUIRE \u2014 The \u00e4 Handbook");
  EXPECT_NE(html.find("<html lang=\"en\">"), std::string::npos);
  const std::vector<uint8_t> bytes = ReadFileBytes(dir.File("titled.exe"));
  struct Case {
    const char* language;
    bool taken;
  };
  for (const Case& c : {Case{"pt-BR", true}, Case{"de", true}, Case{"", false},
                        Case{"en\" onload=\"x", false}, Case{"-en", false}}) {
    web::WebEditionOptions options;
    options.language = c.language;
    if (c.taken) {
      EXPECT_NE(
          web::MakeWebEdition(page, bytes, "b", options).find(std::string("lang=\"") + c.language + "\""),
          std::string::npos)
          << c.language;
    } else {
      EXPECT_THROW(web::MakeWebEdition(page, bytes, "b", options), web::WebEditionError) << c.language;
    }
  }
}

TEST(WebEdition, ClearsTheProgramButItsFirstBlockAndItsStamp) {
  ScratchDir dir;
  std::vector<uint8_t> file = SmallBook(dir);
  const size_t stampAt = 1000;
  const auto marker = StampMarker();
  std::copy(marker.begin(), marker.end(), file.begin() + stampAt);
  file[stampAt + kStampOffsetAt] = 0x00;  // offset 4096, little-endian
  file[stampAt + kStampOffsetAt + 1] = 0x10;
  file[stampAt + kStampOffsetAt + 2] = 0;
  file[stampAt + kStampOffsetAt + 3] = 0;
  const std::vector<uint8_t> cleared = web::ClearProgram(file, 4096);
  ASSERT_EQ(cleared.size(), file.size());
  for (size_t i = 0; i < file.size(); ++i) {
    const bool kept = i < 512 || i >= 4096 || (i >= stampAt && i < stampAt + kStampSize);
    ASSERT_EQ(cleared[i], kept ? file[i] : 0) << "byte " << i;
  }
  EXPECT_TRUE(web::TrailingSumMatches(cleared));
  WriteFileBytes(dir.File("cleared.exe"), cleared);
  EXPECT_EQ(FindBookStart(dir.File("cleared.exe")), std::optional<int64_t>(4096));
}

// A book shorter than the summed block at the end: the block reaches back
// into the program, and what of it lies there is kept, so the sum holds.
TEST(WebEdition, KeepsTheSummedEndOfAProgramBeforeAShortBook) {
  ScratchDir dir;
  TestBook book = BookOfChapters({"One"}, 1);
  book.mzHeader = true;  // found the DOS way, after the load image
  book.programSize = 4096;
  WriteTestBook(dir.File("short.exe"), book);
  const std::vector<uint8_t> file = ReadFileBytes(dir.File("short.exe"));
  ASSERT_LT(file.size() - 4096, kSumTailStart) << "the book is meant to be shorter than the summed block";
  ASSERT_TRUE(web::TrailingSumMatches(file));
  const std::vector<uint8_t> cleared = web::ClearProgram(file, 4096);
  EXPECT_TRUE(web::TrailingSumMatches(cleared));
  constexpr auto kTail = static_cast<std::ptrdiff_t>(kSumTailStart);
  constexpr auto kHead = static_cast<std::ptrdiff_t>(kSumBlockSize);
  EXPECT_TRUE(std::equal(file.end() - kTail, file.end(), cleared.end() - kTail));
  EXPECT_EQ(std::count(cleared.begin() + kHead, cleared.end() - kTail, 0),
            file.end() - kTail - (file.begin() + kHead));
  WriteFileText(dir.File("page.html"), kPage);
  EXPECT_NO_THROW(web::WriteWebEdition(dir.File("page.html"), dir.File("short.exe"), dir.File("short.html")));
}

// A page with a place for them leaves the book's runs of 4096 zeros or more
// out of its bytes and lists them; the bytes with the runs put back are the
// file. A page without the place holds every byte (the tests above).
TEST(WebEdition, LeavesLongRunsOfZerosOutAndListsThem) {
  ScratchDir dir;
  TestBook book = BookOfChapters({"One", "Two"}, 5);
  book.mzHeader = true;
  book.programSize = 65536;
  WriteTestBook(dir.File("big.exe"), book);
  std::vector<uint8_t> file = web::ClearProgram(ReadFileBytes(dir.File("big.exe")), 65536);
  file[20000] = 7;  // the cleared program in three runs, with
  std::fill(file.begin() + 30000, file.begin() + 40000, uint8_t{1});
  std::fill(file.begin() + 31000, file.begin() + 31000 + 4095, uint8_t{0});  // zeros one short of a run
  const std::string page =
      "<title>@QUIRE_BOOK_TITLE@</title>"
      "<script type=\"application/octet-stream\" id=\"quire-book\" data-name=\"@QUIRE_BOOK_NAME@\" "
      "data-zeros=\"@QUIRE_BOOK_ZEROS@\">@QUIRE_BOOK_BYTES@</script><script></script>";
  const std::string html = web::MakeWebEdition(page, file, "big.exe");
  const std::string list = Between(html, "data-zeros=\"", "\"");
  const std::vector<uint8_t> kept = Unpacked(Between(html, "data-zeros=\"" + list + "\">", "</script>"), file.size());
  ASSERT_FALSE(kept.empty());

  std::vector<uint8_t> whole;
  size_t from = 0;
  std::istringstream runs(list);
  for (std::string run; runs >> run;) {
    const size_t at = std::stoul(run.substr(0, run.find(',')));
    const size_t length = std::stoul(run.substr(run.find(',') + 1));
    EXPECT_GE(length, 4096u) << run;
    ASSERT_GE(at, whole.size()) << run;
    const size_t piece = at - whole.size();
    whole.insert(whole.end(), kept.begin() + static_cast<std::ptrdiff_t>(from),
                 kept.begin() + static_cast<std::ptrdiff_t>(from + piece));
    from += piece;
    whole.insert(whole.end(), length, 0);
  }
  whole.insert(whole.end(), kept.begin() + static_cast<std::ptrdiff_t>(from), kept.end());
  EXPECT_EQ(whole, file);
  EXPECT_EQ(list.substr(0, list.find(' ')), "512,19488") << list;
  EXPECT_EQ(std::count(list.begin(), list.end(), ','), 3) << "the run one short stays in: " << list;
  EXPECT_LT(kept.size(), file.size() - 50000);
}

}  // namespace
}  // namespace quire::test
