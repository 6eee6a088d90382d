// The definition of a hypertext word: read from the book and unpacked, then
// either shown in a framed window centred on the screen until a key is
// pressed, or, when it holds command lines (a second character '#'), run
// command by command with the screen put back afterwards. LookupHypertext
// calls ShowDefinition with the entry it found.
#pragma once

#include <string_view>

#include "book/unpack_text.h"

namespace quire {

struct Program;

// Shows entry k (1-based) of the dictionary that the lookup loaded.
void ShowDefinition(Program& p, int entryNumber);

// lines[0 .. lineCount-1] are the definition's lines 1..lineCount.
void DispatchDefinition(Program& p, const LineRecord* lines, int lineCount, int width, int fg, int bg);
void ShowDefinitionWindow(Program& p, const LineRecord* lines, int lineCount, int width, int fg, int bg);

// text: a command line from its second character on, so beginning with '#'.
void RunDefinitionCommand(Program& p, std::string_view text);

}  // namespace quire
