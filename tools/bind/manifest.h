// The book manifest: a TOML file naming everything a book holds (the title
// screen and menu settings, the chapters with their texts, flags and colours,
// the dictionary, the font, the opening and closing commands). LoadManifest
// reads and checks it all, and every file it names, telling each mistake at
// its file, line and column.
#pragma once

#include <string>
#include <vector>

#include "tools/bind/book_source.h"
#include "tools/bind/source_file.h"
#include "tools/bind/text_source.h"

namespace quire::bind {

struct LoadedManifest {
  BookSource book;                 // complete only when the run has no errors
  std::vector<NamedInput> inputs;  // the manifest and every file it names
};

// Texts, definitions and the font named by the manifest are read relative
// to the manifest's folder. Errors and warnings go to the conversion's
// Diagnostics.
LoadedManifest LoadManifest(const std::string& path, Conversion& conversion);

// The same on its own: the first error is thrown (BindError), warnings are
// dropped.
BookSource LoadManifest(const std::string& path);

}  // namespace quire::bind
