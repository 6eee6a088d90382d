// The book manifest: a TOML file naming everything a book holds (the title
// screen and menu settings, the chapters with their texts, flags and colours,
// the dictionary, the font, the opening and closing commands). LoadManifest
// reads and checks it all, with errors naming file, line and column.
#pragma once

#include <string>

#include "tools/bind/book_source.h"

namespace quire::bind {

// Texts, definitions and the font named by the manifest are read relative
// to the manifest's folder. Any fault: BindError.
BookSource LoadManifest(const std::string& path);

// Reads a file the manifest names; a failure is a BindError naming it.
std::string ReadSourceFile(const std::string& path);

}  // namespace quire::bind
