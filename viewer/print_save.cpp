// Printing the page or the chapter and saving the chapter. Called by the
// pager on P, Alt-P and Alt-D.
#include "viewer/print_save.h"

#include "app/program.h"

namespace quire {

// Interim: no printer is reached yet, so every print is declined as a
// printer that is not ready would be, without a message.
int PrinterStatus(Program& /*p*/) { return 2; }
bool PrinterReady(Program& p) { return PrinterStatus(p) == 0; }
void PrintPage(Program& p, int /*firstLine*/, int /*lastLine*/) { (void)PrinterReady(p); }
void PrintChapter(Program& p) { (void)PrinterReady(p); }
void SaveChapter(Program& /*p*/) {}
bool ValidFileName(Program& /*p*/, const std::string& /*name*/) { return false; }
bool HasWildcards(Program& /*p*/, const std::string& name) {
  return name.find_first_of("*?") != std::string::npos;
}

}  // namespace quire
