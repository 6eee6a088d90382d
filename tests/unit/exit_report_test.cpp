// The exit report's messages, its silence on a clean end and its place in
// the exit chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen/exit_report.h"
#include "system/signals.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

// Each message is compared whole. Code 255 gives the break text. Code 2 without an error address
// still reads as an error, and code 0 with one is reported too, with the text "OK".
TEST(ExitReport, Messages) {
  struct Case {
    uint16_t code;
    bool errorAddress;
    std::string message;
  } cases[] = {
      {255, false, "Abnormal exit: - BREAK Key pressed."},
      {100, true, "Abnormal exit: - Error: 100 - Disk read error (end of file?)"},
      {150, true, "Abnormal exit: - Error: 150 - Disk is write protected"},
      {207, true, "Abnormal exit: - Error: 207 - Invalid floating point operati"},
      {14, true, "Abnormal exit: - Error: 14 - Unknown Error Condition"},
      {0, true, "Abnormal exit: - Error: 0 - OK"},
      {2, false, "Abnormal exit: - Error: 2 - File not found"},
  };
  for (const Case& c : cases) {
    ExitState state;
    state.exitCode = c.code;
    state.errorAddressSet = c.errorAddress;
    EXPECT_EQ(ExitMessage(state), c.message) << c.code;
  }
  // The lead-in takes 17 characters, "Error: 100 - " takes 13 and the text 30, so this message
  // fills 60 exactly. The 207 message above ends at the same length, in the middle of a word.
  ExitState hundred;
  hundred.exitCode = 100;
  EXPECT_EQ(ExitMessage(hundred).size(), 60u);
}

// Most codes sit at the edge of a run of known ones: 13 has a text and 14 has none, likewise 18
// and 19, or 214 and 215. 65535 is the largest value the code's type holds.
TEST(ExitReport, ErrorTexts) {
  struct Case {
    uint16_t code;
    const char* text;
  } cases[] = {
      {0, "OK"}, {13, "Invalid access code"}, {14, "Unknown Error Condition"},
      {15, "Invalid Drive Specificiation"}, {18, "No more files"}, {19, "Unknown Error Condition"},
      {106, "Invalid numeric format"}, {152, "Drive not Ready"}, {159, "Unknown Error Condition"},
      {162, "Hardware failure"}, {214, "Collection overflow error"}, {215, "Unknown Error Condition"},
      {65535, "Unknown Error Condition"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorText(c.code), c.text) << c.code;
}

struct ReportRun {
  HeadlessTerminal term;
  Toolkit tk;
  ExitChain chain;
  std::vector<std::string> ran;
  // The chain runs its handlers last installed first, so the two recorders around the report show
  // whether it let the chain go on.
  ReportRun() {
    InitToolkit(tk, term);
    chain.Install([this](ExitState&) { ran.push_back("installed before"); });
    InstallExitReport(chain, tk);
    chain.Install([this](ExitState&) { ran.push_back("installed after"); });
  }
};

TEST(ExitReport, ErrorShowsTheBarRestoresTheScreenAndEndsWithOne) {
  ReportRun r;
  WriteAt(r.tk, 1, 1, 15, 1, "the pager");
  HideCursor(r.tk);
  r.term.MouseMove(0, 1);  // a touched mouse does not dismiss the report
  // The key is queued before the run, because nothing can press one while Run waits at the bar.
  r.term.Key(' ');
  ExitState state;
  state.exitCode = 100;
  state.errorAddressSet = true;
  r.chain.Run(state);
  // The bar is centred: (80 - 60) / 2 leaves 10 columns on its left.
  EXPECT_EQ(r.term.Row(19).substr(10, 60), "Abnormal exit: - Error: 100 - Disk read error (end of file?)");
  EXPECT_EQ(r.term.Row(1).substr(0, 9), "the pager");
  EXPECT_EQ(r.term.pending(), 0u);
  EXPECT_EQ(state.processExitCode, 1);
  EXPECT_TRUE(state.finished);
  // The report marks the state finished, which ends the chain before the earlier handler gets its
  // turn.
  EXPECT_EQ(r.ran, std::vector<std::string>{"installed after"});
  // The terminal still holds the last frame presented, with the bar in it, while the toolkit's own
  // screen is already blank with its cursor shown.
  Screen startMode;
  startMode.cursor.visible = true;
  EXPECT_EQ(r.tk.screen, startMode);
}

TEST(ExitReport, CtrlBreakAndCleanEnd) {
  {
    ReportRun r;
    r.term.Key(13);
    ExitState state;
    state.exitCode = 255;
    r.chain.Run(state);
    EXPECT_EQ(r.term.Row(19).substr(22, 35), "Abnormal exit: - BREAK Key pressed.");
    EXPECT_EQ(state.processExitCode, 1);
  }
  {
    ReportRun r;
    WriteAt(r.tk, 1, 1, 7, 0, "goodbye");
    const Screen before = r.tk.screen;
    ExitState state;
    r.chain.Run(state);
    EXPECT_EQ(r.term.presentCount(), 0);
    EXPECT_EQ(r.tk.screen, before);
    EXPECT_EQ(state.processExitCode, 0);
    EXPECT_FALSE(state.finished);
    EXPECT_EQ(r.ran, (std::vector<std::string>{"installed after", "installed before"}));
  }
}

TEST(ExitReport, CtrlBreakAtTheBarDismissesItAndTerminationIsSilent) {
  {
    ReportRun r;
    r.term.CtrlBreak();
    ExitState state;
    state.exitCode = 2;
    state.errorAddressSet = true;
    r.chain.Run(state);
    EXPECT_EQ(r.term.Row(19).substr(19, 42), "Abnormal exit: - Error: 2 - File not found");
    EXPECT_EQ(state.processExitCode, 1);
    EXPECT_EQ(r.tk.screen.at(40, 19).ch, 32);
  }
  {
    ReportRun r;
    RequestTermination(15);
    ExitState state;
    // 143 is 128 + 15, the usual exit status for signal 15; it must reach the process unchanged
    // instead of becoming 1.
    state.exitCode = 143;
    r.chain.Run(state);
    // The request is not part of the run's own objects, so it is cleared here to keep it from
    // later tests.
    ClearPendingSignals();
    EXPECT_EQ(r.term.presentCount(), 0);
    EXPECT_EQ(state.processExitCode, 143);
    EXPECT_TRUE(state.finished);
  }
}

}  // namespace
}  // namespace quire
