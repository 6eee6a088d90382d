// quire-bind: binds a book to the reader, inspects and extracts bound books.
// The commands live in bind_tool.cpp so that the tests can run them too.
#include <iostream>

#include "tools/bind/bind_tool.h"
#include "tools/bind/diagnostics.h"

int main(int argc, char** argv) {
  using namespace quire::bind;
  return RunBindTool(argc, argv, std::cout, std::cerr, {ColourWanted(1), ColourWanted(2)});
}
