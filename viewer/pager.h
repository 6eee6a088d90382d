// The pager: pages through the current chapter's lines with its key map,
// the status line, the help window, and leaving.
#pragma once

namespace quire {

struct Program;

void RunPager(Program& p);
void ShowHelp(Program& p);

}  // namespace quire
