// The quire-bind commands; see bind_tool.h.
//   quire-bind [bind] BOOK.toml -o OUT [--reader PATH] [--ascii-fallback]
//                     [--web [--page PAGE.html] | --epub [--lines]]
//   quire-bind web FILE -o BOOK.html [--page PAGE.html]
//   quire-bind epub BOOK -o BOOK.epub [--lines] [--ascii-fallback]
//   quire-bind inspect FILE
//   quire-bind extract FILE -d DIR [--force]
#include "tools/bind/bind_tool.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "system/quoted_name.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/book_image.h"
#include "tools/bind/book_report.h"
#include "tools/bind/bound_book.h"
#include "tools/bind/command_line.h"
#include "tools/bind/diagnostics.h"
#include "tools/bind/epub_command.h"
#include "tools/bind/extract.h"
#include "tools/bind/manifest.h"
#include "tools/bind/manifest_keys.h"
#include "tools/bind/preview.h"
#include "tools/bind/source_file.h"
#include "tools/bind/starter_book.h"
#include "tools/bind/text_source.h"
#include "tools/web/web_edition.h"

namespace quire::bind {
namespace {

namespace fs = std::filesystem;

// Turns a command line into one run of a quire-bind command and an exit code. RunBindTool hands
// the arguments to Run, which puts the default command in front where none is given, looks for
// option mistakes, lets the parser fill a CommandLine and passes that to Dispatch. Binding and
// checking gather their messages in a Diagnostics, so that one run tells as many errors as it can;
// the other paths mostly stop at the first by throwing a BindError, which RunBindTool prints.
// Output is written after the checks, so a refusal by them leaves no new file behind.
constexpr int kRefused = 1;
constexpr int kUsage = 2;

// PutDefaultCommand knows a command by this list. One added in AddCommands but not here would be
// refused as unknown or taken for a manifest, so the two, and the same list in words below, have
// to be changed together.
constexpr const char* kCommands[] = {"bind", "check", "web", "epub", "inspect", "extract", "preview", "new"};
constexpr const char* kCommandList = "bind, check, web, epub, inspect, extract, preview and new";

// Printed after a command-line mistake. An unknown command gets the list of commands instead.
constexpr const char* kUsageLines =
    "usage: quire-bind BOOK.toml -o OUT [--reader PATH] [--ascii-fallback] [--werror] [--web [--page "
    "PAGE.html]]\n"
    "       quire-bind BOOK.toml -o BOOK.epub --epub [--lines] [--ascii-fallback]\n"
    "       quire-bind check BOOK.toml [--ascii-fallback] [--werror]\n"
    "       quire-bind web FILE -o BOOK.html [--page PAGE.html]\n"
    "       quire-bind epub BOOK -o BOOK.epub [--lines] [--ascii-fallback]\n"
    "       quire-bind inspect FILE\n"
    "       quire-bind extract FILE -d DIR [--force]\n"
    "       quire-bind preview BOOK [CHAPTER]\n"
    "       quire-bind new DIR\n"
    "See quire-bind --help.\n";

// The reader beside this program: "quire" in the folder of its executable.
std::string DefaultReader() {
  std::error_code error;
  // The link leads to the running executable whatever the current folder is and however the
  // program was called. For /opt/q/bin/quire-bind the result is /opt/q/bin/quire; whether that
  // file exists is for FindReader to see.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) throw BindError("cannot find this program's own folder (/proc/self/exe): give --reader");
  return (self.parent_path() / "quire").string();
}

// A path as short as it can be said from here: relative below the current
// folder, else as it is.
std::string Shown(const std::string& path) {
  std::error_code error;
  const fs::path relative = fs::proximate(path, error);
  // From /home/u, /home/u/out/quire is shown as out/quire, while /usr/bin/quire would become
  // ../../usr/bin/quire and is shown as given. The test for an empty path comes first because an
  // empty path has no first part to look at.
  if (error || relative.empty() || *relative.begin() == "..") return PlainOrQuotedName(path);
  return PlainOrQuotedName(relative.string());
}

std::string Plural(size_t n, const char* one, const char* many) {
  // Only 1 takes the singular, so nothing at all reads "0 bytes".
  return Thousands(n) + " " + (n == 1 ? one : many);
}

// The page a web edition is made from: the one given, else the one the web
// build put beside this program or an installation beside its bin folder.
std::string WebPage(const std::string& given) {
  if (!given.empty()) {
    std::error_code error;
    // With the error code given, a path that cannot be looked at counts as no page instead of
    // throwing. A folder is refused here too.
    if (!fs::is_regular_file(given, error))
      Fail(given, 0, 0, "no such page: give the quire-page.html that the web build makes");
    return given;
  }
  if (const auto page = web::PageOfThisProgram()) return *page;
  throw BindError(
      "quire-bind: no web page (quire-page.html) beside quire-bind or in ../share/quire: build Quire with "
      "Emscripten installed, which makes it, or give --page PAGE.html");
}

// The web edition of the book file under `bookName`, in `language`,
// written to `output` through a temporary file; returns its size. The
// packager's refusals are the tool's.
size_t WriteWebEditionOf(const std::string& page, const std::string& bookFile, const std::string& bookName,
                         const std::string& output, const std::string& language = "en") {
  // The whole page is made in memory first, so a refusal by the packager comes before the output
  // is touched.
  std::string html;
  try {
    web::WebEditionOptions options;
    options.language = language;
    html = web::WebEditionOfFile(page, bookFile, bookName, options);
  } catch (const web::WebEditionError& e) {
    // Callers and RunBindTool deal in BindError, so the packager's own error type stops here and
    // its text goes on unchanged.
    throw BindError(e.what());
  }
  // 0644 has no execute bit: the edition is a page to open, not a program.
  WriteBoundFile(output, std::vector<uint8_t>(html.begin(), html.end()), 0644);
  return html.size();
}

// Filled for both bind and check. Check has no options for the output, the reader or the editions,
// so those fields keep their defaults there.
struct BindOptions {
  // Set by Run from the caller's colours, not by an option.
  bool colour = false;  // messages in colour
  bool werror = false;  // warnings fail the run
  std::string manifest;
  std::string output;
  // Empty means the reader beside quire-bind; see FindReader.
  std::string reader;
  bool asciiFallback = false;
  bool web = false;
  // Empty means the page that WebPage finds by itself.
  std::string page;
  bool epub = false;
  // Has a meaning for the EPUB edition alone; the parser refuses --lines without --epub.
  bool keepLines = false;
};

// The reader to bind to: the one at readerPath, or when that is empty the
// one beside quire-bind, whose path readerPath is then set to. A reader
// that cannot be loaded is an error in diagnostics.
std::optional<ReaderImage> FindReader(std::string& readerPath, Diagnostics& diagnostics) {
  try {
    if (readerPath.empty()) {
      // Set before the file is looked for, so Bind can name this path among its inputs even when
      // no reader is there. It stays empty only if DefaultReader throws.
      readerPath = DefaultReader();
      if (!fs::exists(readerPath)) {
        throw BindError(PlainOrQuotedName(readerPath) +
                        ": no reader here, beside quire-bind: build quire, or give --reader PATH");
      }
    }
    return LoadReader(readerPath);
  } catch (const BindError& e) {
    // "PATH: error: why": told as a message about that file.
    const std::string message = e.what();
    // The label is cut off because Diagnostics takes the file and the message apart. In "quire:
    // error: too short" the mark is found at 5, and 5 + 9, the mark's length, is where "too short"
    // begins. A message without the mark is told without a file.
    const size_t label = message.find(": error: ");
    if (label == std::string::npos) {
      diagnostics.Error("", {}, message);
    } else {
      diagnostics.Error(message.substr(0, label), {}, message.substr(label + 9));
    }
  }
  return std::nullopt;
}

// What the bound book holds, as the tool's last line says it.
std::string ContentsSummary(const BookSource& book) {
  // For example "12 chapters, no dictionary, a font". A missing dictionary is mentioned, a missing
  // font is not.
  return Plural(book.chapters.size(), "chapter", "chapters") + ", " +
         (book.dictionary ? Plural(book.dictionary->entries.size(), "dictionary entry", "dictionary entries")
                          : std::string("no dictionary")) +
         (book.font ? ", a font" : "");
}

// The manifest read and checked as a bind checks it, up to the bytes of the
// book (but not the reader's).
LoadedManifest LoadChecked(const BindOptions& options, Diagnostics& diagnostics) {
  Conversion conversion(diagnostics, options.asciiFallback);
  LoadedManifest loaded = LoadManifest(options.manifest, conversion);
  // Sizes are checked on a manifest that was read without errors. The result is returned either
  // way, so a caller has to ask diagnostics before it uses the book; Bind takes the inputs from it
  // even after errors.
  if (!diagnostics.HasErrors()) CheckPackedSizes(loaded.book, diagnostics);
  return loaded;
}

// quire-bind check: everything a bind does but the writing.
int Check(const BindOptions& options, std::ostream& out, std::ostream& err) {
  Diagnostics diagnostics;
  const LoadedManifest loaded = LoadChecked(options, diagnostics);
  if (!diagnostics.HasErrors()) {
    try {
      // The laid-out bytes are dropped: the call is made for the BindError it may throw, which
      // becomes one more message. The 0 stands in the place of the reader's size.
      LayOutBook(loaded.book, 0);  // what the reader adds cannot make a checked book fail
    } catch (const BindError& e) {
      diagnostics.Error("", {}, e.what());
    }
  }
  // Has to come after the last step that adds messages and before both the printing and the test
  // for errors. Later, a warning would be shown as a mere warning and the check would still return
  // 0.
  if (options.werror) diagnostics.PromoteWarnings("--werror");
  diagnostics.Print(err, options.colour);
  if (diagnostics.HasErrors()) return kRefused;
  // With --werror this line is not reached if there was a warning, since the promoted warning has
  // already ended the check.
  out << options.manifest << ": " << ContentsSummary(loaded.book) << ": binds"
      << (diagnostics.warnings() > 0 ? ", with the warnings above" : "") << "\n";
  return 0;
}

// Gathers the errors of the manifest, the reader, the page and the output before it stops, so they
// can all be put right after one run. Writing starts once none is left.
int Bind(const BindOptions& options, std::ostream& out, std::ostream& err) {
  // Leaves before a reader is looked for, as the EPUB edition holds none. The values go into the
  // struct by position, and the last two are both bool, so swapping them would compile and mix up
  // the two options.
  if (options.epub)
    return WriteEpubEdition({options.manifest, options.output, options.keepLines, options.asciiFallback}, out,
                            err);
  Diagnostics diagnostics;
  LoadedManifest loaded = LoadChecked(options, diagnostics);
  // Can be done this early because the steps below add errors, not warnings.
  if (options.werror) diagnostics.PromoteWarnings("--werror");

  std::string readerPath = options.reader;
  const std::optional<ReaderImage> reader = FindReader(readerPath, diagnostics);
  // The files this run reads, each with its role, for OutputRefusal to hold the output path
  // against.
  std::vector<NamedInput> inputs = loaded.inputs;
  // Empty here means that this program's own folder could not be found, which is already an error
  // in diagnostics.
  if (!readerPath.empty()) inputs.push_back({readerPath, "the reader"});
  std::string page;
  if (options.web) {
    try {
      // Looked up long before it is used, so a missing page is told along with the other errors
      // and the page counts as an input.
      page = WebPage(options.page);
      inputs.push_back({page, "the web page"});
    } catch (const BindError& e) {
      diagnostics.Error("", {}, e.what());
    }
  }
  if (const auto refusal = OutputRefusal(options.output, inputs))
    diagnostics.Error(options.output, {}, *refusal);

  if (diagnostics.HasErrors()) {
    diagnostics.Print(err, options.colour);
    return kRefused;
  }
  const BookSource& book = loaded.book;
  // reader holds a value here: whenever FindReader returns none it has added an error, and the
  // test above has then ended the run.
  const std::vector<uint8_t> file = BindBook(*reader, book);
  const std::string contents = ContentsSummary(book);
  if (options.web) {
    // The book bound as it would be for the terminal, then packaged from
    // that file, as quire-bind web would package it.
    const TemporaryFile bound(options.output);
    WriteBoundFile(bound.path(), file);
    // The output's name without its extension, as the temporary file's name would mean nothing to
    // a reader of the page: guide.html is named "guide".
    const std::string name = fs::path(options.output).stem().string();
    const size_t size = WriteWebEditionOf(page, bound.path(), name, options.output, book.language);
    diagnostics.Print(err, options.colour);
    // Said after the writing, so a write that throws is not followed by a line that claims
    // success.
    out << "wrote " << PlainOrQuotedName(options.output) << ": web edition of " << PlainOrQuotedName(name)
        << ", " << contents << ", " << Plural(size, "byte", "bytes") << "\n";
    return 0;
  }
  WriteBoundFile(options.output, file);
  diagnostics.Print(err, options.colour);
  out << "wrote " << PlainOrQuotedName(options.output) << ": " << contents << ", "
      << Plural(file.size(), "byte", "bytes") << " (reader " << Shown(readerPath) << ")\n";
  return 0;
}

// Stops at the first refusal, unlike Bind, and leaves as a BindError. The edition's name is the
// book file's with its extension, such as book.exe. No language is handed on, so the page gets the
// default, en.
int Web(const std::string& bookFile, const std::string& output, const std::string& givenPage,
        std::ostream& out) {
  const std::string page = WebPage(givenPage);
  // Asked before the book is packaged, so an unfit output path costs no work and no file.
  if (const auto refusal = OutputRefusal(output, {{bookFile, "the book file"}, {page, "the web page"}},
                                         "making the web edition"))
    Fail(output, 0, 0, *refusal);
  const std::string name = fs::path(bookFile).filename().string();
  const size_t size = WriteWebEditionOf(page, bookFile, name, output);
  out << "wrote " << PlainOrQuotedName(output) << ": web edition of " << PlainOrQuotedName(name) << ", "
      << Plural(size, "byte", "bytes") << "\n";
  return 0;
}

// The report is printed for a damaged book too; the damage then shows in the exit code, 1 instead
// of 0.
int Inspect(const std::string& path, std::ostream& out) {
  const BoundBook book = ReadBoundBook(path);
  out << InspectReport(book);
  return IsSound(book) ? 0 : kRefused;
}

// Problems in the book are warnings here: what could be read is written out and the exit code is
// still 0.
int Extract(const std::string& path, const std::string& dir, bool force, std::ostream& out,
            std::ostream& err) {
  const BoundBook book = ReadBoundBook(path);
  const ExtractResult result = ExtractBook(book, dir, force);
  for (const std::string& problem : book.problems)
    err << PlainOrQuotedName(path) << ": warning: " << problem << "\n";
  // filesWritten counts the manifest, which is named by itself: 4 files read as the manifest "and
  // 3 more files". The count must be at least 1, since 0 - 1 would wrap to a huge size_t.
  out << "wrote " << PlainOrQuotedName(result.manifestPath) << " and "
      << Plural(result.filesWritten - 1, "more file", "more files") << ", "
      << Plural(result.bytesWritten, "byte", "bytes") << " in all\n";
  if (!result.rebindsIdentically) {
    err << PlainOrQuotedName(path)
        << ": warning: binding the extracted source does not give this file back byte for byte ("
        << (book.problems.empty() ? "it was not bound by this quire-bind"
                                  : "the book is cut to the reader's capacities or damaged, as said above")
        << ")\n";
  }
  return 0;
}

// The chapters to preview and their colours: from a manifest (its messages
// told) or from a bound book.
std::optional<std::vector<std::pair<ChapterRecord, std::vector<std::string>>>> PreviewChapters(
    const std::string& path, bool colour, std::ostream& err) {
  std::vector<std::pair<ChapterRecord, std::vector<std::string>>> chapters;
  // The extension alone decides, and it is compared exactly: book.TOML is read as a bound book.
  if (fs::path(path).extension() == ".toml") {
    Diagnostics diagnostics;
    // No replacing of typographic characters, as preview has no option for it.
    Conversion conversion(diagnostics, false);
    const LoadedManifest loaded = LoadManifest(path, conversion);
    diagnostics.Print(err, colour);
    // None means that the manifest has errors, which have just been printed, so Preview returns
    // without a message of its own. Warnings do not stop the preview.
    if (diagnostics.HasErrors()) return std::nullopt;
    for (const ChapterSource& c : loaded.book.chapters) chapters.emplace_back(c.record, c.text.lines);
  } else {
    const BoundBook book = ReadBoundBook(path);
    for (const BoundChapter& c : book.chapters) chapters.emplace_back(c.record, c.lines);
  }
  return chapters;
}

// quire-bind preview: a chapter as the reader draws it.
int Preview(const std::string& path, const std::string& number, ToolColours colours, std::ostream& out,
            std::ostream& err) {
  const auto chapters = PreviewChapters(path, colours.err, err);
  if (!chapters) return kRefused;
  size_t n = 1;
  if (!number.empty()) {
    // Digits only and at most three of them, so stoul can neither throw nor give more than 999.
    // "12" gives 12 and "007" gives 7, while "x2" and "1000" give 0, which the range test below
    // refuses.
    n = number.find_first_not_of("0123456789") == std::string::npos && number.size() < 4 ? std::stoul(number)
                                                                                         : 0;
  }
  // Also stops a book without chapters, where even the default 1 is too high, so the index n - 1
  // below is in range.
  if (n < 1 || n > chapters->size()) {
    Fail(path, 0, 0,
         "has no chapter " + number + ": its chapters are 1 to " + std::to_string(chapters->size()));
  }
  const auto& [record, lines] = (*chapters)[n - 1];
  // A first line that starts with '#' makes the chapter a command, so there is no text to draw.
  // The command starts at the third byte: "# DIR /W" shows 'DIR /W'. A line of one or two bytes
  // shows an empty command; without the size test, substr(2) would throw on a lone '#'.
  if (!lines.empty() && !lines[0].empty() && lines[0][0] == '#') {
    out << "chapter " << n << " is a command chapter: choosing it runs '"
        << Cp437BytesToUtf8(lines[0].size() > 2 ? lines[0].substr(2) : "") << "'\n";
    return 0;
  }
  std::vector<PreviewRow> rows;
  rows.reserve(lines.size());
  // Each line is drawn with its chapter's record, and colours.out decides later whether the
  // colours reach the output.
  for (const std::string& line : lines) rows.push_back(DrawPreviewLine(line, record));
  out << PreviewText(rows, colours.out);
  return 0;
}

// A first argument that is a word, not a path or an option, is meant as a
// command.
bool LooksLikeCommand(const std::string& arg) {
  // "chek" passes as a word, while "book.toml", "./book" and "-o" do not.
  if (arg.empty() || arg[0] == '-' || arg.find('/') != std::string::npos ||
      arg.find('.') != std::string::npos) {
    return false;
  }
  std::error_code error;
  // A file of that name in the current folder makes it a path after all, so a manifest named
  // "guide" can be bound without "bind". A lookup that fails counts as no such file.
  return !fs::exists(arg, error);
}

// The bind command and its options, read into options.
void AddBindCommand(CLI::App& app, BindOptions& options) {
  // The parser keeps references to the fields of options and fills them while parsing, so options
  // has to outlive the parse.
  CLI::App* bind = app.add_subcommand("bind", "bind a book's manifest to the reader (the default command)");
  bind->add_option("BOOK", options.manifest, "the book's manifest (TOML)")->required()->type_name("");
  bind->add_option("-o,--output", options.output, "the bound book to write")->required()->type_name("OUT");
  // Kept, like webFlag, so that --epub can be declared to exclude it further down. Breaking such a
  // rule is a parse error, which Run answers with exit code 2.
  CLI::Option* readerOption =
      bind->add_option("--reader", options.reader, "the reader to bind to (default: quire beside quire-bind)")
          ->type_name("PATH");
  bind->add_flag("--ascii-fallback", options.asciiFallback,
                 "replace pasted dashes, curly quotes, ellipses, euro signs and non-breaking spaces by plain "
                 "characters, with a warning for each kind");
  bind->add_flag("--werror", options.werror, "treat warnings as errors: a book with any is not written");
  CLI::Option* webFlag = bind->add_flag(
      "--web", options.web, "write the book's web edition, one HTML file, instead of a bound book");
  bind->add_option("--page", options.page,
                   "the web page to make it from (default: quire-page.html of the web build)")
      ->type_name("PAGE.html")
      ->needs(webFlag);
  CLI::Option* epubFlag =
      bind->add_flag("--epub", options.epub, "write the book's EPUB edition instead of a bound book")
          ->excludes(webFlag)
          ->excludes(readerOption);  // the EPUB edition holds no reader
  bind->add_flag("--lines", options.keepLines, "in the EPUB edition, keep the lines as on the screen")
      ->needs(epubFlag);
}

// The epub command and its options, read into run.
CLI::App* AddEpubCommand(CLI::App& app, EpubRun& run) {
  // Returned so that Dispatch can ask whether this command was the one given.
  CLI::App* epub = app.add_subcommand(
      "epub", "write the EPUB edition of a manifest, a bound book or a DOS program with a book appended");
  epub->add_option("BOOK", run.book, "the manifest (*.toml) or the book file")->required()->type_name("");
  epub->add_option("-o,--output", run.output, "the EPUB edition to write")
      ->required()
      ->type_name("BOOK.epub");
  epub->add_flag("--lines", run.keepLines,
                 "keep the lines as on the screen instead of joining each paragraph's lines");
  epub->add_flag("--ascii-fallback", run.asciiFallback,
                 "for a manifest: replace pasted typographic characters as a bind does");
  return epub;
}

// quire-bind BOOK.toml -o OUT: the bind command is the default, put in front
// of arguments that do not start with a command or a top-level option. A
// first argument that looks like a command and is none is refused here
// (false).
bool PutDefaultCommand(std::vector<std::string>& args, std::ostream& err, bool colour) {
  // args must not be empty; Run deals with that case before it calls. This is a reference into
  // args, so it must not be used after the insert below.
  const std::string& first = args[0];
  const bool command = std::find(std::begin(kCommands), std::end(kCommands), first) != std::end(kCommands);
  const bool topOption = first == "-h" || first == "--help" || first == "--version";
  if (command || topOption) return true;
  // The arguments book.toml -o out become bind book.toml -o out, and so do those that start with
  // an option such as -o. A bare word that names no file is more likely a mistyped command than a
  // manifest, so it is refused with the nearest command, if there is one.
  if (LooksLikeCommand(first)) {
    const std::string meant =
        Nearest(first, std::vector<std::string>(std::begin(kCommands), std::end(kCommands)));
    err << ToolMessage("unknown command " + QuotedName(first) + "; " +
                           (meant.empty() ? "" : "did you mean '" + meant + "'? ") + "the commands are " +
                           kCommandList,
                       false, colour)
        << "\n";
    return false;
  }
  args.insert(args.begin(), "bind");
  return true;
}

const CLI::App* FindCommand(const CLI::App& app, const std::string& name) {
  // The empty filter asks for every declared command. The call without a filter would give the
  // parsed ones, and nothing has been parsed yet at this point.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == name) return command;
  }
  return nullptr;
}

// Every command's arguments, as the parser fills them.
struct CommandLine {
  // Shared by bind and check, which cannot clash since one run takes exactly one command.
  BindOptions options;
  std::string webFile, webOutput, webPage;
  std::string inspectFile;
  std::string extractFile, extractDir;
  bool force = false;
  std::string previewBook, previewChapter;
  std::string starterDir;
  EpubRun epub;
  // These point to commands that the parser object owns. AddCommands sets them all, and Dispatch
  // uses them without a test for null. Bind has none, being what Dispatch falls back on.
  CLI::App* check = nullptr;
  CLI::App* epubCommand = nullptr;
  CLI::App* web = nullptr;
  CLI::App* inspect = nullptr;
  CLI::App* extract = nullptr;
  CLI::App* preview = nullptr;
  CLI::App* starter = nullptr;
};

// The commands other than bind, read into c.
void AddCommands(CLI::App& app, CommandLine& c) {
  // As with bind, the parser writes straight into c, so c must stay where it is until parsing is
  // done.
  c.check = app.add_subcommand("check", "check a book's manifest as bind does, and write nothing");
  c.check->add_option("BOOK", c.options.manifest, "the book's manifest (TOML)")->required()->type_name("");
  c.check->add_flag("--ascii-fallback", c.options.asciiFallback, "as for bind");
  c.check->add_flag("--werror", c.options.werror, "treat warnings as errors: the check fails on any");

  c.web = app.add_subcommand(
      "web", "turn a bound book, or a DOS program with a book appended, into its web edition");
  c.web->add_option("FILE", c.webFile, "the book file")->required()->type_name("");
  c.web->add_option("-o,--output", c.webOutput, "the web edition to write")
      ->required()
      ->type_name("BOOK.html");
  c.web
      ->add_option("--page", c.webPage,
                   "the web page to make it from (default: quire-page.html of the web build)")
      ->type_name("PAGE.html");

  c.epubCommand = AddEpubCommand(app, c.epub);

  c.inspect = app.add_subcommand("inspect", "show a bound book's structure and check it");
  c.inspect->add_option("FILE", c.inspectFile, "the bound book")->required()->type_name("");

  c.extract = app.add_subcommand("extract", "write a bound book back out as a manifest and texts");
  c.extract->add_option("FILE", c.extractFile, "the bound book")->required()->type_name("");
  c.extract->add_option("-d,--dir", c.extractDir, "the directory to write: new or empty")
      ->required()
      ->type_name("DIR");
  c.extract->add_flag("--force", c.force,
                      "write into a directory that is not empty, replacing the files written");

  c.preview = app.add_subcommand("preview", "show a chapter as the reader draws it");
  c.preview->add_option("BOOK", c.previewBook, "a manifest (.toml) or a bound book")
      ->required()
      ->type_name("");
  // Taken as text, so that a wrong number is answered by Preview, which knows how many chapters
  // there are, and not by the parser. Left out, it stays empty and means chapter 1.
  c.preview->add_option("CHAPTER", c.previewChapter, "the chapter's number (default: 1)")->type_name("");

  c.starter = app.add_subcommand("new", "write a starter book into a new or empty directory");
  c.starter->add_option("DIR", c.starterDir, "the directory to write")->required()->type_name("");
}

// Runs the command the parser found.
int Dispatch(const CommandLine& c, ToolColours colours, std::ostream& out, std::ostream& err) {
  // Exactly one command has been parsed, so the order of these tests does not matter. A new
  // command needs a test here, or it would end up in Bind with empty options.
  if (c.check->parsed()) return Check(c.options, out, err);
  if (c.preview->parsed()) return Preview(c.previewBook, c.previewChapter, colours, out, err);
  if (c.starter->parsed()) {
    const std::string manifest = WriteStarterBook(c.starterDir);
    out << "wrote " << manifest << " and its texts: bind it with  quire-bind " << manifest << " -o BOOK\n";
    return 0;
  }
  if (c.web->parsed()) return Web(c.webFile, c.webOutput, c.webPage, out);
  if (c.epubCommand->parsed()) return WriteEpubEdition(c.epub, out, err);
  if (c.inspect->parsed()) return Inspect(c.inspectFile, out);
  if (c.extract->parsed()) return Extract(c.extractFile, c.extractDir, c.force, out, err);
  return Bind(c.options, out, err);
}

int Run(std::vector<std::string> args, std::ostream& out, std::ostream& err, ToolColours colours) {
  CLI::App app{"Binds a book to the Quire reader, and reads bound books back.", "quire-bind"};
  app.set_version_flag("--version", std::string("quire-bind ") + QUIRE_VERSION);
  // Exactly one command. PutDefaultCommand sees to it that plain arguments still have one.
  app.require_subcommand(1, 1);
  app.footer(
      "With no command, quire-bind binds: quire-bind BOOK.toml -o OUT.\n"
      "Exit codes: 0 done (for inspect: a sound book); 1 refused, the messages say why and nothing is\n"
      "written (for inspect: the book is damaged, said last); 2 a command-line mistake.");
  CommandLine c;
  c.options.colour = colours.err;
  AddBindCommand(app, c.options);
  AddCommands(app, c);

  // Must come first: both PutDefaultCommand and the lookup below use args[0].
  if (args.empty()) {
    err << kUsageLines;
    return kUsage;
  }
  if (!PutDefaultCommand(args, err, colours.err)) return kUsage;
  // Looked at before the parser runs, so the tool's own wording is used for mistakes that
  // OptionMistake knows. For --help or --version there is no such command and the parser takes
  // over.
  if (const CLI::App* command = FindCommand(app, args[0])) {
    if (const auto mistake = OptionMistake(*command, args)) {
      err << ToolMessage(*mistake, false, colours.err) << "\n" << kUsageLines;
      return kUsage;
    }
  }
  // This form of CLI11's parse takes its arguments from the back of the vector, so they are handed
  // over last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp& e) {
    // Help and version arrive as exceptions derived from ParseError, so they are caught before it;
    // otherwise asking for help would count as a mistake. The parser prints the text to out and
    // returns 0.
    return app.exit(e, out, err);
  } catch (const CLI::CallForVersion& e) {
    return app.exit(e, out, err);
  } catch (const CLI::ParseError& e) {
    err << ToolMessage(ParseErrorMessage(e), false, colours.err) << "\n" << kUsageLines;
    return kUsage;
  }
  // Outside the try, so errors of the command itself go on to RunBindTool and end with 1, not 2.
  return Dispatch(c, colours, out, err);
}

}  // namespace

// The outermost layer, where exceptions become a message and exit code 1. Code 2 comes from Run as
// a return value.
int RunBindTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                ToolColours colours) {
  try {
    // Skips the program's name. With argc 0 there is none, and both ends of the range are argv,
    // which gives an empty list.
    return Run(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), out, err, colours);
  } catch (const BindError& e) {
    const std::string message = e.what();
    // A message with its own place is printed as it is; any other is the tool's.
    err << (message.find(": error: ") != std::string::npos ? message
                                                           : ToolMessage(message, false, colours.err))
        << "\n";
  } catch (const std::bad_alloc&) {
    // Caught apart from std::exception, its base class, and so ahead of it, because its own text
    // would tell the user nothing about the files.
    err << ToolMessage("out of memory: the files given are larger than this machine can hold", false,
                       colours.err)
        << "\n";
  } catch (const std::exception& e) {
    err << ToolMessage(e.what(), false, colours.err) << "\n";
  }
  return kRefused;
}

}  // namespace quire::bind
