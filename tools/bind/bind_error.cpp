// Error messages of quire-bind, all in one form; see bind_error.h.
#include "tools/bind/bind_error.h"

#include "system/quoted_name.h"

namespace quire::bind {

std::string Place(const std::string& name, long line, long column) {
  std::string place = PlainOrQuotedName(name);
  if (line > 0) {
    place += ":" + std::to_string(line);
    if (column > 0) place += ":" + std::to_string(column);
  }
  return place;
}

void Fail(const std::string& name, long line, long column, const std::string& message) {
  throw BindError(Place(name, line, column) + ": error: " + message);
}

}  // namespace quire::bind
