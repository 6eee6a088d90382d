// The headless terminal the screen tests run on: a queued key code comes
// back from the toolkit's key read as that code, and a program that keeps
// polling an empty script is stopped.
#include "term/headless_terminal.h"

#include <gtest/gtest.h>

#include <optional>

#include "screen/toolkit.h"

namespace quire {
namespace {

struct Fixture {
  HeadlessTerminal term;
  Toolkit tk;
  Fixture() { InitToolkit(tk, term); }
};

TEST(HeadlessTerminal, CodeQueuesTheStrokeReadKeyTurnsIntoThatCode) {
  Fixture f;
  for (int k = 1; k <= 255; ++k) f.term.Code(static_cast<uint8_t>(k));
  for (int k = 1; k <= 255; ++k) ASSERT_EQ(ReadKey(f.tk), k);
  f.term.Code(key::kF1);
  f.term.Code(143);
  EXPECT_EQ(f.term.pending(), 2u);
  const std::optional<InputEvent> first = f.term.Next(0);
  const std::optional<InputEvent> second = f.term.Next(0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->key.scan, 59);  // F1
  EXPECT_EQ(second->key.scan, 137);
}

TEST(HeadlessTerminal, EndlessPollingOfAnEmptyScriptIsStopped) {
  Fixture f;
  EXPECT_THROW(
      for (;;) {
        f.term.Present(f.tk.screen);
        if (f.term.Next(0)) break;
      },
      ScriptExhausted);
}

}  // namespace
}  // namespace quire
