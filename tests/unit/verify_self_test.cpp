// The self-check: which changed bytes it notices, what it shows, and how it
// ends the run.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/verify_self.h"
#include "book/format.h"
#include "screen/console.h"
#include "support/scratch_dir.h"
#include "system/exit_chain.h"
#include "system/io_error.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

// Runs VerifySelf on files that carry a right sum, on files with one byte changed and on files too
// short or missing, and reads the outcome from a headless terminal. SealedFile makes the bytes,
// the fixture's Write puts them in a scratch folder, and Verify turns the way the run ended into a
// number. A key meant for the warning has to be queued before the check starts, as nothing presses
// one while it waits.
constexpr size_t kFileSize = 2000;

// A file of varied bytes whose last four hold the sum the check expects.
std::vector<uint8_t> SealedFile() {
  std::vector<uint8_t> bytes(kFileSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>((i * 37 + 11) % 251);
  // Two stretches are summed: the first block, and the tail up to one byte short of the stored
  // sum. That one byte is left out, hence the extra - 1 in the second bound.
  uint32_t sum = 0;
  for (size_t i = 0; i < kSumBlockSize; ++i) sum += bytes[i];
  for (size_t i = kFileSize - kSumTailStart; i < kFileSize - kTrailingSumSize - 1; ++i) sum += bytes[i];
  // Low byte first: a sum of 0x0001F2A3 is stored as A3 F2 01 00.
  for (size_t i = 0; i < 4; ++i) bytes[kFileSize - 4 + i] = static_cast<uint8_t>(sum >> (8 * i));
  return bytes;
}

class VerifySelfTest : public ::testing::Test {
 protected:
  void SetUp() override { InitToolkit(tk, term); }
  std::string Write(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const std::string path = scratch_.File(relative);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // Runs the check; the exit code when it ended the run, -1 when it returned.
  int Verify(const std::string& path, bool quiet) {
    // A failed check halts with code 0, so a plain return needs a value that is no exit code here:
    // -1.
    try {
      VerifySelf(tk, path, quiet);
      return -1;
    } catch (const ProgramHalt& halt) {
      return halt.code;
    }
  }

  HeadlessTerminal term;
  Toolkit tk;
  test::ScratchDir scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  const std::string dir_ = scratch_.path();
};

TEST_F(VerifySelfTest, WhichChangedBytesFailTheCheck) {
  struct Case {
    size_t offset;
    bool fails;
  } cases[] = {
      {0, true},
      {kSumBlockSize - 1, true},
      {kSumBlockSize, false},
      {kFileSize - kSumTailStart - 1, false},
      {kFileSize - kSumTailStart, true},
      {kFileSize - kTrailingSumSize - 2, true},
      {kFileSize - kTrailingSumSize - 1, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = SealedFile();
    // The stored sum is not made anew. One changed byte moves the sum by 1 to 255, so a summed
    // byte cannot change unnoticed.
    bytes[c.offset] ^= 0x5A;
    const std::string path = Write("BOOK" + std::to_string(c.offset), bytes);
    term.Key(' ');  // cuts the ten-second warning short
    EXPECT_EQ(Verify(path, true), c.fails ? 0 : -1) << "offset " << c.offset;
    if (c.fails) {
      const std::string line = "BOOK" + std::to_string(c.offset) + " has failed the self-verification test!!";
      EXPECT_EQ(term.Row(10).substr(13, line.size()), line);
    } else {
      EXPECT_EQ(term.pending(), 1u);  // the quiet pass waits for nothing
      // Takes the unused key out again, or it would still be queued in the next case.
      ReadKey(tk);
    }
  }
}

TEST_F(VerifySelfTest, FailureScreen) {
  std::vector<uint8_t> bytes = SealedFile();
  bytes[3] ^= 1;
  const std::string path = Write("READER.EXE", bytes);
  const uint32_t t0 = term.Ticks();
  // No key is queued here, so the warning runs its full time.
  EXPECT_EQ(Verify(path, true), 0);
  EXPECT_EQ(term.Ticks() - t0, 183u);  // the first reading past ten seconds
  const std::string rows[] = {
      "         \xC9" + std::string(23, '\xCD') + " WARNING!!! " + std::string(24, '\xCD') + "\xBB          ",
      "         \xBA" + std::string(59, ' ') + "\xBA          ",
      "         \xBA   READER has failed the self-verification test!!" + std::string(10, ' ') + "\xBA          ",
      "         \xBA   The program may have been accidentally corrupted, or    \xBA          ",
      "         \xBA   it may have been infected by a computer virus.          \xBA          ",
      "         \xBA   Please run your Anti-virus program to check your PC.    \xBA          ",
      "         \xBA" + std::string(59, ' ') + "\xBA          ",
      "         \xC8" + std::string(59, '\xCD') + "\xBC          ",
  };
  for (int i = 0; i < 8; ++i) EXPECT_EQ(term.Row(8 + i), rows[i]) << "row " << 8 + i;
  // Columns and rows count from 1 here: the frame is white on red, the text and the heading yellow
  // on red.
  EXPECT_EQ(term.AttrAt(10, 9), 0x4F);
  EXPECT_EQ(term.AttrAt(14, 10), 0x4E);
  EXPECT_EQ(term.AttrAt(34, 8), 0x4E);
  EXPECT_EQ(term.AttrAt(1, 1), 0x07);
  EXPECT_FALSE(term.screen().cursor.visible);
  EXPECT_TRUE(tk.screen.cursor.visible);
}

TEST_F(VerifySelfTest, VisibleFormShowsItsProgressAndAnIntactFilePasses) {
  const std::string path = Write("GUIDE.EXE", SealedFile());
  // The second InitToolkit takes this cell's colour as the start colour. SetColours then picks
  // another, so the final clearing shows which of the two it used.
  tk.screen.at(1, 1).attr = 0x17;
  InitToolkit(tk, term);
  SetColours(tk, 15, 4);
  EXPECT_EQ(Verify(path, false), -1);
  EXPECT_EQ(term.presentCount(), 2);  // the two one-second waits
  EXPECT_EQ(term.Row(11).substr(26, 28), "Performing Virus check on   ");
  EXPECT_EQ(term.Row(12).substr(36, 7), " GUIDE ");
  EXPECT_EQ(term.Row(13).substr(28, 23), "Passed.. program clear.");
  EXPECT_EQ(term.AttrAt(20, 10), 0x1E);
  // Afterwards: cleared in the start colours, the cursor shown.
  for (const Cell& cell : tk.screen.cells) ASSERT_EQ(cell, (Cell{32, 0x17}));
  EXPECT_TRUE(tk.screen.cursor.visible);

  // A fresh terminal starts its count of presents at 0, and the text left over shows that the
  // quiet form clears the screen too.
  HeadlessTerminal quietTerm;
  Toolkit quiet;
  InitToolkit(quiet, quietTerm);
  WriteAt(quiet, 1, 1, 7, 0, "left over");
  EXPECT_NO_THROW(VerifySelf(quiet, path, true));
  EXPECT_EQ(quietTerm.presentCount(), 0);
  EXPECT_EQ(quiet.screen.at(1, 1).ch, 32);
}

TEST_F(VerifySelfTest, ALongPathIsOpenedWhole) {
  const std::string deep = std::string(60, 'a') + "/" + std::string(60, 'b') + "/a-long-book-name";
  const std::string path = Write(deep, SealedFile());
  ASSERT_GT(path.size(), 140u);
  EXPECT_EQ(Verify(path, true), -1);
  // The same path with a damaged byte must fail, which shows that this very file was read. The
  // warning cuts the name to eight characters, the opening does not cut the path.
  std::vector<uint8_t> bytes = SealedFile();
  bytes[0] ^= 1;
  Write(deep, bytes);
  term.Key(' ');
  EXPECT_EQ(Verify(path, true), 0);
  EXPECT_EQ(term.Row(10).substr(13, 48), "a-long-b has failed the self-verification test!!");
}

TEST_F(VerifySelfTest, UnreadableFilesEndThroughTheExitReport) {
  struct Case {
    const char* what;
    size_t size;
    int code;
  } cases[] = {{"shorter than a block", 300, 100}, {"shorter than the tail", 515, 156}};
  for (const Case& c : cases) {
    const std::string path = Write("SHORT", std::vector<uint8_t>(c.size, 1));
    try {
      // Called directly, since Verify catches ProgramHalt and these files end in an IoError, whose
      // code is wanted.
      VerifySelf(tk, path, true);
      ADD_FAILURE() << c.what << ": passed";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, c.code) << c.what;
    }
  }
  try {
    VerifySelf(tk, dir_ + "/missing", true);
    ADD_FAILURE() << "a missing file passed";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 2);
  }
}

}  // namespace
}  // namespace quire
