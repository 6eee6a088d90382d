// The reader's side of the screen font: the book's font record loaded onto
// the console at start-up, with the font state's loaded flag kept in step.
// The chapter menu and the hypertext lookup show it again with
// ReapplyScreenFont on the font state alone.
#pragma once

namespace quire {

struct Program;

// Loads the font of p's book (at its FontOffset) when the console can take
// it and sets p.font.loaded to whether it was; the flag is clear when
// the read fails.
void LoadBookFont(Program& p);

}  // namespace quire
