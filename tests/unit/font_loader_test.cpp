// The screen font against a console device of the test's own: declined,
// loaded, shown again, the console's own font put back; and the conversions
// between the book's 4096-byte block and the console's font.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/book_font.h"
#include "app/program.h"
#include "book/open_book.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"
#include "system/console_font.h"
#include "system/font_loader.h"
#include "system/io_error.h"
#include "tools/bind/psf_font.h"

namespace quire {
namespace {

namespace fs = std::filesystem;

// A console that keeps what it is given.
class FakeConsole : public ConsoleFontDevice {
 public:
  // The console starts with 512 glyphs of 8x14, unlike the book's 256 of 8x16, so a test can tell
  // from the font alone whose is showing. Each glyph has a 32-byte slot, whatever its height.
  FakeConsole() {
    font.width = 8;
    font.height = 14;
    font.charcount = 512;
    font.data.assign(512 * 32, 0x5A);
    map = {{0x41, 65}, {0x2500, 196}};
  }
  // The answer comes from canTake alone; asked records whether the loader named exactly the format
  // of the book's font.
  bool CanTakeFont(unsigned count, unsigned width, unsigned height) override {
    asked = count == 256 && width == 8 && height == 16;
    return canTake;
  }
  bool GetFont(ConsoleFont& out) override {
    if (!reads) return false;
    out = font;
    return true;
  }
  // Counting the calls shows a needless second set, which comparing fonts would miss because the
  // result is the same.
  bool SetFont(const ConsoleFont& in) override {
    font = in;
    ++fontSets;
    return true;
  }
  bool GetUnicodeMap(std::vector<UnicodePair>& out) override {
    out = map;
    return reads;
  }
  bool SetUnicodeMap(const std::vector<UnicodePair>& in) override {
    map = in;
    return true;
  }

  bool canTake = true;
  bool reads = true;
  bool asked = false;
  int fontSets = 0;
  ConsoleFont font;
  std::vector<UnicodePair> map;
};

// A book file with 4096 bytes of font (or fewer) at offset 100.
class FontBook {
 public:
  // mkstemp creates the file and writes its final name into pattern. The descriptor is closed at
  // once, since the stream opens the file again by name.
  explicit FontBook(size_t fontBytes) {
    char pattern[] = "/tmp/quire-font-test-XXXXXX";
    const int fd = ::mkstemp(pattern);
    ::close(fd);
    path_ = pattern;
    std::string bytes(100, 'h');
    // The i / 16 term keeps glyphs apart. The first byte of glyph g is 113 * g modulo 256,
    // different for all 256 glyphs; with i * 7 alone the pattern would repeat every 16 glyphs.
    for (size_t i = 0; i < fontBytes; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 16));
    std::ofstream(path_, std::ios::binary) << bytes;
    font_ = bytes.substr(100);
  }
  ~FontBook() { fs::remove(path_); }
  void OpenIn(Program& p) const {
    p.book.file.Open(path_, OsFile::Mode::Read);
    // This must equal the count of 'h' bytes written ahead of the font. It is set by hand because
    // the file has no book structure to read it from.
    p.book.FontOffset = 100;
  }
  const std::string& font() const { return font_; }

 private:
  std::string path_;
  std::string font_;
};

// Moving the pointer does not move the console, so the reference stays good for as long as the
// program keeps this device.
FakeConsole& GiveConsole(Program& p) {
  auto console = std::make_unique<FakeConsole>();
  FakeConsole& ref = *console;
  p.font.console = std::move(console);
  return ref;
}

// Reading fails in both passes. The first console refuses the format; the second accepts it but
// cannot give its own font, which could then never be put back. Either way nothing is set and no
// arena memory stays in use.
TEST(ScreenFont, AConsoleThatCannotTakeItOrCannotGiveItsOwnDeclines) {
  for (bool canTake : {false, true}) {
    SCOPED_TRACE(canTake ? "own font unreadable" : "cannot take the font");
    FontBook book(4096);
    Program p;
    book.OpenIn(p);
    FakeConsole& console = GiveConsole(p);
    console.canTake = canTake;
    console.reads = false;
    const ConsoleFont own = console.font;
    LoadBookFont(p);
    EXPECT_TRUE(console.asked);
    EXPECT_FALSE(p.font.loaded);
    EXPECT_FALSE(p.font.buffer);
    EXPECT_EQ(p.arena.InUse(), 0u);
    EXPECT_EQ(console.fontSets, 0);
    EXPECT_EQ(console.font, own);
  }
}

TEST(ScreenFont, LoadedShownAgainAndPutBack) {
  FontBook book(4096);
  Program p;
  book.OpenIn(p);
  FakeConsole& console = GiveConsole(p);
  const ConsoleFont own = console.font;
  const std::vector<UnicodePair> ownMap = console.map;

  LoadBookFont(p);
  ASSERT_TRUE(p.font.loaded);
  ASSERT_TRUE(p.font.buffer);
  // The buffer must hold the file's bytes from offset 100 on; a read from the start would bring in
  // the 'h' filler.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p.font.buffer.data()), 4096), book.font());
  const ConsoleFont bookFont = FontFromPatterns(p.font.buffer.data());
  EXPECT_EQ(console.font, bookFont);
  EXPECT_EQ(console.map, Cp437UnicodeMap());

  // A program put the console's font back; the book's is shown again.
  console.font = own;
  console.map = ownMap;
  // Font and map were both replaced above, so both have to be set again, from the buffer kept
  // since loading.
  ReapplyScreenFont(p.font);
  EXPECT_EQ(console.font, bookFont);
  EXPECT_EQ(console.map, Cp437UnicodeMap());

  RestoreConsoleFont(p.font);
  EXPECT_EQ(console.font, own);
  EXPECT_EQ(console.map, ownMap);
  // Once the console has its font back, neither a second restore nor the handler in the exit chain
  // may set it again, so the count stays put.
  const int sets = console.fontSets;
  RestoreConsoleFont(p.font);
  ExitState state;
  p.exits.Run(state);
  EXPECT_EQ(console.fontSets, sets);
}

TEST(ScreenFont, AnEndOfRunPutsTheConsolesFontBack) {
  FontBook book(4096);
  Program p;
  book.OpenIn(p);
  FakeConsole& console = GiveConsole(p);
  const ConsoleFont own = console.font;
  LoadBookFont(p);
  ExitState state;
  // Nothing here calls RestoreConsoleFont, so the font can only come back through a handler that
  // LoadBookFont put into the exit chain.
  p.exits.Run(state);
  EXPECT_EQ(console.font, own);
}

TEST(ScreenFont, AFontCutShortEndsTheRunWithTheFlagClear) {
  // The file ends 96 bytes short of a full font. The console accepts and reads by default, so the
  // loader gets as far as this read and fails with code 100, the one reported as a disk read
  // error.
  FontBook book(4000);
  Program p;
  book.OpenIn(p);
  GiveConsole(p);
  try {
    LoadBookFont(p);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 100);
  }
  EXPECT_FALSE(p.font.loaded);
}

TEST(ConsoleFontLayout, PatternsGoOutAsAnEightBySixteenFontAndComeBack) {
  std::vector<uint8_t> patterns(4096);
  // Mixing in i >> 4 gives each glyph a different first row, so a glyph landing in the wrong slot
  // shows up. Glyph 65 starts at i = 1040, which gives 0x51.
  for (size_t i = 0; i < patterns.size(); ++i) patterns[i] = static_cast<uint8_t>(i ^ (i >> 4));
  const ConsoleFont font = FontFromPatterns(patterns.data());
  EXPECT_EQ(font.width, 8u);
  EXPECT_EQ(font.height, 16u);
  EXPECT_EQ(font.charcount, 256u);
  ASSERT_EQ(font.data.size(), 256u * 32);
  // Glyph 65's rows at its 32-row slot, the rows below it blank.
  EXPECT_TRUE(std::equal(patterns.begin() + 65 * 16, patterns.begin() + 66 * 16, font.data.begin() + 65 * 32));
  // Rows 16 to 31 of the slot lie below a 16-row glyph. Glyph 65's slot starts at byte 2080, so
  // the blank part starts at 2096.
  EXPECT_TRUE(std::all_of(font.data.begin() + 65 * 32 + 16, font.data.begin() + 66 * 32, [](uint8_t b) { return b == 0; }));
  std::vector<uint8_t> back(4096);
  ASSERT_TRUE(PatternsFromFont(font, back.data()));
  EXPECT_EQ(back, patterns);
  ConsoleFont other = font;
  other.height = 14;
  // A font of another height does not fit the 16-byte patterns and is refused instead of being cut
  // or padded.
  EXPECT_FALSE(PatternsFromFont(other, back.data()));
}

// A PSF (version 2) font of 256 glyphs of 8x16, with a glyph table after it.
std::vector<uint8_t> Psf2Font() {
  std::vector<uint8_t> file = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                               0,    1,    0,    0,    16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
  for (int glyph = 0; glyph < 256; ++glyph) {
    for (int row = 0; row < 16; ++row) file.push_back(static_cast<uint8_t>(glyph * 3 + row * 17));
  }
  // These 512 bytes follow the glyphs, so a conversion that took everything after the header as
  // font data would get more than 4096 bytes.
  for (int glyph = 0; glyph < 256; ++glyph) file.insert(file.end(), {static_cast<uint8_t>(glyph), 0xFF});
  return file;
}

TEST(ScreenFont, APsfFontGoesToTheConsoleAndComesBackTheSame) {
  test::InScratchDir dir;
  const std::vector<uint8_t> psf = Psf2Font();
  test::TestBook source = test::BookOfChapters({"One", "Two"}, 3);
  source.font = bind::FontFromPsf(psf, "font.psf");
  const test::WrittenBook written = test::WriteTestBook(dir.File("book"), source);
  Program p;
  // Here OpenBook finds the font's place from the written book, where the tests above set the
  // offset by hand.
  OpenBook(p.book, p.arena, written.path, written.bookStart);
  FakeConsole& console = GiveConsole(p);
  LoadBookFont(p);
  ASSERT_TRUE(p.font.loaded);
  // Glyph 'A' on the console is the PSF's glyph 'A', row for row.
  EXPECT_TRUE(std::equal(psf.begin() + 32 + 65 * 16, psf.begin() + 32 + 66 * 16, console.font.data.begin() + 65 * 32));
  std::vector<uint8_t> block(4096);
  ASSERT_TRUE(PatternsFromFont(console.font, block.data()));
  EXPECT_EQ(block, source.font);
  // The fonts are compared, not the PSF files, so the rebuilt file may differ from the first in
  // anything but its glyphs.
  EXPECT_EQ(bind::FontFromPsf(bind::PsfFromFont(block), "back.psf"), source.font);
}

TEST(ConsoleFontLayout, TheUnicodeMapFollowsTheGlyphsTheTerminalWrites) {
  const std::vector<UnicodePair> map = Cp437UnicodeMap();
  struct Case {
    char32_t unicode;
    int glyph;  // -1: not mapped
  };
  const Case cases[] = {{U'A', 65}, {U' ', 32}, {U'\u263A', 1}, {U'\u2591', 176}, {U'\u00E9', 130}, {U'\u2302', 127}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unicode));
    auto it = std::find_if(map.begin(), map.end(), [&](const UnicodePair& e) { return e.unicode == c.unicode; });
    ASSERT_NE(it, map.end());
    EXPECT_EQ(it->glyph, c.glyph);
    // A character listed twice could name two different glyphs, and find_if would only see the
    // first.
    EXPECT_EQ(std::count_if(map.begin(), map.end(), [&](const UnicodePair& e) { return e.unicode == c.unicode; }), 1);
  }
  // With 255 pairs for 256 glyphs, at least one glyph has no character leading to it.
  EXPECT_EQ(map.size(), 255u);
}

}  // namespace
}  // namespace quire
