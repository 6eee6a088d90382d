// The string routines: widths, capitals and case, search and number text.
#include "system/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace quire {
namespace {

// Runs the string routines over tables of inputs and expected results. The justify cases pad with
// '.' to make the filling visible, and include empty text and width 0. Centring gives the odd
// place to the right: 3 characters in 8 get 2 dots before and 3 after, and 8 cut to 5 lose 1 in
// front and 2 behind.
TEST(Text, JustifyRoutines) {
  struct Case {
    const char* text;
    int width;
    std::string left, centre, right;
  } cases[] = {
      {"abc", 8, "abc.....", "..abc...", ".....abc"},
      {"abcdefgh", 5, "abcde", "bcdef", "abcde"},
      {"abcdefgh", 8, "abcdefgh", "abcdefgh", "abcdefgh"},
      {"abcdefg", 4, "abcd", "bcde", "abcd"},
      {"ab", 5, "ab...", ".ab..", "...ab"},
      {"", 3, "...", "...", "..."},
      {"abc", 0, "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JustifyLeft(c.text, c.width, '.'), c.left) << c.text << " " << c.width;
    EXPECT_EQ(JustifyCentre(c.text, c.width, '.'), c.centre) << c.text << " " << c.width;
    EXPECT_EQ(JustifyRight(c.text, c.width, '.'), c.right) << c.text << " " << c.width;
  }
}

TEST(Text, CapitalsCaseSearchAndNumbers) {
  struct Capital {
    const char* text;
    int position;
    char letter;
  } capitals[] = {
      {"the Pick list", 5, 'P'}, {"Quit", 1, 'Q'}, {"lower case only", 0, '\0'},
      {"\x8E\x90 accented", 0, '\0'}, {"", 0, '\0'}, {"12 Z", 4, 'Z'},
  };
  for (const Capital& c : capitals) {
    // Positions count from 1, and 0 means none; the accented bytes 0x8E and 0x90 do not count as
    // capitals.
    EXPECT_EQ(FirstCapital(c.text), c.position) << c.text;
    EXPECT_EQ(HotLetter(c.text), c.letter) << c.text;
  }
  EXPECT_EQ(UpperCase("Mixed case, \x81" "ber 42!"), "MIXED CASE, \x81" "BER 42!");
  EXPECT_EQ(LastPos('|', "a|b|c"), 4);
  EXPECT_EQ(LastPos('x', "abc"), 0);
  EXPECT_EQ(LastPos('a', "abc"), 1);
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  // The smallest value has no positive counterpart in 32 bits, so negating it before taking digits
  // would overflow.
  EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
  EXPECT_EQ(IntToStr(INT32_MAX), "2147483647");
}

}  // namespace
}  // namespace quire
