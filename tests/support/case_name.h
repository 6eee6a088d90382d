// The name GoogleTest gives each case of a table of cases: the case's own
// `name` field, so that a failure names the row of the table it comes from.
// Passed as the last argument of INSTANTIATE_TEST_SUITE_P.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quire::test {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& instance) const {
    return std::string(instance.param.name);
  }
};

}  // namespace quire::test
