// The book's own screen font: loaded on a console that can take it, applied
// again after external programs and definitions, the console's own font put
// back at the end.
#pragma once

namespace quire {

struct Program;

void LoadScreenFont(Program& p);
void ReapplyScreenFont(Program& p);
void RestoreConsoleFont(Program& p);

}  // namespace quire
