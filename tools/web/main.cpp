// quire-web-edition FILE -o BOOK.html [--page PAGE.html] [--language TAG]:
// turns a book file the unbound reader can read into its web edition, its
// page in the language given (en when none is). The page is by default
// quire-page.html beside this program or installed with it, else the one the
// web build made. quire-bind web does the same.
#include <iostream>
#include <string>
#include <vector>

#include "tools/web/web_edition.h"

#ifndef QUIRE_WEB_PAGE
#define QUIRE_WEB_PAGE "quire-page.html"
#endif

namespace {

std::string DefaultPage() { return quire::web::PageOfThisProgram().value_or(QUIRE_WEB_PAGE); }

constexpr char kUsage[] = "usage: quire-web-edition FILE -o BOOK.html [--page PAGE.html] [--language TAG]\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  std::string input, output, page = DefaultPage();
  quire::web::WebEditionOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    if ((args[i] == "-o" || args[i] == "--output") && i + 1 < args.size()) {
      output = args[++i];
    } else if (args[i] == "--page" && i + 1 < args.size()) {
      page = args[++i];
    } else if (args[i] == "--language" && i + 1 < args.size()) {
      options.language = args[++i];
    } else if (args[i] == "-h" || args[i] == "--help") {
      std::cout << kUsage;
      return 0;
    } else if (input.empty() && !args[i].empty() && args[i][0] != '-') {
      input = args[i];
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (input.empty() || output.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  try {
    quire::web::WriteWebEdition(page, input, output, options);
  } catch (const std::exception& e) {
    std::cerr << "quire-web-edition: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
