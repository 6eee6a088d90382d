// quire-bind: binds a book to the reader, inspects and extracts bound books.
// The commands live in bind_tool.cpp so that the tests can run them too.
#include <iostream>

#include "tools/bind/bind_tool.h"

int main(int argc, char** argv) { return quire::bind::RunBindTool(argc, argv, std::cout, std::cerr); }
