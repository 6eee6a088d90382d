// The title screen behind the chapter menu, drawn from the book's header.
#pragma once

namespace quire {

struct Program;

void DrawTitleScreen(Program& p);

}  // namespace quire
