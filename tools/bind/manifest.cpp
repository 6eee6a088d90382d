// Reading a book manifest into a BookSource; see manifest.h. Every key is
// checked against the tables of manifest_fields.h; unknown keys are errors,
// so that a misspelt key does not silently fall back to its default. A
// mistake is told and the reading goes on with the next value, so that one
// run finds them all.
#include "tools/bind/manifest.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "book/format.h"
#include "system/quoted_name.h"
#include "system/text.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/fill.h"
#include "tools/bind/manifest_fields.h"
#include "tools/bind/manifest_keys.h"
#include "tools/bind/psf_font.h"
#include "tools/bind/toml_mistakes.h"
#include "tools/bind/toml_places.h"

namespace quire::bind {
namespace {

// For a chapter stored line for line, as when neither it nor [chapter_defaults] turns `fill` on.
// The third member opens messages: Text joins it to " text" and " holds at most". FirstWithHash
// agrees with the test for '#' at the start of the first line in CheckCommandChapter, FillChapter
// and CheckHypertextWords; the three and this setting must stay in step.
constexpr TextLimits kChapterLimits{kMaxChapterLines, kMaxLineLength, "a chapter", true,
                                    CommandLines::FirstWithHash};
// A chapter to be filled: its source lines may be as long and as many as
// the file holds; the limits, and what the pages make of the marks, are
// checked on the filled lines.
constexpr TextLimits kFilledChapterLimits{kMaxChapterFileBytes, kMaxChapterFileBytes, "a chapter", false,
                                          CommandLines::FirstWithHash};
// In a definition the '#' of a command stands second, and any line may be one, not just the first.
// CheckShownWidth tests lines[i][1] for the same reason.
constexpr TextLimits kDefinitionLimits{kMaxDefinitionLines, kMaxLineLength, "a definition", false,
                                       CommandLines::SecondIsHash};

// Frame styles 0..4 are the frames; any other is drawn with that character.
// The title box adds 5 for a shadow.
constexpr int kFrameStyles = 5;

SourcePoint PointOf(const toml::source_position& at) {
  return {static_cast<long>(at.line), static_cast<long>(at.column)};
}

// Reads one manifest in one call of Load. The methods share state that has to be filled in order:
// Parse sets content_ and places_, then topMeant_ is set, then defaultFill_, and only then are
// chapters read. Mistakes go to diagnostics_ and do not stop the reading, so a method that fails
// leaves its field at the default and the caller goes on.
class ManifestReader {
 public:
  // The diagnostics are those of the conversion, so mistakes of the manifest and of the converted
  // texts land in one list. Both are held by reference and must outlive the reader. For a bare
  // file name the parent path is empty, and Resolve then gives paths relative to the working
  // directory.
  ManifestReader(const std::string& path, Conversion& conversion)
      : path_(path),
        folder_(std::filesystem::path(path).parent_path()),
        conversion_(conversion),
        diagnostics_(conversion.diagnostics()) {}

  LoadedManifest Load();

 private:
  // The begin of a node's source is where its value starts, not its key. Mistakes about the key
  // itself are told at key.source() instead, as CheckKeys and ReadHeader do.
  SourcePoint At(const toml::node& node) const { return PointOf(node.source().begin); }
  void ErrorAt(SourcePoint at, const std::string& message) { diagnostics_.Error(path_, at, message); }
  void ErrorAt(const toml::node& node, const std::string& message) { ErrorAt(At(node), message); }
  void WarnAt(const toml::node& node, const std::string& message) {
    diagnostics_.Warning(path_, At(node), message);
  }

  bool Parse(toml::table& top);
  void ParseError(const toml::parse_error& e);
  // The keys that the table's misspelt keys were meant as (told with a
  // suggestion): their absence is then no further mistake.
  std::set<std::string> CheckKeys(const toml::table& table, KeyTable kind, const std::string& where);
  // Here and in StringValue, Cp437Value and ReadNamedFile, nullopt means that the value cannot be
  // used and the caller should keep what it had. A wrong type, a number out of range or an
  // unreadable file has by then been told, so callers add no message of their own.
  std::optional<uint8_t> ByteValue(const toml::node& node, const std::string& key, FieldKind kind,
                                   uint8_t maxValue);
  std::optional<std::string> StringValue(const toml::node& node, const std::string& key);
  TextOrigin StringOrigin(const toml::node& node, const std::string& value) const;
  std::optional<std::string> Cp437Value(const toml::node& node, const std::string& key, size_t maxLength,
                                        const char* what, bool allowLineEnd, bool command = false);
  std::optional<std::string> ReadNamedFile(const toml::node& node, const std::string& path, uint64_t limit,
                                           const std::string& what, const std::string& why,
                                           const std::string& role);
  // `owner` is where a missing or doubled text is told, `what` names it in that message, `role`
  // describes the file in the list of inputs, and `meant` is what CheckKeys returned for the same
  // table.
  TextSource Text(const toml::table& table, const toml::node& owner, const std::string& what,
                  const TextLimits& limits, uint64_t fileLimit, const std::string& role,
                  const std::set<std::string>& meant);
  void ReadHeader(const toml::table& top, BookSource& book, bool storesHeader);
  void ChapterFields(const toml::table& table, ChapterRecord& record);
  ChapterSource Chapter(const toml::table& table, size_t number, bool titleRequired,
                        const ChapterRecord& defaults);
  void CheckCommandChapter(const TextSource& text, const std::string& what);
  std::optional<bool> FillOf(const toml::table& table);
  void FillChapter(TextSource& text);
  DictionarySource Dictionary(const toml::table& table);
  EntrySource DictionaryEntry(const toml::node& node, size_t number,
                              std::map<std::string, SourcePoint>& seen);
  void CheckShownWidth(const EntrySource& entry);
  void Font(const toml::node& node, BookSource& book);
  void Language(const toml::node& node, BookSource& book);
  // The top-level keys that any book takes, of one chapter too.
  void FontAndLanguage(const toml::table& top, BookSource& book) {
    if (const toml::node* f = top.get("font")) Font(*f, book);
    if (const toml::node* l = top.get("language")) Language(*l, book);
  }
  void CheckHypertextWords(const BookSource& book);
  void CheckMenu(const toml::table& top, const BookSource& book);
  std::vector<const toml::table*> ChapterTables(const toml::table& top);
  // Paths in the manifest count from the manifest's folder, not from the working directory. An
  // absolute path replaces the folder, as operator/ does. The normalising works on the text alone:
  // "texts/../a.txt" becomes "texts/../a.txt" without its detour, and no link on disk is followed.
  std::string Resolve(const std::string& relative) const {
    return (folder_ / relative).lexically_normal().string();
  }

  std::string path_;
  std::filesystem::path folder_;
  Conversion& conversion_;
  Diagnostics& diagnostics_;
  // The manifest's bytes, set once by Parse and not changed after it. They are searched again
  // later for headers in single brackets, which the parsed tree does not tell apart by their
  // writing.
  std::string content_;
  // The files this manifest draws on, itself first, each added before it is opened. A file that
  // cannot be read is therefore listed too, and Load hands the list out even when the parsing
  // fails.
  std::vector<NamedInput> inputs_;
  std::set<std::string> topMeant_;  // top-level keys meant by misspelt ones
  // Must be set before the first call of Chapter, which takes it when the chapter has no usable
  // `fill` of its own.
  bool defaultFill_ = false;        // fill of [chapter_defaults]
  // Null until Parse has read the file. StringOrigin uses it unchecked, so no string value may be
  // converted before that.
  std::unique_ptr<DocumentPlaces> places_;
};

// The node must be a table: as_table gives null for anything else, and it is dereferenced here.
// Callers test is_table or is_array_of_tables first.
const toml::table& TableOf(const toml::node& node) { return *node.as_table(); }

// The hypertext word of a stored line as the reader finds it: none in a line
// holding a tilde; otherwise the characters between the first two bars, when
// there are at most 29 of them.
std::optional<std::string> LineWord(const std::string& line) {
  if (line.find(kLiteralMark) != std::string::npos) return std::nullopt;
  const size_t first = line.find(kWordMark);
  if (first == std::string::npos) return std::nullopt;
  const size_t second = line.find(kWordMark, first + 1);
  // The distance between the bars is one more than the length of the word. Bars at 0 and 30
  // enclose 29 characters and pass, bars at 0 and 31 enclose 30 and do not. Two bars side by side
  // give an empty word, which is not the same as nullopt.
  if (second == std::string::npos || second - first > static_cast<size_t>(kMaxWord)) return std::nullopt;
  return line.substr(first + 1, second - first - 1);
}

// What to add to the warning of a word the dictionary lacks: the blanks
// inside the bars, which are part of the word, or the entry nearest by
// spelling.
std::string WordHint(const std::string& word, const std::vector<std::string>& words) {
  const size_t first = word.find_first_not_of(' ');
  const size_t last = word.find_last_not_of(' ');
  // True when a blank stands before or after the word. For " cat " first is 1, last is 3 and the
  // size is 5, so inner becomes "cat". A word of blanks alone has no first and goes straight on to
  // the search by spelling, as does a trimmed word that the dictionary lacks.
  if (first != std::string::npos && (first > 0 || last + 1 < word.size())) {
    const std::string inner = word.substr(first, last - first + 1);
    for (const std::string& w : words) {
      if (UpperCase(w) == UpperCase(inner)) {
        return "; the blanks between the bars are part of the word: write |" + Cp437BytesToUtf8(w) + "|";
      }
    }
  }
  const std::string nearest = Nearest(word, words);
  return nearest.empty() ? "" : "; did you mean '" + Cp437BytesToUtf8(nearest) + "'?";
}

// Warns of hypertext words that the dictionary does not define, and of
// definitions that no text marks.
void ManifestReader::CheckHypertextWords(const BookSource& book) {
  // Both sets hold words in capitals, so that "Castle" in a text matches "castle" in the
  // dictionary. `words` keeps the spelling of the entries, which the hints show to the author.
  std::set<std::string> defined, used;
  std::vector<std::string> words;
  if (book.dictionary) {
    for (const EntrySource& e : book.dictionary->entries) {
      defined.insert(UpperCase(e.word));
      words.push_back(e.word);
    }
  }
  for (const ChapterSource& chapter : book.chapters) {
    const TextSource& text = chapter.text;
    if (!text.lines.empty() && !text.lines[0].empty() && text.lines[0][0] == '#') continue;  // never shown
    for (size_t i = 0; i < text.lines.size(); ++i) {
      const auto word = LineWord(text.lines[i]);
      if (!word) continue;
      // Noted before the tests below, since the second loop asks what the chapters mark, whether
      // or not a warning was given for it.
      used.insert(UpperCase(*word));
      if (defined.count(UpperCase(*word)) > 0) continue;
      if (!book.dictionary && topMeant_.count("dictionary") > 0) continue;  // its misspelling is told
      // firstBars can be shorter than the lines: FillChapter stops it at the most lines a chapter
      // may have. For a line beyond it the start of the line is told instead.
      const SourcePoint at = i < text.firstBars.size() ? text.firstBars[i] : text.lineStarts[i];
      diagnostics_.Warning(text.origin.name, at,
                           "hypertext word '" + Cp437BytesToUtf8(*word) +
                               (book.dictionary ? "' is not in the dictionary" + WordHint(*word, words)
                                                : "' but the book has no dictionary"));
    }
  }
  if (!book.dictionary) return;
  for (const EntrySource& e : book.dictionary->entries) {
    // An entry without a word was told as an error when it was read; there is nothing to look up
    // for it.
    if (e.word.empty() || used.count(UpperCase(e.word)) > 0) continue;
    diagnostics_.Warning(path_, e.wordAt,
                         "'" + Cp437BytesToUtf8(e.word) + "' is defined, but no chapter marks it as |" +
                             Cp437BytesToUtf8(e.word) + "|: no reader reaches its definition");
  }
}

// The parser's own words for the mistakes authors make most, in theirs.
void ManifestReader::ParseError(const toml::parse_error& e) {
  // Works on the raw text as well as on the parser's description, so Parse must have stored
  // content_ before it parses.
  const TomlMistake mistake = ExplainTomlError(e.description(), PointOf(e.source().begin), content_);
  std::vector<Note> notes;
  if (mistake.firstSet) notes.push_back({path_, *mistake.firstSet, "first set here"});
  diagnostics_.Error(path_, mistake.at, mistake.message, std::move(notes));
}

bool ManifestReader::Parse(toml::table& top) {
  // Noted before the reading, so that the path is known to the diagnostics even if the next step
  // fails.
  diagnostics_.NoteFile(path_);
  inputs_.push_back({path_, "the manifest"});
  const ReadResult read = ReadLimitedFile(path_, kMaxManifestBytes, "a manifest",
                                          "long texts belong in files of their own, named by 'file'");
  if (!read.error.empty()) {
    // An empty point, since a file that could not be read has no line to show.
    ErrorAt(SourcePoint{}, read.error);
    return false;
  }
  content_ = read.bytes;
  diagnostics_.NoteSource(path_, content_);
  // Made from content_ after its assignment, and before any value is read, because StringOrigin
  // asks it for the place of each string.
  places_ = std::make_unique<DocumentPlaces>(content_);
  try {
    top = toml::parse(content_, std::string_view(path_));
  } catch (const toml::parse_error& e) {
    // A syntax error ends the run for this manifest: there is no table to go on with, unlike a
    // wrong value, which costs only that value.
    ParseError(e);
    return false;
  }
  return true;
}

// Returns the right names of keys that were misspelt. With "titel" taken for "title", the set
// holds "title", and Chapter does not complain a second time that the title is missing. A key with
// no near neighbour is told but adds nothing.
std::set<std::string> ManifestReader::CheckKeys(const toml::table& table, KeyTable kind,
                                                const std::string& where) {
  std::set<std::string> meant;
  for (auto&& [key, node] : table) {
    const std::string name(key.str());
    if (IsKeyOf(kind, name)) continue;
    ErrorAt(PointOf(key.source().begin), UnknownKeyMessage(name, kind, where));
    if (const std::string close = MeantKey(name, kind); !close.empty()) meant.insert(close);
  }
  return meant;
}

// What a TOML value is, for a message about a value of the wrong kind.
std::string Found(const toml::node& node) {
  if (node.is_string()) return "the string \"" + node.as_string()->get() + "\"";
  if (node.is_boolean()) return node.as_boolean()->get() ? "true" : "false";
  if (node.is_floating_point()) return "a number with a fraction";
  if (node.is_array()) return "a list";
  if (node.is_table()) return "a table";
  return "a date or time";
}

// The sixteen colours by name, for an author who writes one.
constexpr const char* kColourNames[] = {"black",     "blue",          "green",       "cyan",
                                        "red",       "magenta",       "brown",       "light grey",
                                        "dark grey", "light blue",    "light green", "light cyan",
                                        "light red", "light magenta", "yellow",      "white"};

// Compares without case, blanks, underscores and hyphens, and with "gray" read as "grey".
// "Light_Gray" becomes "lightgray", then "lightgrey", and gives 7; "Dark-Grey" becomes "darkgrey"
// and gives 8. Plain "grey" is not in the table and is taken as 7. An unknown name gives nullopt,
// and WrongKind then adds no number.
std::optional<int> ColourNamed(const std::string& name) {
  std::string plain;
  for (const char c : name) {
    // The cast to unsigned char matters: the bytes of UTF-8 letters can be negative as char, and
    // std::tolower is undefined for those.
    if (c != ' ' && c != '_' && c != '-')
      plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (const size_t gray = plain.find("gray"); gray != std::string::npos) plain.replace(gray, 4, "grey");
  if (plain == "grey" || plain == "lightgrey") return 7;
  for (int n = 0; n < 16; ++n) {
    std::string known = kColourNames[n];
    // The table's names lose their blanks too, since `plain` has none: "light blue" is compared as
    // "lightblue".
    known.erase(std::remove(known.begin(), known.end(), ' '), known.end());
    if (plain == known) return n;
  }
  return std::nullopt;
}

// What a value of the kind must be, in words.
std::string Allowed(FieldKind kind, uint8_t maxValue) {
  // maxValue counts for Choice alone; for the other kinds callers may pass anything. Byte leaves
  // the switch and takes the general answer below.
  switch (kind) {
    case FieldKind::Foreground: return "a colour is a number 0 to 15";
    case FieldKind::Background: return "a background colour is a number 0 to 7";
    case FieldKind::Flag: return "write true or false";
    case FieldKind::Choice: return "it is a whole number 0 to " + std::to_string(maxValue);
    case FieldKind::Byte: break;
  }
  return "it is a whole number 0 to 255";
}

// A value of the wrong kind: what was found and what is allowed; a colour
// written by name is told its number.
std::string WrongKind(const toml::node& node, const std::string& key, FieldKind kind, uint8_t maxValue) {
  std::string message = QuotedName(key) + " is " + Found(node) + ": " + Allowed(kind, maxValue);
  const bool colour = kind == FieldKind::Foreground || kind == FieldKind::Background;
  if (!colour || !node.is_string()) return message;
  const std::string& name = node.as_string()->get();
  if (const auto n = ColourNamed(name)) {
    // The number is given even when it is out of range for the key. For a background written as
    // "yellow" the message ends "; yellow is 14, which only a foreground can be", rather than
    // suggesting a number that would be refused next.
    message += "; " + name + " is " + std::to_string(*n);
    if (kind == FieldKind::Background && *n > 7) message += ", which only a foreground can be";
  }
  return message;
}

// Turns a TOML value into the byte a record stores. A boolean is accepted for a Flag only and
// becomes 1 or 0; everything else must be an integer within the range of its kind. maxValue is the
// upper limit of a Choice and is not used to limit the others.
std::optional<uint8_t> ManifestReader::ByteValue(const toml::node& node, const std::string& key,
                                                 FieldKind kind, uint8_t maxValue) {
  if (kind == FieldKind::Flag && node.is_boolean()) return node.as_boolean()->get() ? 1 : 0;
  if (!node.is_integer()) {
    ErrorAt(node, WrongKind(node, key, kind, maxValue));
    return std::nullopt;
  }
  // Kept in 64 bits until the range has been checked. Narrowed first, 256 would turn into 0 and
  // pass.
  const int64_t value = node.as_integer()->get();
  int64_t highest = 255;
  const char* range = "0 to 255";
  switch (kind) {
    case FieldKind::Foreground:
      highest = 15;
      range = "a foreground colour, 0 to 15";
      break;
    case FieldKind::Background:
      highest = 7;
      range = "a background colour, 0 to 7";
      break;
    case FieldKind::Choice: highest = maxValue; break;
    case FieldKind::Flag:
    case FieldKind::Byte: break;
  }
  if (value < 0 || value > highest) {
    ErrorAt(node, QuotedName(key) + " is " + std::to_string(value) + ": it must be " +
                      (kind == FieldKind::Choice ? "0 to " + std::to_string(highest) : std::string(range)));
    return std::nullopt;
  }
  return static_cast<uint8_t>(value);
}

std::optional<std::string> ManifestReader::StringValue(const toml::node& node, const std::string& key) {
  if (!node.is_string()) {
    ErrorAt(node, QuotedName(key) + " is " +
                      (node.is_integer() ? std::to_string(node.as_integer()->get()) : Found(node)) +
                      ": it must be a string, in quotes");
    return std::nullopt;
  }
  return node.as_string()->get();
}

// Where the characters of a manifest string were written, for mistakes found inside it. The text
// begins one column after its opening quote; `places` covers what plain counting cannot, such as
// escapes.
TextOrigin ManifestReader::StringOrigin(const toml::node& node, const std::string& value) const {
  const SourcePoint quote = At(node);
  TextOrigin origin{path_, quote.line, quote.column + 1, nullptr};
  origin.places = places_->StringPlaces(quote, value);
  return origin;
}

// For strings stored in the book in code page 437. The maximum is in characters after conversion.
// In this file allowLineEnd is false for a dictionary word only, and `command` is true for the
// opening and closing commands only.
std::optional<std::string> ManifestReader::Cp437Value(const toml::node& node, const std::string& key,
                                                      size_t maxLength, const char* what, bool allowLineEnd,
                                                      bool command) {
  const auto value = StringValue(node, key);
  if (!value) return std::nullopt;
  return StringToCp437(*value, StringOrigin(node, *value), maxLength, what, allowLineEnd, conversion_,
                       command);
}

// A file the manifest names, told at the key that names it when it cannot
// be used.
std::optional<std::string> ManifestReader::ReadNamedFile(const toml::node& node, const std::string& path,
                                                         uint64_t limit, const std::string& what,
                                                         const std::string& why, const std::string& role) {
  inputs_.push_back({path, role});
  const ReadResult read = ReadLimitedFile(path, limit, what, why);
  if (!read.error.empty()) {
    // Told at the key in the manifest and not in the named file, which may not exist; the author
    // has to change one or the other from here.
    ErrorAt(node, PlainOrQuotedName(path) + ": " + read.error);
    return std::nullopt;
  }
  return read.bytes;
}

// Reads the text of a chapter or of a definition, from a file or from the manifest, into lines
// with their places. On a mistake it returns a source without lines; the callers must cope with
// that, and Chapter compares the count of errors to know it from a text that is really empty.
TextSource ManifestReader::Text(const toml::table& table, const toml::node& owner, const std::string& what,
                                const TextLimits& limits, uint64_t fileLimit, const std::string& role,
                                const std::set<std::string>& meant) {
  const toml::node* file = table.get("file");
  const toml::node* text = table.get("text");
  TextSource source;
  // One of the two keys is there but misspelt, and CheckKeys has told it. Asking for 'file' or
  // 'text' as well would be a second error for one slip.
  if (file == nullptr && text == nullptr && (meant.count("file") > 0 || meant.count("text") > 0))
    return source;
  // True when both are missing and also when both are given: in each case the two comparisons are
  // equal.
  if ((file == nullptr) == (text == nullptr)) {
    ErrorAt(owner, what + " needs exactly one of 'file' (a UTF-8 text file) and 'text' (the text itself)");
    return source;
  }
  std::optional<std::string> utf8;
  if (file != nullptr) {
    const auto name = StringValue(*file, "file");
    if (!name) return source;
    source.origin = {Resolve(*name), 1, 1, nullptr};
    utf8 = ReadNamedFile(*file, source.origin.name, fileLimit, std::string(limits.what) + " text",
                         std::string(limits.what) + " holds at most " + std::to_string(limits.maxLines) +
                             " lines of 81 characters, each of up to 4 bytes in UTF-8",
                         role);
    if (utf8) diagnostics_.NoteFile(source.origin.name);
  } else {
    utf8 = StringValue(*text, "text");
    if (utf8) source.origin = StringOrigin(*text, *utf8);
  }
  if (!utf8) return source;
  ConvertedText converted = ConvertText(*utf8, source.origin, limits, conversion_);
  // Only after ConvertText, which reads the text that is moved away here. Text written in the
  // manifest needs no such note, since Parse has noted the whole manifest.
  if (file != nullptr) diagnostics_.NoteSource(source.origin.name, std::move(*utf8));
  source.lines = std::move(converted.lines);
  source.lineStarts = std::move(converted.lineStarts);
  source.firstLine = std::move(converted.firstLine);
  source.firstBars = std::move(converted.firstBars);
  return source;
}

// Fills the book header from the top-level keys. It walks the keys that are present, not the table
// of fields, so that with storesHeader false each key that has no effect can be told where it
// stands.
void ManifestReader::ReadHeader(const toml::table& top, BookSource& book, bool storesHeader) {
  BookHeader& header = book.header;
  // Every field gets its default first, because the loop below touches only keys that were written
  // and skips values that were refused.
  for (const HeaderField& f : kHeaderFields) header.*f.field = f.byDefault;
  for (auto&& [key, node] : top) {
    const std::string name(key.str());
    // These keys are not part of the header and have readers of their own. A new top-level key of
    // that sort must be added here if it shares a name with a header field.
    if (name == "chapter" || name == "chapter_defaults" || name == "dictionary" || name == "font" ||
        name == "language")
      continue;
    const HeaderField* field = nullptr;
    for (const HeaderField& f : kHeaderFields) {
      if (name == f.key) field = &f;
    }
    if (field == nullptr && name != "title_lines" && name != "opening_command" && name != "closing_command") {
      continue;  // an unknown key, told by CheckKeys
    }
    if (!storesHeader) {
      ErrorAt(PointOf(key.source().begin),
              "a book of one chapter stores no book header, so '" + name +
                  "' cannot be set (the title screen, menu and commands need two or more chapters)");
      continue;
    }
    if (field != nullptr) {
      const auto value = ByteValue(node, name, field->kind, field->maxValue);
      if (!value) continue;
      header.*field->field = *value;
      const bool box = field->field == &BookHeader::BoxStyle;
      const bool menu = field->field == &BookHeader::MenuFrameStyle;
      // Styles below the limit are frames and get no warning: 0 to 9 for the title box, 0 to 4 for
      // the menu. Above it the number stands for a character. A box style of 47 draws with 47 - 5
      // = 42, the asterisk, and has a shadow; for the menu the asterisk is 42 itself.
      if ((box && *value >= 2 * kFrameStyles) || (menu && *value >= kFrameStyles)) {
        const int character = box ? *value - kFrameStyles : *value;
        WarnAt(node, QuotedName(name) + " " + std::to_string(*value) +
                         " draws the frame with the character " + std::to_string(character) + " ('" +
                         Cp437BytesToUtf8(std::string(1, static_cast<char>(character))) +
                         "'); the frames are 0 blank, 1 single line, 2 double line, 3 and 4 mixed" +
                         (box ? ", and 5 to 9 the same with a shadow" : ""));
      }
    } else if (name == "title_lines") {
      const toml::array* lines = node.as_array();
      if (lines == nullptr) {
        ErrorAt(node, "'title_lines' must be a list of up to 3 strings");
        continue;
      }
      if (lines->size() > header.TitleLines.size()) {
        // Told at the first line too many, the one whose index equals the size. The lines before
        // it are still read, so their own mistakes come out in the same run.
        ErrorAt(*lines->get(header.TitleLines.size()), "'title_lines' holds at most 3 lines");
      }
      for (size_t i = 0; i < lines->size() && i < header.TitleLines.size(); ++i) {
        const std::string what = "title line " + std::to_string(i + 1);
        if (auto line = Cp437Value(*lines->get(i), "title_lines", kMaxTitleLine, what.c_str(), true)) {
          header.TitleLines[i] = *line;
        }
      }
    } else {
      const bool opening = name == "opening_command";
      if (auto command = Cp437Value(node, name, kMaxTitleLine,
                                    opening ? "the opening command" : "the closing command", true, true)) {
        (opening ? header.OpeningCommand : header.ClosingCommand) = *command;
      }
    }
  }
}

// Called on the defaults of the book and then on each chapter's copy of them. Only keys present in
// the table are written, which is what lets a chapter override single fields and inherit the rest.
void ManifestReader::ChapterFields(const toml::table& table, ChapterRecord& record) {
  for (const ChapterField& f : kChapterFields) {
    if (const toml::node* node = table.get(f.key)) {
      // The 0 is the upper limit of a Choice: a field of that kind in kChapterFields would accept
      // nothing but 0 as long as this stays so.
      if (const auto value = ByteValue(*node, f.key, f.kind, 0)) record.*f.field = *value;
    }
  }
}

// Reads one [[chapter]] table. The record starts as a copy of the defaults and the chapter's own
// keys are laid over it. `number` counts from 1 and is used in messages. titleRequired is false
// for a book of one chapter, which has no chapter menu.
ChapterSource ManifestReader::Chapter(const toml::table& table, size_t number, bool titleRequired,
                                      const ChapterRecord& defaults) {
  const std::string what = "chapter " + std::to_string(number);
  const std::set<std::string> meant = CheckKeys(table, KeyTable::Chapter, " in " + what);
  ChapterSource chapter;
  chapter.record = defaults;
  if (const toml::node* title = table.get("title")) {
    if (auto text = Cp437Value(*title, "title", kMaxChapterTitle, "a chapter title", true)) {
      chapter.record.Title = *text;
      chapter.titleAt = At(*title);
    }
  } else if (titleRequired && meant.count("title") == 0) {
    ErrorAt(table, what + " has no 'title': the chapter menu shows it");
  }
  ChapterFields(table, chapter.record);
  const bool fill = FillOf(table).value_or(defaultFill_);
  // Taken after the title and the fields have been read, so that a wrong colour does not keep the
  // text from being filled. Only errors from the text itself count below.
  const size_t before = diagnostics_.errors();
  chapter.text = Text(table, table, what + " text", fill ? kFilledChapterLimits : kChapterLimits,
                      kMaxChapterFileBytes, "the text of " + what, meant);
  // Lines of a text that had errors are not filled: places and lengths found in them would bring
  // errors that follow from the first.
  if (fill && diagnostics_.errors() == before) FillChapter(chapter.text);
  if (diagnostics_.errors() == before && chapter.text.lines.empty()) {
    const toml::node* named = table.get("file") != nullptr ? table.get("file") : table.get("text");
    // With neither key in the table this is null, and no error need have been added since
    // `before`: Text is silent when 'file' or 'text' was misspelt. The warning is then left out,
    // since the slip has been told.
    if (named != nullptr) WarnAt(*named, what + " has no lines: its page is empty");
  }
  // After the filling, so that it sees the lines that will be stored. FillChapter leaves a command
  // chapter untouched, and its firstLine still fits.
  CheckCommandChapter(chapter.text, what);
  return chapter;
}

// `fill`, when the table sets it.
std::optional<bool> ManifestReader::FillOf(const toml::table& table) {
  const toml::node* node = table.get("fill");
  if (node == nullptr) return std::nullopt;
  if (!node->is_boolean()) {
    ErrorAt(*node, "'fill' is " + Found(*node) + ": write true or false");
    return std::nullopt;
  }
  return node->as_boolean()->get();
}

// The paragraphs of a chapter filled, and what the reader's limits make of
// the lines that come of it. A command chapter is never shown: it is left
// as it is.
void ManifestReader::FillChapter(TextSource& text) {
  if (!text.lines.empty() && !text.lines[0].empty() && text.lines[0][0] == '#') return;
  FilledText filled = FillParagraphs(text.lines, text.lineStarts);
  for (size_t i = 0; i < filled.lines.size(); ++i) {
    // i counts from 0, so this is the first line past the limit. It is told once, at the place
    // where its first word was written, and the loop ends there.
    if (i == kMaxChapterLines) {
      diagnostics_.Error(text.origin.name, filled.lineStarts[i],
                         "filled, the chapter has " + Thousands(filled.lines.size()) +
                             " lines, over the 790 a chapter holds: the 791st starts here");
      break;
    }
    // Filling stops at 80 characters, yet lines kept as written may have 81, so the test is
    // against the limit of a stored line and not against kFilledWidth.
    if (filled.lines[i].size() > static_cast<size_t>(kMaxLineLength)) {
      diagnostics_.Error(
          text.origin.name, filled.lineStarts[i],
          "a line of " + std::to_string(filled.lines[i].size()) +
              " characters that filling cannot break (a word, or a line kept as written): a line "
              "holds at most 81");
    }
  }
  // The places found by the conversion belong to the lines as the author broke them. They must be
  // made anew, one for each filled line, or a warning about a word would point to the wrong line.
  text.firstBars.clear();
  for (size_t i = 0; i < filled.lines.size() && i < kMaxChapterLines; ++i) {
    // The lambda leads from a byte of the filled line back to the author's file. A mistake in the
    // middle of a filled line may come from a later source line than the line's first word.
    CheckShownLine(
        filled.lines[i], [&](size_t at) { return FilledPlace(filled, i, at); }, text.origin.name,
        diagnostics_);
    const size_t bar = filled.lines[i].find(kWordMark);
    // A line without a bar gets an empty point and is not skipped, which keeps firstBars in step
    // with the lines by index.
    text.firstBars.push_back(bar == std::string::npos ? SourcePoint{} : FilledPlace(filled, i, bar));
  }
  // Moved last: FilledPlace reads `filled` throughout the loop above.
  text.lines = std::move(filled.lines);
  text.lineStarts = std::move(filled.lineStarts);
}

// A chapter whose first line begins with '#' runs that line from its third
// character as a command and shows nothing: a heading written as "# Title"
// does that too, so the other lines it hides are told; and the reader runs
// at most 70 characters of the command, as of the opening command.
void ManifestReader::CheckCommandChapter(const TextSource& text, const std::string& what) {
  if (text.lines.empty() || text.lines[0].empty() || text.lines[0][0] != '#') return;
  const std::string& first = text.lines[0];
  // The command starts at the third character whatever the second is: "# Title" gives "Title". A
  // line of one or two characters gives an empty command, where substr(2) on "#" alone would
  // throw.
  const std::string command = first.size() > 2 ? first.substr(2) : std::string();
  const size_t skipped = 2;  // '#' and the character after it
  // firstLine holds one place for each character of the line, and the sizes are compared before it
  // is indexed. The index is 2 + 70 = 72, the 71st character of the command; with more than 70 of
  // them the line has at least 73 characters, so it is in range.
  if (command.size() > static_cast<size_t>(kMaxTitleLine) && text.firstLine.size() == first.size()) {
    diagnostics_.Error(text.origin.name, text.firstLine[skipped + kMaxTitleLine],
                       "the command of " + what + " of " + std::to_string(command.size()) +
                           " characters: at most " + std::to_string(kMaxTitleLine));
  }
  const size_t others = text.lines.size() - 1;
  // A command chapter of one line is just what it should be; only lines that would be hidden are
  // worth a warning.
  if (others == 0) return;
  diagnostics_.Warning(text.origin.name, text.lineStarts[0],
                       "the first line makes " + what + " a command chapter: '" + Cp437BytesToUtf8(command) +
                           "' runs as a command and its " + Thousands(others) +
                           (others == 1 ? " other line is never shown" : " other lines are never shown"));
}

// A definition that is shown must fit the window inside the screen; one
// that runs commands is never shown, and its lines may be longer.
void ManifestReader::CheckShownWidth(const EntrySource& entry) {
  const std::vector<std::string>& lines = entry.definition.lines;
  if (IsCommandDefinition(entry)) {
    for (size_t i = 0; i < lines.size() && i < entry.definition.lineStarts.size(); ++i) {
      // Empty lines lose nothing by being hidden, and lines with '#' second are the commands. The
      // first line that is neither is told, and it speaks for the rest.
      if (lines[i].empty() || (lines[i].size() >= 2 && lines[i][1] == '#')) continue;
      diagnostics_.Warning(entry.definition.origin.name, entry.definition.lineStarts[i],
                           "this definition runs commands (its lines whose second character is '#'), so its "
                           "other lines, this one first, are never shown");
      break;
    }
    return;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    // Leaves the lines of 79 to 81 characters: short enough to be stored, too wide for the window.
    if (lines[i].size() <= static_cast<size_t>(kMaxDefinitionWidth) ||
        lines[i].size() > static_cast<size_t>(kMaxLineLength)) {
      continue;  // longer than a line may be: told already
    }
    SourcePoint at = entry.definition.lineStarts[i];
    if (entry.definition.origin.places == nullptr) {
      // With a line that starts in column 1 this gives column 79, the first character that does
      // not fit.
      at.column += kMaxDefinitionWidth;  // a line of its own file: the 79th character
    } else {
      // In a string an escape takes several columns for one character, so adding 78 to the start
      // need not hit the 79th. The message names the line and gives no column.
      at.column = 0;
    }
    diagnostics_.Error(
        entry.definition.origin.name, at,
        "line of " + std::to_string(lines[i].size()) + " characters: the definition window shows at most 78");
  }
}

// One [[dictionary.entry]] table, the number-th; seen holds the words read
// so far, in capitals, to warn of a word given twice.
EntrySource ManifestReader::DictionaryEntry(const toml::node& node, size_t number,
                                            std::map<std::string, SourcePoint>& seen) {
  const std::string what = "dictionary entry " + std::to_string(number);
  const toml::table& t = TableOf(node);
  const std::set<std::string> meant = CheckKeys(t, KeyTable::Entry, " in " + what);
  EntrySource entry;
  entry.origin = {path_, At(node).line, At(node).column, nullptr};
  const toml::node* word = t.get("word");
  if (word == nullptr) {
    if (meant.count("word") == 0) ErrorAt(node, what + " has no 'word'");
  } else if (auto text = Cp437Value(*word, "word", kMaxWord, "a dictionary word", false)) {
    entry.word = *text;
    entry.wordAt = At(*word);
    if (entry.word.empty()) ErrorAt(*word, "the word of " + what + " is empty");
    // 30 characters can be stored but not marked, as LineWord finds at most 29 between bars. That
    // makes it a warning and not an error.
    if (entry.word.size() == static_cast<size_t>(kMaxWord)) {
      WarnAt(*word,
             "a word of 30 characters cannot be marked in a text: the reader takes at most 29 between bars");
    }
  }
  if (const toml::node* n = t.get("line_count")) {
    // Unset when the key is missing or its value was refused; a written 0 is within range and is
    // kept as 0.
    entry.lineCount = ByteValue(*n, "line_count", FieldKind::Choice, kMaxDefinitionLines);
  }
  if (const toml::node* w = t.get("width"))
    entry.width = ByteValue(*w, "width", FieldKind::Choice, kMaxDefinitionWidth);
  // Messages name the word once it is known and fall back on the number of the entry, which is all
  // there is for an entry with a missing, empty or refused word.
  const std::string shown =
      entry.word.empty() ? what : "the definition of '" + Cp437BytesToUtf8(entry.word) + "'";
  entry.definition = Text(t, node, entry.word.empty() ? what + " definition" : shown, kDefinitionLimits,
                          kMaxDefinitionFileBytes, shown, meant);
  CheckShownWidth(entry);
  if (!entry.word.empty()) {
    // `word` cannot be null here, since entry.word is filled from it alone. emplace does not
    // replace what is there, so the note of a third "cat" points to the first one too, not to the
    // second.
    const auto [first, isNew] = seen.emplace(UpperCase(entry.word), At(*word));
    if (!isNew) {
      diagnostics_.Warning(path_, At(*word),
                           "'" + Cp437BytesToUtf8(entry.word) +
                               "' is in the dictionary twice: the reader finds the last of them",
                           {{path_, first->second, "first set here"}});
    }
  }
  return entry;
}

// Reads [dictionary] and its entries. The window colours have their defaults before the keys are
// looked at, and what CheckKeys returns is not needed, as no key of this table is required.
DictionarySource ManifestReader::Dictionary(const toml::table& table) {
  DictionarySource dictionary;
  dictionary.WindowFg = kDefaultWindowFg;
  dictionary.WindowBg = kDefaultWindowBg;
  CheckKeys(table, KeyTable::Dictionary, " in [dictionary]");
  if (const toml::node* n = table.get("window_fg")) {
    if (auto v = ByteValue(*n, "window_fg", FieldKind::Foreground, 0)) dictionary.WindowFg = *v;
  }
  if (const toml::node* n = table.get("window_bg")) {
    if (auto v = ByteValue(*n, "window_bg", FieldKind::Background, 0)) dictionary.WindowBg = *v;
  }
  const toml::node* entries = table.get("entry");
  if (entries == nullptr) return dictionary;
  if (!entries->is_array_of_tables()) {
    // A header [dictionary.entry] makes a table and not a list. The header is searched for in the
    // text so that the error points to the brackets; without one, as with `entry = 3`, the value
    // is told. Unlike a single [chapter], the entry is not read.
    const auto header = SingleBracketHeader(content_, "dictionary.entry");
    ErrorAt(header ? *header : At(*entries),
            "each dictionary entry is a [[dictionary.entry]] table: write [[dictionary.entry]], with double "
            "brackets");
    return dictionary;
  }
  std::map<std::string, SourcePoint> seen;
  size_t number = 0;
  for (const toml::node& node : *entries->as_array()) {
    ++number;
    // Ends at the first entry past the limit: one error for all of them, and the entries before it
    // stay in the book.
    if (number > static_cast<size_t>(kMaxDictionaryEntries)) {
      ErrorAt(node, "entry " + std::to_string(number) +
                        " is one too many: a dictionary holds at most 1,500 entries");
      break;
    }
    dictionary.entries.push_back(DictionaryEntry(node, number, seen));
  }
  return dictionary;
}

// A language tag of the common form: a language of two or three letters
// (or five to eight), then subtags of one to eight letters and digits, each
// after a hyphen ("en", "de-CH", "sr-Latn-RS").
bool IsLanguageTag(const std::string& tag) {
  // Tests for ASCII letters by range, since std::isalpha depends on the locale and could let other
  // bytes through.
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  auto alnum = [&alpha](char c) { return alpha(c) || (c >= '0' && c <= '9'); };
  size_t start = 0;
  // Takes the parts between hyphens in turn. For "de-CH" the first part ends at 2, the next starts
  // at 3 and ends at the end of the tag, which accepts it.
  for (bool first = true;; first = false) {
    size_t end = tag.find('-', start);
    if (end == std::string::npos) end = tag.size();
    const std::string_view part(tag.data() + start, end - start);
    const size_t n = part.size();
    // Lengths 2, 3 and 5 to 8 remain for the first part; an empty tag fails here with n of 0.
    if (first && (n < 2 || n == 4 || n > 8 || !std::all_of(part.begin(), part.end(), alpha))) return false;
    if (!first && (n < 1 || n > 8 || !std::all_of(part.begin(), part.end(), alnum))) return false;
    if (end == tag.size()) return true;
    // After a hyphen at the end, start equals the size of the tag. The next part is then empty and
    // refused, so "en-" does not pass, nor does "en--US".
    start = end + 1;
  }
}

void ManifestReader::Language(const toml::node& node, BookSource& book) {
  const auto tag = StringValue(node, "language");
  if (!tag) return;
  if (!IsLanguageTag(*tag)) {
    ErrorAt(node,
            "'language' must be a language tag such as \"en\", \"de\" or \"pt-BR\", not \"" + *tag + "\"");
    return;
  }
  book.language = *tag;
}

void ManifestReader::Font(const toml::node& node, BookSource& book) {
  const auto name = StringValue(node, "font");
  if (!name) return;
  const std::string path = Resolve(*name);
  const auto bytes = ReadNamedFile(node, path, kMaxFontFileBytes, "a font",
                                   "a PSF font of 256 glyphs of 8x16 and its Unicode table", "the font");
  if (!bytes) return;
  // FontFromPsf throws where the rest of this class collects. The catch turns its error into one
  // at the 'font' key, leaves book.font as it was and lets the reading go on.
  try {
    book.font = FontFromPsf(std::vector<uint8_t>(bytes->begin(), bytes->end()), path);
  } catch (const BindError& e) {
    ErrorAt(node, e.what());
  }
}

// What the chapter menu makes of the titles and where it puts them: a title
// given twice, an empty one, one no letter key reaches (the hot letters are
// capitals), and a box that would leave the 80 by 25 screen.
void ManifestReader::CheckMenu(const toml::table& top, const BookSource& book) {
  std::map<std::string, SourcePoint> seen;
  size_t widest = 0;
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const ChapterSource& chapter = book.chapters[n];
    const std::string& title = chapter.record.Title;
    const std::string what = "chapter " + std::to_string(n + 1);
    widest = std::max(widest, title.size());
    // No title was read for this chapter, and there is no place to tell anything at.
    if (chapter.titleAt.line == 0) continue;
    if (title.empty()) {
      diagnostics_.Warning(path_, chapter.titleAt,
                           "the title of " + what + " is empty: its row of the menu is blank");
      continue;
    }
    if (std::none_of(title.begin(), title.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
      diagnostics_.Warning(path_, chapter.titleAt,
                           "the title of " + what +
                               " has no capital letter: the menu's hot letters are capitals, "
                               "so no letter key reaches it");
    }
    // Titles are compared exactly, case included, and the first place is kept for the notes of all
    // later ones.
    const auto [first, isNew] = seen.emplace(title, chapter.titleAt);
    if (!isNew) {
      diagnostics_.Warning(
          path_, chapter.titleAt,
          what + " has the same title as an earlier chapter: the menu cannot tell them apart",
          {{path_, first->second, "first set here"}});
    }
  }
  const size_t width = widest + 1 + 6;  // the longest title, a blank, the frame, the markers and blanks
  // Looks at the TOML value and not at the header, because the warning needs its place. Without
  // the key, or with a value that is no integer, there is nothing to compare here.
  if (const toml::node* column = top.get("menu_column"); column != nullptr && column->is_integer()) {
    const int64_t x1 = column->as_integer()->get();
    // The last column is x1 + width - 1. With a longest title of 20 the width is 27: column 60
    // would reach 86, and the most that fits is 81 - 27 = 54, which ends at 80. A column of 0 is
    // left out of the test.
    if (x1 > 0 && x1 + static_cast<int64_t>(width) - 1 > 80) {
      WarnAt(*column, "the chapter menu, " + std::to_string(width) +
                          " columns wide for its longest title, would reach "
                          "column " +
                          std::to_string(x1 + static_cast<int64_t>(width) - 1) +
                          ": the screen has 80; at most " + std::to_string(81 - static_cast<int64_t>(width)));
    }
  }
  if (const toml::node* row = top.get("menu_top_row"); row != nullptr && row->is_integer()) {
    const int64_t y1 = row->as_integer()->get();
    // Row 23 is the last that works: frame on 23, one title on 24, frame on 25.
    if (y1 > 23) {
      WarnAt(*row, "the chapter menu's box would start on row " + std::to_string(y1) +
                       ", leaving no row for a title on the 25 rows of the screen: at most 23");
    }
  }
}

// The [[chapter]] tables, at most 250 of them; a [chapter] written for
// [[chapter]] is read as the one chapter all the same.
std::vector<const toml::table*> ManifestReader::ChapterTables(const toml::table& top) {
  const toml::node* chapters = top.get("chapter");
  std::vector<const toml::table*> tables;
  if (chapters == nullptr) {
    // With a misspelt "chapter" the list stays empty without this message, as the misspelling has
    // been told.
    if (topMeant_.count("chapter") == 0)
      ErrorAt(SourcePoint{1, 1}, "a book needs at least one [[chapter]] table");
  } else if (chapters->is_table()) {
    const auto header = SingleBracketHeader(content_, "chapter");
    ErrorAt(header ? *header : At(*chapters),
            "each chapter is a [[chapter]] table: write [[chapter]], with double brackets");
    tables.push_back(chapters->as_table());
  } else if (!chapters->is_array_of_tables() || chapters->as_array()->empty()) {
    ErrorAt(*chapters, "a book needs at least one [[chapter]] table");
  } else {
    for (const toml::node& node : *chapters->as_array()) tables.push_back(node.as_table());
  }
  if (tables.size() > static_cast<size_t>(kMaxChapters)) {
    // Index 250 is chapter 251. It must be told before the resize below removes it; the chapters
    // past the limit are not read, so their mistakes stay untold in this run.
    ErrorAt(*tables[kMaxChapters],
            std::to_string(tables.size()) + " chapters: a book holds at most 250 (this is chapter 251)");
    tables.resize(kMaxChapters);
  }
  return tables;
}

// Runs the steps in the order their shared state needs. Each step after the parsing runs even if
// earlier ones found errors, so the book returned may be incomplete; whether it can be used is
// told by the diagnostics and not by the result.
LoadedManifest ManifestReader::Load() {
  LoadedManifest loaded;
  BookSource& book = loaded.book;
  toml::table top;
  if (!Parse(top)) {
    loaded.inputs = inputs_;
    return loaded;
  }

  // Before ChapterTables and CheckHypertextWords, which both ask topMeant_ whether a missing table
  // was only misspelt.
  topMeant_ = CheckKeys(top, KeyTable::Top, "");
  const std::vector<const toml::table*> chapterTables = ChapterTables(top);
  // Decides three things: whether header keys are allowed, whether chapters need titles, and
  // whether the menu is checked.
  const bool storesHeader = chapterTables.size() > 1;
  ReadHeader(top, book, storesHeader);

  ChapterRecord defaults;
  // The first of three layers: built-in defaults, then [chapter_defaults], then the chapter's own
  // keys. The second must be complete before the loop over the chapters copies it.
  for (const ChapterField& f : kChapterFields) defaults.*f.field = f.byDefault;
  if (const toml::node* d = top.get("chapter_defaults")) {
    if (!d->is_table()) {
      ErrorAt(*d, "'chapter_defaults' must be a table: [chapter_defaults]");
    } else {
      CheckKeys(TableOf(*d), KeyTable::ChapterDefaults, " in [chapter_defaults]");
      ChapterFields(TableOf(*d), defaults);
      defaultFill_ = FillOf(TableOf(*d)).value_or(false);
    }
  }
  size_t number = 0;
  for (const toml::table* table : chapterTables) {
    book.chapters.push_back(Chapter(*table, ++number, storesHeader, defaults));
  }

  if (const toml::node* d = top.get("dictionary")) {
    if (!d->is_table()) {
      ErrorAt(*d, "'dictionary' must be a table: [dictionary]");
    } else {
      book.dictionary = Dictionary(TableOf(*d));
    }
  }
  FontAndLanguage(top, book);
  if (storesHeader) CheckMenu(top, book);
  // Needs all chapters and the dictionary, as it compares the words in both directions.
  CheckHypertextWords(book);
  // After the last text has gone through conversion_, so that what is reported covers the whole
  // book.
  conversion_.ReportReplacements();
  // Copied at the end, as chapters, definitions and the font add their files along the way.
  loaded.inputs = inputs_;
  return loaded;
}

}  // namespace

// Does not throw for mistakes in the manifest: they are in the diagnostics of the conversion, and
// the caller must look there for errors before it uses the book.
LoadedManifest LoadManifest(const std::string& path, Conversion& conversion) {
  return ManifestReader(path, conversion).Load();
}

// For callers that want a book or an exception. The first error in sorted order is thrown,
// formatted as a message; warnings and the list of inputs are dropped.
BookSource LoadManifest(const std::string& path) {
  Diagnostics diagnostics;
  Conversion conversion(diagnostics, false);
  LoadedManifest loaded = LoadManifest(path, conversion);
  for (const Diagnostic& d : diagnostics.Sorted()) {
    if (!d.warning) throw BindError(Format(d));
  }
  // A member of a local variable is not moved by a plain return, so without std::move the whole
  // book would be copied.
  return std::move(loaded.book);
}

}  // namespace quire::bind
