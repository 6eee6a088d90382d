// The title screen behind the chapter menu, drawn from the book's header.
#pragma once

#include "book/records.h"
#include "screen/toolkit.h"

namespace quire {

void DrawTitleScreen(Toolkit& tk, const BookHeader& h);

}  // namespace quire
