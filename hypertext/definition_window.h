// The definition of a hypertext word: read from the book and unpacked, then
// either shown in a framed window centred on the screen until a key is
// pressed, or, when it holds command lines (a second character '#'), run
// command by command with the screen put back afterwards. LookupHypertext
// calls ShowDefinition with the entry it found.
#pragma once

#include <string_view>

#include "book/unpack_text.h"
#include "hypertext/lookup_context.h"

namespace quire {

// Shows entry k (1-based) of the dictionary that the lookup loaded.
void ShowDefinition(const LookupContext& lookup, int entryNumber);

// lines[0 .. lineCount-1] are the definition's lines 1..lineCount. The
// window is drawn through the command runner's display.
void DispatchDefinition(const CommandRunner& commands, const LineRecord* lines, int lineCount, int width,
                        int fg, int bg);
void ShowDefinitionWindow(Toolkit& tk, const LineRecord* lines, int lineCount, int width, int fg, int bg);

// text: a command line from its second character on, so beginning with '#'.
void RunDefinitionCommand(const CommandRunner& commands, std::string_view text);

}  // namespace quire
