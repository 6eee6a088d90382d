// The one error of quire-bind: a book source or a bound file that cannot be
// used. Its message names the place, "FILE:LINE:COLUMN: error: ..." where
// there is one, and says what is wrong; the tool prints it and writes nothing.
#pragma once

#include <stdexcept>
#include <string>

namespace quire::bind {

class BindError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "name:line:column: message"; a line or column of 0 is left out.
std::string Place(const std::string& name, long line, long column);

[[noreturn]] void Fail(const std::string& name, long line, long column, const std::string& message);

}  // namespace quire::bind
