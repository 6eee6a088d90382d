// quire-bind's EPUB edition from the command line: from a manifest (bound
// on the way, as a bind would bind it) or from a book file (a bound book or
// a DOS program with a book appended). Messages go out in the tool's usual
// form; the edition is written only when nothing is refused.
#pragma once

#include <ostream>
#include <string>

namespace quire::bind {

struct EpubRun {
  std::string book;  // a manifest (*.toml) or a book file
  std::string output;
  bool keepLines = false;
  bool asciiFallback = false;  // for a manifest, as for a bind
};

// A book named *.toml is a manifest, any other a book file. 0 when written,
// 1 when refused (the messages say why).
int WriteEpubEdition(const EpubRun& run, std::ostream& out, std::ostream& err);

}  // namespace quire::bind
