// The entry of the web edition. The page has written the book's file into
// the reader's in-memory file system under the book's name, and its reading
// positions beside it when the browser kept them; the entry reads it as
// the unbound reader reads a book file it is given (the page's address may
// add a chapter number: BOOK.html#3), runs the reader on the
// browser terminal with the canvas as its font console, and tells the page
// when the run has ended.
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/launch.h"
#include "app/program.h"
#include "app/reader_main.h"
#include "app/stamp.h"
#include "system/cp437.h"
#include "system/settings.h"
#include "viewer/reading_positions.h"
#include "web/browser_terminal.h"
#include "web/canvas_font_device.h"

EM_JS(void, quire_js_book_path, (char* out, int size),
      { stringToUTF8(Module.quireHost.bookPath(), out, size); });
EM_JS(void, quire_js_argument, (char* out, int size),
      { stringToUTF8(Module.quireHost.argument(), out, size); });
EM_JS(void, quire_js_positions_file, (const char* name),
      { Module.quireHost.positionsFile(UTF8ToString(name)); });
EM_JS(void, quire_js_ended, (int code, const char* message),
      { Module.quireHost.ended(code, UTF8ToString(message)); });

namespace {

// Where the book's file and its reading positions live.
constexpr char kBookDirectory[] = "/book";
// Swap files of commands never hold anything the page should keep.
constexpr char kSwapDirectory[] = "/swap";

std::string BookPath() {
  std::vector<char> path(4096, '\0');
  quire_js_book_path(path.data(), static_cast<int>(path.size()));
  return std::string(path.data());
}

// The reader's own argument, a chapter number, from the page's address
// (BOOK.html#3); empty when there is none.
std::string Argument() {
  std::vector<char> argument(256, '\0');
  quire_js_argument(argument.data(), static_cast<int>(argument.size()));
  return std::string(argument.data());
}

// The run's state while the reader runs, for the page's calls into it.
quire::Program*& RunningProgram() {
  static quire::Program* program = nullptr;
  return program;
}

}  // namespace

int main() {
  // The settings of the page's environment, the swap files kept apart from
  // the book.
  quire::Settings settings = quire::ReadSettings();
  settings.swapDirectory = kSwapDirectory;
  std::error_code error;
  std::filesystem::current_path(kBookDirectory, error);
  if (error) {
    quire_js_ended(1, "the book's folder is missing");
    return 1;
  }
  std::vector<std::string> args = {BookPath()};
  if (const std::string argument = Argument(); !argument.empty()) args.push_back(argument);
  const quire::BookStartFinder finder = [](quire::OsFile& file) { return quire::FindBookStart(file); };
  quire::Launch launch = quire::PlanLaunch(args, 0, quire::ProgramFile{"/quire", {}, false, {}}, finder);
  if (launch.action != quire::Launch::Action::Read) {
    quire_js_ended(launch.exitCode, launch.text.c_str());
    return launch.exitCode;
  }
  // The page keeps the reading positions for the browser and puts them
  // back where the reader looks for them.
  quire_js_positions_file(quire::ReadingPositionFileName(launch.programPath).c_str());
  int code = 1;
  std::string message;
  try {
    auto program = std::make_unique<quire::Program>(settings);
    program->font.console = std::make_unique<quire::CanvasFontDevice>();
    quire::BrowserTerminal terminal;
    RunningProgram() = program.get();
    code = quire::RunReader(*program, terminal, launch.readerArgs, std::move(launch.book), launch.programPath,
                            launch.bookStart);
  } catch (const std::exception& e) {
    message = std::string("quire: ") + e.what();
  }
  RunningProgram() = nullptr;
  quire_js_ended(code, message.c_str());
  return code;
}

// The page is being hidden or closed: the open chapter's position is kept
// now, as leaving the chapter would keep it. Returns whether it was written.
extern "C" EMSCRIPTEN_KEEPALIVE int quire_keep_position() {
  quire::Program* program = RunningProgram();
  if (program == nullptr || program->positions.openChapter == 0) return 0;
  try {
    quire::KeepOpenPosition(program->positions, program->arena);
  } catch (const std::exception&) {
    return 0;  // the page says when its storage takes nothing
  }
  return 1;
}

// The chapters' titles in the menu's order, one a line in UTF-8, for the
// page to tell a screen reader which of them is chosen; empty before the
// book is open.
extern "C" EMSCRIPTEN_KEEPALIVE const char* quire_chapter_titles() {
  static std::string titles;
  titles.clear();
  const quire::Program* program = RunningProgram();
  if (program == nullptr) return titles.c_str();
  const quire::BookContext& book = program->book;
  for (int i = 1; i <= std::min<int>(book.ChapterCount, quire::kMaxChapters); ++i) {
    if (i > 1) titles += '\n';
    titles += quire::Cp437ToUtf8(book.chapterTable[i].Title);
  }
  return titles.c_str();
}

// The code page for the page's keyboard and text layer.
extern "C" EMSCRIPTEN_KEEPALIVE unsigned quire_cp437_to_unicode(unsigned byte) {
  return static_cast<unsigned>(quire::Cp437ToUnicode(static_cast<uint8_t>(byte)));
}
extern "C" EMSCRIPTEN_KEEPALIVE int quire_unicode_to_cp437(unsigned codePoint) {
  const std::optional<uint8_t> byte = quire::UnicodeToCp437(static_cast<char32_t>(codePoint));
  return byte ? *byte : -1;
}
