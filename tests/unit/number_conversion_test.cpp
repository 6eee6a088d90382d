// The chapter argument read as the run time reads a whole number.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "system/number_conversion.h"

namespace quire {
namespace {

// Leading spaces are skipped and a sign may stand before the $ of a hexadecimal number, so "-$10"
// gives -16, but a tab, a trailing space or a second sign makes the text invalid. Hexadecimal
// digits above $7FFFFFFF are refused and do not wrap to a negative number.
TEST(ConvertNumber, ReadsTheRunTimeWay) {
  struct Case {
    std::string text;
    std::optional<int32_t> value;
  };
  const std::vector<Case> cases = {
      {"2", 2},
      {"  7", 7},
      {"+12", 12},
      {"-1", -1},
      {"0", 0},
      {"$2", 2},
      {"$1f", 31},
      {"$FF", 255},
      {"-$10", -16},
      {"00042", 42},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      // Anything else is invalid.
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"$80000000", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"x", std::nullopt},
      {"2x", std::nullopt},
      {"2 ", std::nullopt},
      {"1.5", std::nullopt},
      {"$", std::nullopt},
      {"+", std::nullopt},
      {"$g", std::nullopt},
      {"1f", std::nullopt},
      {" ", std::nullopt},
      {"\t3", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"$-1", std::nullopt},
  };
  for (const Case& c : cases) {
    // Comparing optionals checks valid and invalid cases alike, and the printed quotes make blanks
    // in a failing text visible.
    EXPECT_EQ(ConvertNumber(c.text), c.value) << "\"" << c.text << "\"";
  }
}

}  // namespace
}  // namespace quire
