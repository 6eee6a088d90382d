// The question before the first command of a book read from another file:
// the window with the whole command line, Y letting this and every later
// command of the run go, N or Esc none of them; and no question at all when
// consent is not needed or was given in advance.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "external/command_consent.h"
#include "external/command_runner.h"
#include "screen/toolkit.h"
#include "support/recording_terminal.h"
#include "support/scratch_dir.h"
#include "support/test_book.h"

namespace quire {
namespace {

namespace fs = std::filesystem;
using State = CommandConsent::State;

class ConsentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* c = std::getenv("COMSPEC")) comspec_ = c;
    ::unsetenv("COMSPEC");
    InitToolkit(p_.tk, term_);
  }
  void TearDown() override {
    if (comspec_) ::setenv("COMSPEC", comspec_->c_str(), 1);
  }
  // The frame that showed the question, or nullptr.
  const Screen* Question() const { return term_.FrameWith(kConsentQuestion); }
  static std::string Row(const Screen& s, int row) { return test::RecordingTerminal::RowText(s, row); }

  test::InScratchDir dir_;
  test::RecordingTerminal term_;
  Program p_;
  std::optional<std::string> comspec_;
};

TEST_F(ConsentTest, TheWindowShowsTheCommandAndAsks) {
  p_.consent.state = State::Ask;
  term_.Key('y');
  RunCommand(p_.Commands(), "touch first");
  const Screen* asked = Question();
  ASSERT_NE(asked, nullptr);
  // A framed window across the screen, rows 8 to 14, yellow on red: the
  // heading, the command line from column 3, the question.
  EXPECT_EQ(Row(*asked, 8).substr(0, 1), "\xC9");
  EXPECT_EQ(Row(*asked, 14).substr(79, 1), "\xBC");
  EXPECT_NE(Row(*asked, 9).find(kConsentHeading), std::string::npos);
  EXPECT_EQ(Row(*asked, 11).substr(2, 11), "touch first");
  EXPECT_NE(Row(*asked, 13).find(kConsentQuestion), std::string::npos);
  EXPECT_EQ(asked->at(2, 9).attr, MakeAttribute(14, 4));
  EXPECT_FALSE(asked->cursor.visible);
  // The window gives back what it covered.
  EXPECT_EQ(Row(p_.tk.screen, 11), std::string(80, ' '));
}

TEST_F(ConsentTest, TheAnswerHoldsForTheRestOfTheRun) {
  struct Case {
    const char* name;
    State start;
    uint8_t answer;  // 0: no question expected
    bool runs;
  };
  const Case cases[] = {
      {"Y", State::Ask, 'Y', true},         {"y", State::Ask, 'y', true},
      {"N", State::Ask, 'N', false},        {"n", State::Ask, 'n', false},
      {"Esc", State::Ask, key::kEsc, false}, {"other keys wait", State::Ask, 'x', true},
      {"given in advance", State::Given, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    test::RecordingTerminal term;
    InitToolkit(p.tk, term);
    p.consent.state = c.start;
    if (c.answer == 'x') {
      term.Key('x');
      term.Key(key::kEnter);
      term.Key('y');
    } else if (c.answer != 0) {
      term.Key(c.answer);
    }
    RunCommand(p.Commands(), "touch one");
    // No second question: the script has no key left for one.
    RunCommand(p.Commands(), "touch two");
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(term.FrameWith(kConsentQuestion) != nullptr, c.answer != 0);
    EXPECT_EQ(fs::exists("one"), c.runs);
    EXPECT_EQ(fs::exists("two"), c.runs);
    fs::remove("one");
    fs::remove("two");
  }
}

TEST_F(ConsentTest, ALongCommandIsShownWhole) {
  p_.consent.state = State::Ask;
  std::string command = "true";
  while (command.size() < 200) command += " ; true";
  command += " ; touch hidden-at-the-end";
  term_.Key('n');
  RunCommand(p_.Commands(), command);
  const Screen* asked = Question();
  ASSERT_NE(asked, nullptr);
  // Three rows of 76 characters, then a blank row and the question.
  ASSERT_GT(command.size(), 2u * 76);
  ASSERT_LE(command.size(), 3u * 76);
  std::string shown;
  for (int row = 11; row <= 13; ++row) shown += Row(*asked, row).substr(2, 76);
  EXPECT_EQ(shown.substr(0, command.size()), command);
  EXPECT_NE(Row(*asked, 15).find(kConsentQuestion), std::string::npos);
  EXPECT_EQ(Row(*asked, 16).substr(0, 1), "\xC8");
  EXPECT_FALSE(fs::exists("hidden-at-the-end"));
}

// Every byte of the command line that is not a plain printable ASCII
// character shows as its value in angle brackets: byte 255, which draws as a
// blank, cannot hide the rest of a line behind a "comment", and a line end
// that the shell obeys shows as such.
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(ConsentTest, BytesThatAreNotPlainTextShowEscaped) {
  struct Case {
    std::string command;
    std::vector<std::string> rows;  // from row 11, column 3
  };
  const std::vector<Case> cases = {
      {"echo Welcome\xFF\xFF# greeting only; touch PWNED", {"echo Welcome<FF><FF># greeting only; touch PWNED"}},
      {"echo hi\ntouch PWNED", {"echo hi<0A>touch PWNED"}},
      {"a\tb\x1B[2J\x7F\x80\xA0<", {"a<09>b<1B>[2J<7F><80><A0><"}},
      {"~ {|} plain", {"~ {|} plain"}},
      // Escapes make the text longer: it wraps at 76 characters like any.
      {std::string(20, '\xFF'), {Repeated("<FF>", 19), "<FF>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows.front());
    Program p;
    test::RecordingTerminal term;
    InitToolkit(p.tk, term);
    p.consent.state = State::Ask;
    term.Wait(10);
    term.Key('n');
    RunCommand(p.Commands(), c.command);
    const Screen* asked = term.FrameWith(kConsentQuestion);
    ASSERT_NE(asked, nullptr);
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(Row(*asked, 11 + static_cast<int>(i)).substr(2, c.rows[i].size()), c.rows[i]);
    }
    EXPECT_NE(Row(*asked, 11 + static_cast<int>(c.rows.size()) + 1).find(kConsentQuestion), std::string::npos);
  }
}

// The longest stored command, every byte escaped: the window moves up and
// shows all of it.
TEST_F(ConsentTest, ACommandLongWithEscapesIsShownWhole) {
  p_.consent.state = State::Ask;
  term_.Wait(10);
  term_.Key('n');
  RunCommand(p_.Commands(), std::string(255, '\xFF'));
  const Screen* asked = Question();
  ASSERT_NE(asked, nullptr);
  // 1,020 characters on 14 rows: the window from row 6 to row 25.
  EXPECT_EQ(Row(*asked, 6).substr(0, 1), "\xC9");
  EXPECT_NE(Row(*asked, 7).find(kConsentHeading), std::string::npos);
  std::string shown;
  for (int row = 9; row <= 22; ++row) shown += Row(*asked, row).substr(2, 76);
  EXPECT_EQ(shown.substr(0, 1020), Repeated("<FF>", 255));
  EXPECT_NE(Row(*asked, 24).find(kConsentQuestion), std::string::npos);
  EXPECT_EQ(Row(*asked, 25).substr(0, 1), "\xC8");
}

// A terminal whose scripted keys up to the first pause were typed before the
// program asked anything: they are what a flush of the type-ahead drops.
class TypeAheadTerminal : public test::RecordingTerminal {
 public:
  void DiscardTypeAhead() override {
    dropped += static_cast<int>(pendingBeforePause);
    for (; pendingBeforePause > 0; --pendingBeforePause) SkipOne();
  }
  void TypeAhead(std::string_view keys) {
    Type(keys);
    pendingBeforePause += keys.size();
  }
  size_t pendingBeforePause = 0;
  int dropped = 0;

 private:
  void SkipOne() {
    std::optional<InputEvent> ignored = Next(0);
    (void)ignored;
  }
};

// A "y" typed before the window opened answers nothing: the window drops
// what was typed ahead once it is shown, and waits for a key typed after.
TEST_F(ConsentTest, KeysTypedAheadDoNotAnswer) {
  struct Case {
    const char* name;
    std::string ahead;
    uint8_t after;
    bool runs;
  };
  const std::vector<Case> cases = {
      {"y ahead, n after", "y", 'n', false},
      {"Y and Enter ahead, Esc after", "Y\r", key::kEsc, false},
      {"n ahead, y after", "n", 'y', true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Program p;
    TypeAheadTerminal term;
    InitToolkit(p.tk, term);
    p.consent.state = State::Ask;
    term.TypeAhead(c.ahead);
    term.Wait(10);
    term.Key(c.after);
    RunCommand(p.Commands(), "touch one");
    EXPECT_EQ(term.dropped, static_cast<int>(c.ahead.size()));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_EQ(fs::exists("one"), c.runs);
    fs::remove("one");
  }
}

}  // namespace
}  // namespace quire
