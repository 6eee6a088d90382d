// The starter book of quire-bind new; see starter_book.h.
#include "tools/bind/starter_book.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "tools/bind/bind_error.h"
#include "tools/bind/manifest_fields.h"

namespace quire::bind {
namespace {

namespace fs = std::filesystem;

// What each setting of the top of the manifest does, in the order of the
// book header.
struct Said {
  // Manifest() matches this against the key of a header or chapter field; an entry that matches no
  // field is passed over without a word.
  const char* key;
  // Goes behind "# " on the setting's own line, so it must stay free of line breaks: the rest
  // would be read as TOML.
  const char* comment;
};
// The order of the entries does not reach the manifest, since Manifest() walks kHeaderFields and
// looks each key up here. A header field without an entry is left out of the starter manifest, and
// a key entered twice would be written twice, which TOML does not allow.
constexpr Said kTopComments[] = {
    {"title_align", "title lines: 0 centred, 1 left, 2 right"},
    {"box_style",
     "title box frame: 0 blank, 1 single, 2 double, 3 single across and double down, 4 double across "
     "and single down; 5 to 9 the same with a shadow"},
    {"box_position", "title box: 0 centred, 1 left, 2 right, 3 full width"},
    {"box_fg", "title box frame colour, 0 to 15"},
    {"box_bg", "title box background, 0 to 7"},
    {"shadow_fg", "colour of the title box's shadow"},
    {"title_fg", "title lines' colour"},
    {"title_bg", "title lines' background"},
    {"fill_fg", "colour of the screen's fill character"},
    {"fill_bg", "background of the fill"},
    {"fill_char", "the character the screen is filled with (176: a light shade)"},
    {"bottom_line_fg", "the bottom line of keys: colour"},
    {"bottom_line_bg", "the bottom line of keys: background"},
    {"help_fg", "the help window: colour"},
    {"help_bg", "the help window: background"},
    {"menu_column", "the chapter menu's left column; 0 centres it"},
    {"menu_top_row", "the chapter menu's top row, up to 23; 0 puts it at its usual row"},
    {"menu_frame_style", "the menu's frame: 0 blank, 1 single, 2 double, 3 and 4 mixed, as box_style"},
    {"menu_frame_fg", "the menu's frame colour"},
    {"menu_frame_bg", "the menu's frame background"},
    {"menu_item_fg", "the menu's titles: colour"},
    {"menu_item_bg", "the menu's titles: background"},
    {"menu_bar_fg", "the selection bar: colour"},
    {"menu_bar_bg", "the selection bar: background"},
    {"menu_hot_fg", "the hot letter of each title (its first capital)"},
};

// Looked up like kTopComments, but against kChapterFields, for the keys under [chapter_defaults].
constexpr Said kChapterComments[] = {
    {"print_enabled", "P prints and S saves the chapter"},
    {"positions_enabled", "the reader remembers where you left the chapter"},
    {"text_fg", "the text's colour, 0 to 15"},
    {"text_bg", "the text's background, 0 to 7"},
    {"highlight_fg", "the colour of text between back-quotes"},
    {"hyper_fg", "a hypertext word's colour"},
    {"hyper_bg", "a hypertext word's background"},
    {"status_fg", "the status line's colour"},
    {"status_bg", "the status line's background"},
};

// The value must already be TOML source, so a string comes with its own quotes, as "\"en\"" does.
std::string Setting(const std::string& key, const std::string& value, const char* comment) {
  std::string line = key + " = " + value;
  // Pads to 24 characters so that the comments line up, yet keeps at least one blank before the
  // "#". For example, language = "en" is 15 characters and gets 9 blanks, while positions_enabled
  // = true is already 24 and grows to 25.
  line.resize(std::max<size_t>(line.size() + 1, 24), ' ');
  return line + "# " + comment + "\n";
}

std::string Manifest() {
  std::string m =
      "# A starter book: bind it with  quire-bind book.toml -o book  and read it with  ./book\n"
      "# Every key may be left out; each is given here with its default.\n\n"
      "title_lines = [\"MY BOOK\", \"A starter book\"]  # up to 3 lines of the title screen\n";
  // Keys of the top level have to come before the first table header, because TOML gives every key
  // after a header to that table.
  for (const HeaderField& f : kHeaderFields) {
    for (const Said& s : kTopComments) {
      // Making one side a std::string compares the characters of the keys, not the addresses of
      // two literals.
      if (std::string(s.key) == f.key) m += Setting(f.key, std::to_string(f.byDefault), s.comment);
    }
  }
  m += Setting("opening_command", "\"\"", "a command run before the title screen");
  m += Setting("closing_command", "\"\"", "a command run after the book is closed");
  // Stays commented out because StarterBookFiles() supplies no font.psf for it to name.
  m += "# font = \"font.psf\"    # an 8x16 PSF font of 256 glyphs (.psf or .psf.gz)\n";
  m += Setting("language", "\"en\"", "the language of the text, for the EPUB edition");
  m += "\n";
  // From here on a key belongs to this table; a new top-level setting must be added above this
  // line.
  m += "[chapter_defaults]      # every chapter's settings, unless it sets its own\n";
  m += Setting("fill", "true", "fill each paragraph to the width of the screen");
  for (const ChapterField& f : kChapterFields) {
    for (const Said& s : kChapterComments) {
      if (std::string(s.key) == f.key) {
        // Defaults are held as numbers, but TOML keeps booleans and integers apart, so a Flag is
        // spelled true or false and every other kind as its number.
        m += Setting(
            f.key,
            f.kind == FieldKind::Flag ? (f.byDefault != 0 ? "true" : "false") : std::to_string(f.byDefault),
            s.comment);
      }
    }
  }
  // The paths repeat the names in StarterBookFiles() and must change together with them. The
  // dictionary word is the one the welcome chapter puts between bars.
  m += "\n[[chapter]]\ntitle = \"Welcome\"\nfile = \"chapters/01-welcome.txt\"\n"
       "\n[[chapter]]\ntitle = \"Writing a chapter\"\nfile = \"chapters/02-writing.txt\"\n"
       "\n[[chapter]]\ntitle = \"Binding it\"\nfile = \"chapters/03-binding.txt\"\n"
       "\n[dictionary]\nwindow_fg = 15           # the definition window: colour\n"
       "window_bg = 3            # the definition window: background\n"
       "\n[[dictionary.entry]]\nword = \"hypertext\"\nfile = \"definitions/hypertext.txt\"\n";
  return m;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> StarterBookFiles() {
  return {
      {"book.toml", Manifest()},
      {"chapters/01-welcome.txt",
       "This is the first chapter of your book. Write your own text in its\n"
       "place: quire-bind fills each paragraph, so you may break the lines\n"
       "wherever you like.\n\n"
       "A word between two bars is a|hypertext|word: a reader presses H to see\n"
       "its definition. The bars take the place of the blanks around the word.\n"
       "Text between two back-quotes is `highlighted`.\n"},
      {"chapters/02-writing.txt",
       "Each chapter is a text file in UTF-8, named in book.toml. A blank line\n"
       "ends a paragraph. A line that begins with a blank is kept as written:\n\n"
       "    like this one.\n\n"
       "Keep to one hypertext word a line, and to 790 lines a chapter.\n"},
      {"chapters/03-binding.txt",
       "Check the book with  quire-bind check book.toml  and bind it with\n"
       "quire-bind book.toml -o book; the bound book is a program of its own.\n"},
      {"definitions/hypertext.txt", "A word that leads to its own definition.\n"},
  };
}

std::string WriteStarterBook(const std::string& dir) {
  std::error_code error;
  // Has to be asked first: exists() and is_directory() follow links, so a link to an empty
  // directory would pass the next test.
  if (fs::is_symlink(dir, error)) Fail(dir, 0, 0, "is a symbolic link: give a new or empty directory");
  // A path that does not exist passes and is made below. A directory that cannot be listed is
  // refused, since is_empty() gives false on an error.
  if (fs::exists(dir, error) && (!fs::is_directory(dir, error) || !fs::is_empty(dir, error)))
    Fail(dir, 0, 0, "is not a new or empty directory: quire-bind new writes only into one");
  for (const auto& [name, text] : StarterBookFiles()) {
    const fs::path path = fs::path(dir) / name;
    // For book.toml the parent is DIR itself, so the first round makes it; later rounds make the
    // subfolders. A folder that is already there is no error, which is why the error code is
    // tested and not the returned bool.
    fs::create_directories(path.parent_path(), error);
    if (error) Fail(path.parent_path().string(), 0, 0, "cannot be made: " + error.message());
    // O_EXCL makes the open fail when anything already has this name, a link included, so no
    // existing file is truncated or written through.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) Fail(path.string(), 0, 0, std::string("cannot be written: ") + std::strerror(errno));
    // A short write counts as a failure and is not continued.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close() stands first so that the descriptor is released even when the write failed; with the
    // operands swapped, || would skip it. Files written in earlier rounds stay in place after a
    // failure, and a second run then refuses the directory as not empty.
    if (::close(fd) != 0 || !written)
      Fail(path.string(), 0, 0, "cannot be written: " + std::string(std::strerror(errno)));
  }
  return (fs::path(dir) / "book.toml").string();
}

}  // namespace quire::bind
