// State of the start-up sequence: the command line and the chapter it names
// to open directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quire {

struct ReaderState {
  std::vector<std::string> args;  // the command line, program name excluded
  uint8_t StartChapter = 0;
  bool openDirectly = false;
};

}  // namespace quire
