// The quire-bind command line: binding a manifest to a reader, web editions,
// inspect and extract. main() hands it the arguments; tests call it the same way.
#pragma once

#include <ostream>

namespace quire::bind {

// Commands: bind (the default: BOOK.toml -o OUT [--reader PATH]
// [--ascii-fallback] [--web [--page PAGE.html]]), web FILE -o BOOK.html
// [--page PAGE.html], inspect FILE, extract FILE -d DIR [--force]; and
// --version, -h/--help.
// Exit codes: 0 done; 1 the book or file was refused (the messages say
// why, and nothing was written), or inspect found the book damaged; 2 a
// command-line mistake.
// Messages and previews take colour where the caller says its streams are
// terminals that want it (ColourWanted).
struct ToolColours {
  bool out = false;
  bool err = false;
};
int RunBindTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                ToolColours colours = {});

}  // namespace quire::bind
