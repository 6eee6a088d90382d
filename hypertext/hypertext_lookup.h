// The H key: the dictionary read afresh, the page's hypertext words offered
// in a pick list, and the chosen word's entry found and shown.
#pragma once

#include <string>

namespace quire {

struct Program;
struct PagerState;

void LookupHypertext(Program& p, PagerState& state);

}  // namespace quire
