// Reading positions: the top line stored on leaving a chapter and the file
// written with it, the resume question and the page it leads to, the file
// of the current directory, files of the wrong length, a read-only file, and
// a save killed half way that must never leave a short file, and kills
// while saving that must leave no temporary file behind.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/chapter_fixture.h"
#include "system/io_error.h"
#include "viewer/reading_positions.h"

namespace quire {
namespace {

using test::ChapterFixture;
using test::Codes;
using test::InScratchDir;
using test::ReadFileText;
using test::TypeLine;
using test::WriteFileBytes;

constexpr char kFile[] = "READER.BMK";
constexpr char kQuestion[] = "You have already started this Chapter. Resume (y/n) ?";

// A table of 250 entries, entry n holding value(n), low byte first.
std::string TableBytes(const std::function<int(int)>& value, size_t size = 500) {
  std::string bytes(size, '\0');
  for (int n = 1; n <= 250; ++n) {
    const auto v = static_cast<uint16_t>(value(n));
    bytes[static_cast<size_t>((n - 1) * 2)] = static_cast<char>(v & 0xFF);
    bytes[static_cast<size_t>((n - 1) * 2 + 1)] = static_cast<char>(v >> 8);
  }
  return bytes;
}

struct LeaveCase {
  const char* name;
  bool positionsEnabled;
  std::function<void(HeadlessTerminal&)> script;  // ends with a leave key
  int stored;  // entry of chapter 3 in the file; -1: no file written
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeavingAChapter : public ::testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingAChapter, StoresTheTopLineAndWritesTheFile) {
  const LeaveCase& c = GetParam();
  InScratchDir dir;
  ChapterFixture f;
  f.NumberedLines(100, 3);
  f.p.chapter.record.PositionsEnabled = c.positionsEnabled ? 1 : 0;
  c.script(f.term);
  ASSERT_TRUE(f.RunPagerOnScript());
  const std::string bytes = ReadFileText(kFile);
  if (c.stored < 0) {
    EXPECT_FALSE(std::filesystem::exists(kFile));
    EXPECT_EQ(f.p.positions.TopLine(3), 0);
    return;
  }
  EXPECT_EQ(f.p.positions.TopLine(3), c.stored);
  EXPECT_EQ(bytes, TableBytes([&](int n) { return n == 3 ? c.stored : 0; }));
}

const LeaveCase kLeavingAChapterCases[] = {
    LeaveCase{"AtLine57", true, [](HeadlessTerminal& t) { Codes(t, {'G'}); TypeLine(t, "57"); Codes(t, {27}); }, 57},
    LeaveCase{"AtOnce", true, [](HeadlessTerminal& t) { Codes(t, {'q'}); }, 1},
    LeaveCase{"OnTheLastPage", true, [](HeadlessTerminal& t) { Codes(t, {207, 208, 132}); }, 77},
    LeaveCase{"PositionsDisabled", false,
              [](HeadlessTerminal& t) { Codes(t, {'G'}); TypeLine(t, "57"); Codes(t, {27}); }, -1},
};
INSTANTIATE_TEST_SUITE_P(Leave, LeavingAChapter, ::testing::ValuesIn(kLeavingAChapterCases), test::CaseName{});

TEST(LeavingAChapter, LineFiftySevenLiesAtOffsetsFourAndFive) {
  InScratchDir dir;
  ChapterFixture f;
  f.NumberedLines(100, 3);
  f.p.chapter.record.PositionsEnabled = 1;
  Codes(f.term, {'G'});
  TypeLine(f.term, "57");
  Codes(f.term, {27});
  ASSERT_TRUE(f.RunPagerOnScript());
  const std::string bytes = ReadFileText(kFile);
  ASSERT_EQ(bytes.size(), 500u);
  EXPECT_EQ(bytes[4], 57);
  EXPECT_EQ(bytes[5], 0);
}

struct ResumeCase {
  const char* name;
  int stored;
  int lineCount;
  std::function<void(HeadlessTerminal&)> answer;
  int topLine;  // line on row 1 of the page opened
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class ResumeQuestion : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(ResumeQuestion, OpensThePageTheAnswerChooses) {
  const ResumeCase& c = GetParam();
  ChapterFixture f;
  f.NumberedLines(c.lineCount, 3);
  f.p.positions.SetTopLine(3, static_cast<int16_t>(c.stored));
  c.answer(f.term);
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.LineOnRow(1), c.topLine);
  EXPECT_EQ(f.Row(11).find(kQuestion), std::string::npos);
}

const ResumeCase kResumeQuestionCases[] = {
    ResumeCase{"Yes", 57, 100, [](HeadlessTerminal& t) { Codes(t, {'Y'}); }, 57},
    ResumeCase{"LowerYes", 57, 100, [](HeadlessTerminal& t) { Codes(t, {'y'}); }, 57},
    ResumeCase{"No", 57, 100, [](HeadlessTerminal& t) { Codes(t, {'N'}); }, 1},
    ResumeCase{"OtherCodesIgnored", 57, 100,
               [](HeadlessTerminal& t) { Codes(t, {'x', 13, 27, 129, 132, 133, 'n'}); }, 1},
    ResumeCase{"BeyondTheLastPage", 500, 100, [](HeadlessTerminal& t) { Codes(t, {'y'}); }, 77},
    ResumeCase{"StoredOneAsksNothing", 1, 100, [](HeadlessTerminal&) {}, 1},
    ResumeCase{"StoredZeroAsksNothing", 0, 100, [](HeadlessTerminal&) {}, 1},
    ResumeCase{"NegativeAsksNothing", -3, 100, [](HeadlessTerminal&) {}, 1},
};
INSTANTIATE_TEST_SUITE_P(Answer, ResumeQuestion, ::testing::ValuesIn(kResumeQuestionCases), test::CaseName{});

TEST(ResumeQuestion, AsksInAYellowOnBlueWindow) {
  ChapterFixture f;
  f.NumberedLines(100, 3);
  f.p.positions.SetTopLine(3, 57);
  Codes(f.term, {'x'});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.Row(11).substr(13, sizeof kQuestion - 1), kQuestion);
  EXPECT_EQ(f.Row(10).substr(11, 58), "\xC9" + std::string(56, '\xCD') + "\xBB");
  EXPECT_EQ(f.Row(12).substr(11, 58), "\xC8" + std::string(56, '\xCD') + "\xBC");
  EXPECT_EQ(f.Attr(14, 11), 1 * 16 + 14);
  EXPECT_EQ(f.Attr(12, 10), 1 * 16 + 14);
}

TEST(ResumeQuestion, NoThenLeavingStoresOneAndTheNextVisitAsksNothing) {
  InScratchDir dir;
  ChapterFixture f;
  f.NumberedLines(100, 3);
  f.p.chapter.record.PositionsEnabled = 1;
  f.p.positions.SetTopLine(3, 57);
  Codes(f.term, {'n', 27});
  ASSERT_TRUE(f.RunPagerOnScript());
  EXPECT_EQ(f.p.positions.TopLine(3), 1);
  Codes(f.term, {209});
  ASSERT_FALSE(f.RunPagerOnScript());
  EXPECT_EQ(f.LineOnRow(1), 25);
}

TEST(ReadingPositionsFile, UsesTheFileOfTheCurrentDirectory) {
  InScratchDir first;
  WriteFileBytes(kFile, TableBytes([](int n) { return n == 3 ? 57 : 0; }));
  const std::string firstDir = first.path();
  InScratchDir second;
  WriteFileBytes(kFile, TableBytes([](int n) { return n == 3 ? 12 : 0; }));

  ChapterFixture f;
  LoadReadingPositions(f.p.positions, f.p.arena);
  EXPECT_EQ(f.p.positions.TopLine(3), 12);
  f.p.positions.SetTopLine(4, 99);
  SaveReadingPositions(f.p.positions, f.p.arena);
  EXPECT_EQ(ReadFileText(kFile), TableBytes([](int n) { return n == 3 ? 12 : n == 4 ? 99 : 0; }));
  EXPECT_EQ(ReadFileText(firstDir + "/" + kFile), TableBytes([](int n) { return n == 3 ? 57 : 0; }));
}

TEST(ReadingPositionsFile, ALongerFileIsReadAndRewrittenAsFiveHundredBytes) {
  InScratchDir dir;
  std::string bytes = TableBytes([](int n) { return n * 3; });
  bytes += std::string(100, '\x7F');
  WriteFileBytes(kFile, bytes);
  ChapterFixture f;
  LoadReadingPositions(f.p.positions, f.p.arena);
  EXPECT_EQ(f.p.positions.TopLine(1), 3);
  EXPECT_EQ(f.p.positions.TopLine(250), 750);
  f.p.positions.SetTopLine(2, 40);
  SaveReadingPositions(f.p.positions, f.p.arena);
  EXPECT_EQ(ReadFileText(kFile), TableBytes([](int n) { return n == 2 ? 40 : n * 3; }));
}

TEST(ReadingPositionsFile, AShortFileFailsWithCode100) {
  InScratchDir dir;
  WriteFileBytes(kFile, std::string(10, '\x05'));
  ChapterFixture f;
  try {
    LoadReadingPositions(f.p.positions, f.p.arena);
    FAIL() << "a 10-byte file was read";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code, 100);
  }
}

// The ordinary user of IoErrorCodeAsOrdinaryUser when run as root.
constexpr uid_t kOrdinaryUser = 65534;

// Gives the file to the ordinary user of IoErrorCodeAsOrdinaryUser, as a
// file of that user's own.
void GiveToOrdinaryUser(const char* path) {
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(path, kOrdinaryUser, kOrdinaryUser), 0);
  }
}

// Runs fn as an ordinary user (it must not bypass file permissions) and
// returns the IoError code it throws, 0 when it throws none.
int IoErrorCodeAsOrdinaryUser(const std::function<void()>& fn) {
  auto codeOf = [&] {
    try {
      fn();
    } catch (const IoError& e) {
      return e.code;
    }
    return 0;
  };
  if (::geteuid() != 0) return codeOf();
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgid(kOrdinaryUser) != 0 || ::setuid(kOrdinaryUser) != 0) ::_exit(255);
    ::_exit(codeOf());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ReadingPositionsFile, AReadOnlyFileFailsWithCode5AndKeepsItsBytes) {
  InScratchDir dir;
  ::chmod(dir.path().c_str(), 0777);  // the place may be written; the file may not
  const std::string old = TableBytes([](int n) { return n; });
  WriteFileBytes(kFile, old);
  ::chmod(kFile, 0444);
  GiveToOrdinaryUser(kFile);
  ChapterFixture f;
  f.p.positions.SetTopLine(3, 57);
  EXPECT_EQ(IoErrorCodeAsOrdinaryUser([&] { SaveReadingPositions(f.p.positions, f.p.arena); }), 5);
  EXPECT_EQ(ReadFileText(kFile), old);
}

TEST(ReadingPositionsFile, AWritableFileInAClosedDirectoryIsStillSaved) {
  InScratchDir dir;
  WriteFileBytes(kFile, TableBytes([](int) { return 0; }));
  ::chmod(kFile, 0666);
  GiveToOrdinaryUser(kFile);
  ::chmod(dir.path().c_str(), 0555);  // no new file may be made here
  ChapterFixture f;
  f.p.positions.SetTopLine(3, 57);
  EXPECT_EQ(IoErrorCodeAsOrdinaryUser([&] { SaveReadingPositions(f.p.positions, f.p.arena); }), 0);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(ReadFileText(kFile), TableBytes([](int n) { return n == 3 ? 57 : 0; }));
}

// XDG_STATE_HOME set to a fresh directory (open to the ordinary user of
// IoErrorCodeAsOrdinaryUser) while it lives.
class StateHome {
 public:
  StateHome() : path_(scratch_.path() + "/state") {
    std::filesystem::create_directory(path_);
    if (::geteuid() == 0) {
      (void)::chown(scratch_.path().c_str(), 65534, 65534);
      (void)::chown(path_.c_str(), 65534, 65534);
    }
    const char* old = std::getenv("XDG_STATE_HOME");
    if (old != nullptr) saved_ = old;
    hadOld_ = old != nullptr;
    ::setenv("XDG_STATE_HOME", path_.c_str(), 1);
  }
  ~StateHome() {
    if (hadOld_) {
      ::setenv("XDG_STATE_HOME", saved_.c_str(), 1);
    } else {
      ::unsetenv("XDG_STATE_HOME");
    }
  }
  StateHome(const StateHome&) = delete;
  StateHome& operator=(const StateHome&) = delete;
  // The reading-position file kept in the state directory.
  std::string File() const { return path_ + "/quire/" + kFile; }

 private:
  test::ScratchDir scratch_;
  std::string path_;
  std::string saved_;
  bool hadOld_ = false;
};

TEST(ReadingPositionsFile, AClosedDirectoryKeepsThePositionsInTheStateDirectory) {
  StateHome state;
  InScratchDir dir;
  ::chmod(dir.path().c_str(), 0555);
  ChapterFixture f;
  f.p.positions.SetTopLine(3, 57);
  EXPECT_EQ(IoErrorCodeAsOrdinaryUser([&] {
              LoadReadingPositions(f.p.positions, f.p.arena);
              SaveReadingPositions(f.p.positions, f.p.arena);
            }),
            0);
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_FALSE(std::filesystem::exists(kFile));
  EXPECT_EQ(ReadFileText(state.File()), TableBytes([](int n) { return n == 3 ? 57 : 0; }));
  struct stat st {};
  ASSERT_EQ(::stat((std::filesystem::path(state.File()).parent_path()).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The next run from the closed directory reads them back.
  ::chmod(dir.path().c_str(), 0555);
  EXPECT_EQ(IoErrorCodeAsOrdinaryUser([&] {
              ChapterFixture next;
              LoadReadingPositions(next.p.positions, next.p.arena);
              if (next.p.positions.TopLine(3) != 57) throw IoError(99, "not read back");
            }),
            0);
  ::chmod(dir.path().c_str(), 0755);

  // A directory that can take the file keeps its own, and a state file
  // does not leak into it.
  ChapterFixture here;
  LoadReadingPositions(here.p.positions, here.p.arena);
  EXPECT_EQ(here.p.positions.TopLine(3), 0);
  EXPECT_FALSE(here.p.positions.inStateDir);
}

TEST(ReadingPositionsFile, ANameHoldingNoRegularFileIsNeverOpenedNorWritten) {
  StateHome state;
  InScratchDir dir;
  WriteFileBytes("target", std::string(560, 't'));
  ::chmod("target", 0640);
  std::filesystem::create_directories(std::filesystem::path(state.File()).parent_path());
  ::chmod(std::filesystem::path(state.File()).parent_path().c_str(), 0700);  // as the reader makes it
  WriteFileBytes(state.File(), TableBytes([](int n) { return n == 2 ? 9 : 0; }));
  struct Case {
    const char* name;
    std::function<void()> plant;
  };
  const std::vector<Case> cases = {
      {"a symlink", [] { std::filesystem::create_symlink("target", kFile); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo(kFile, 0600), 0); }},
      {"a directory", [] { std::filesystem::create_directory(kFile); }},
      // Another user's table, which that user may write and this one may
      // too: it is neither theirs to offer nor this user's to replace (in
      // a shared folder the save would end the run).
      {"another user's file",
       [] {
         WriteFileBytes(kFile, TableBytes([](int n) { return n == 2 ? 77 : 0; }));
         ::chmod(kFile, 0666);
         ASSERT_EQ(::chown(kFile, 12345, 12345), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (::geteuid() != 0 && std::string(c.name) == "another user's file") continue;  // only root can give it away
    std::filesystem::remove_all(kFile);
    c.plant();
    const std::string bytesBefore = std::filesystem::is_regular_file(kFile) ? ReadFileText(kFile) : "";
    const auto typeBefore = std::filesystem::symlink_status(kFile).type();
    ChapterFixture f;
    LoadReadingPositions(f.p.positions, f.p.arena);  // a FIFO opened for reading would wait here for good
    EXPECT_TRUE(f.p.positions.inStateDir);
    EXPECT_EQ(f.p.positions.TopLine(2), 9);
    f.p.positions.SetTopLine(3, 57);
    SaveReadingPositions(f.p.positions, f.p.arena);
    EXPECT_EQ(std::filesystem::symlink_status(kFile).type(), typeBefore);
    if (typeBefore == std::filesystem::file_type::regular) {
      EXPECT_EQ(ReadFileText(kFile), bytesBefore);
    }
    EXPECT_EQ(ReadFileText(state.File()), TableBytes([](int n) { return n == 2 ? 9 : n == 3 ? 57 : 0; }));
    EXPECT_EQ(ReadFileText("target"), std::string(560, 't'));
    WriteFileBytes(state.File(), TableBytes([](int n) { return n == 2 ? 9 : 0; }));
  }
  struct stat st {};
  ASSERT_EQ(::stat("target", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A state directory that is not the user's own and private is not used: a
// table kept there is not read, and a save that would go there ends with
// code 5, access denied, its text saying why. (The symlink planted in the
// current directory sends the positions to the state directory.)
TEST(ReadingPositionsFile, AStateDirectoryOthersCanWriteIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> loosen;
    const char* why;
  };
  const Case cases[] = {
      {"open to everyone", [](const std::string& d) { ::chmod(d.c_str(), 0777); }, "is open to other users"},
      {"another user's", [](const std::string& d) { (void)::chown(d.c_str(), 12345, 12345); },
       "belongs to another user"},
  };
  StateHome state;
  InScratchDir dir;
  std::filesystem::create_symlink("elsewhere", kFile);
  const std::string stateDir = std::filesystem::path(state.File()).parent_path().string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(stateDir);
    std::filesystem::create_directories(stateDir);
    ::chmod(stateDir.c_str(), 0700);
    WriteFileBytes(state.File(), TableBytes([](int n) { return n == 2 ? 9 : 0; }));
    if (::geteuid() != 0 && std::string(c.name) == "another user's") continue;  // only root can give it away
    c.loosen(stateDir);
    ChapterFixture f;
    LoadReadingPositions(f.p.positions, f.p.arena);
    EXPECT_EQ(f.p.positions.TopLine(2), 0);
    f.p.positions.SetTopLine(3, 57);
    try {
      SaveReadingPositions(f.p.positions, f.p.arena);
      ADD_FAILURE() << "saved in a loose state directory";
    } catch (const IoError& e) {
      EXPECT_EQ(e.code, 5);
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << e.what();
    }
    EXPECT_EQ(ReadFileText(state.File()), TableBytes([](int n) { return n == 2 ? 9 : 0; }));
  }
}

// Two readers of one book in one directory, both started before either
// left a chapter, keep both positions: each save changes only the entries
// its own run changed, over what the file holds by then.
TEST(ReadingPositionsFile, TwoReadersOfOneBookKeepBothPositions) {
  InScratchDir dir;
  WriteFileBytes(kFile, TableBytes([](int n) { return n == 5 ? 70 : 0; }));
  ChapterFixture a;
  ChapterFixture b;
  LoadReadingPositions(a.p.positions, a.p.arena);
  LoadReadingPositions(b.p.positions, b.p.arena);
  a.p.positions.SetTopLine(1, 31);
  SaveReadingPositions(a.p.positions, a.p.arena);
  b.p.positions.SetTopLine(2, 25);
  b.p.positions.SetTopLine(5, 70);  // stored again unchanged: still this run's
  SaveReadingPositions(b.p.positions, b.p.arena);
  a.p.positions.SetTopLine(5, 1);
  SaveReadingPositions(a.p.positions, a.p.arena);
  EXPECT_EQ(ReadFileText(kFile), TableBytes([](int n) { return n == 1 ? 31 : n == 2 ? 25 : n == 5 ? 1 : 0; }));
  // What a run reads again is what it offers next.
  EXPECT_EQ(a.p.positions.TopLine(2), 25);
}

// A save waits for the lock that another reader's save holds on the
// directory, and then reads what that save wrote.
TEST(ReadingPositionsFile, ASaveWaitsForTheOneUnderWay) {
  InScratchDir dir;
  ChapterFixture f;
  LoadReadingPositions(f.p.positions, f.p.arena);
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const int dirFd = ::open(".", O_RDONLY | O_DIRECTORY);
    if (dirFd < 0 || ::flock(dirFd, LOCK_EX) != 0) ::_exit(1);
    if (::write(ready[1], "x", 1) != 1) ::_exit(2);
    ::usleep(300 * 1000);  // the other save is under way meanwhile
    WriteFileBytes(kFile, TableBytes([](int n) { return n == 7 ? 44 : 0; }));
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  f.p.positions.SetTopLine(3, 57);
  SaveReadingPositions(f.p.positions, f.p.arena);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFileText(kFile), TableBytes([](int n) { return n == 3 ? 57 : n == 7 ? 44 : 0; }));
  ::close(ready[0]);
  ::close(ready[1]);
}

// Every entry of a table holds the same value; a file mixing two saves, or
// a short one, would not.
int UniformValue(const std::string& bytes) {
  if (bytes.size() != 500) return -1;
  const std::string first = bytes.substr(0, 2);
  for (size_t i = 0; i < bytes.size(); i += 2) {
    if (bytes.compare(i, 2, first) != 0) return -1;
  }
  return static_cast<uint8_t>(first[0]) | static_cast<uint8_t>(first[1]) << 8;
}

// A child process that saves the positions over and over, every entry the
// same value and a new value each time, until it is killed; -1 when there
// is no child.
pid_t StartSavingChild(ChapterFixture& f) {
  const pid_t child = ::fork();
  if (child != 0) return child;
  try {
    for (int16_t value = 2;; value = static_cast<int16_t>(value == 30000 ? 2 : value + 1)) {
      for (int n = 1; n <= 250; ++n) f.p.positions.SetTopLine(n, value);
      SaveReadingPositions(f.p.positions, f.p.arena);
    }
  } catch (...) {
    ::_exit(1);
  }
}

TEST(ReadingPositionsFile, ASaveKilledHalfWayLeavesTheOldFileOrTheNew) {
  InScratchDir dir;
  ChapterFixture f;
  for (int n = 1; n <= 250; ++n) f.p.positions.SetTopLine(n, 1);
  SaveReadingPositions(f.p.positions, f.p.arena);

  constexpr int kKills = 20;
  for (int round = 0; round < kKills; ++round) {
    const pid_t child = StartSavingChild(f);
    ASSERT_GE(child, 0);
    // Read the file while the child saves, and kill it once it has saved
    // a few times, at whatever point of a save it has reached.
    int changes = 0;
    int last = UniformValue(ReadFileText(kFile));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (changes < 3 + round % 5 && std::chrono::steady_clock::now() < deadline) {
      const int now = UniformValue(ReadFileText(kFile));
      ASSERT_GE(now, 1) << "a reader found a torn or short file";
      if (now != last) ++changes;
      last = now;
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    EXPECT_GE(UniformValue(ReadFileText(kFile)), 1) << "round " << round;
  }
  LoadReadingPositions(f.p.positions, f.p.arena);
  EXPECT_GE(f.p.positions.TopLine(250), 1);
}

// The names in the directory that are not the reading-position file itself.
std::vector<std::string> OtherEntries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name != kFile) names.push_back(name);
  }
  return names;
}

TEST(ReadingPositionsFile, KillsWhileSavingLeaveNoTemporaryFileBehind) {
  InScratchDir dir;
  ChapterFixture f;
  for (int n = 1; n <= 250; ++n) f.p.positions.SetTopLine(n, 1);
  SaveReadingPositions(f.p.positions, f.p.arena);

  // Each child saves over and over and is killed after a random number of
  // microseconds, at whatever point of a save it has reached; the next
  // child's first save finds what the last one left.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<int> delay(0, 3000);
  constexpr int kKills = 300;
  for (int round = 0; round < kKills; ++round) {
    const pid_t child = StartSavingChild(f);
    ASSERT_GE(child, 0);
    ::usleep(static_cast<useconds_t>(delay(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    ASSERT_GE(UniformValue(ReadFileText(kFile)), 1) << "a short or torn file after kill " << round;
    // At most the one file of the save just cut short may be there.
    ASSERT_LE(OtherEntries(dir.path()).size(), 1u) << "temporary files pile up after kill " << round;
  }
  SaveReadingPositions(f.p.positions, f.p.arena);
  EXPECT_EQ(OtherEntries(dir.path()), std::vector<std::string>{});
  EXPECT_EQ(UniformValue(ReadFileText(kFile)), 1);
}

}  // namespace
}  // namespace quire
