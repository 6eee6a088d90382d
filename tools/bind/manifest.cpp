// Reading a book manifest into a BookSource; see manifest.h. Every key is
// checked against the tables of manifest_fields.h; unknown keys are errors,
// so that a misspelt key does not silently fall back to its default.
#include "tools/bind/manifest.h"

#include <filesystem>
#include <optional>
#include <set>
#include <toml++/toml.h>

#include "platform/io_error.h"
#include "platform/os_file.h"
#include "tools/bind/bind_error.h"
#include "tools/bind/manifest_fields.h"
#include "tools/bind/psf_font.h"

namespace quire::bind {
namespace {

constexpr TextLimits kChapterLimits{kMaxChapterLines, kMaxLineLength, "a chapter"};
constexpr TextLimits kDefinitionLimits{kMaxDefinitionLines, kMaxLineLength, "a definition"};

class ManifestReader {
 public:
  explicit ManifestReader(const std::string& path)
      : path_(path), folder_(std::filesystem::path(path).parent_path()) {}

  BookSource Load();

 private:
  TextOrigin At(const toml::node& node) const { return At(node.source()); }
  TextOrigin At(const toml::source_region& region) const {
    return {path_, static_cast<long>(region.begin.line), static_cast<long>(region.begin.column)};
  }
  [[noreturn]] void FailAt(const toml::source_region& region, const std::string& message) const {
    Fail(path_, static_cast<long>(region.begin.line), static_cast<long>(region.begin.column), message);
  }
  [[noreturn]] void FailAt(const toml::node& node, const std::string& message) const {
    FailAt(node.source(), message);
  }
  void Warn(const toml::node& node, const std::string& message) {
    const auto& at = node.source().begin;
    warnings_.push_back(Place(path_, static_cast<long>(at.line), static_cast<long>(at.column)) + ": warning: " +
                        message);
  }

  uint8_t ByteValue(const toml::node& node, const std::string& key, FieldKind kind, uint8_t maxValue) const;
  std::string StringValue(const toml::node& node, const std::string& key) const;
  std::string Cp437Value(const toml::node& node, const std::string& key, size_t maxLength, const char* what,
                         bool allowLineEnd) const;
  TextSource Text(const toml::table& table, const toml::node& owner, const std::string& what,
                  const TextLimits& limits) const;
  void ReadHeader(const toml::table& top, BookSource& book, bool storesHeader) const;
  void ChapterFields(const toml::table& table, ChapterRecord& record) const;
  ChapterSource Chapter(const toml::table& table, size_t number, bool titleRequired,
                        const ChapterRecord& defaults) const;
  DictionarySource Dictionary(const toml::table& table);
  void CheckShownWidth(const EntrySource& entry) const;
  std::string Resolve(const std::string& relative) const { return (folder_ / relative).lexically_normal().string(); }

  std::string path_;
  std::filesystem::path folder_;
  std::vector<std::string> warnings_;
};

const toml::table& TableOf(const toml::node& node) { return *node.as_table(); }

// Letters a..z as capitals, the way the reader compares hypertext words.
std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// The hypertext word of a stored line as the reader finds it: none in a line
// holding a tilde; otherwise the characters between the first two bars, when
// there are at most 29 of them.
std::optional<std::string> LineWord(const std::string& line) {
  if (line.find('~') != std::string::npos) return std::nullopt;
  const size_t first = line.find('|');
  if (first == std::string::npos) return std::nullopt;
  const size_t second = line.find('|', first + 1);
  if (second == std::string::npos || second - first > static_cast<size_t>(kMaxWord)) return std::nullopt;
  return line.substr(first + 1, second - first - 1);
}

// Warns of hypertext words that the dictionary does not define.
void CheckHypertextWords(BookSource& book) {
  std::set<std::string> defined;
  if (book.dictionary) {
    for (const EntrySource& e : book.dictionary->entries) defined.insert(UpperCase(e.word));
  }
  for (const ChapterSource& chapter : book.chapters) {
    const TextSource& text = chapter.text;
    for (size_t i = 0; i < text.lines.size(); ++i) {
      const auto word = LineWord(text.lines[i]);
      if (!word || defined.count(UpperCase(*word)) > 0) continue;
      book.warnings.push_back(Place(text.origin.name, text.origin.line + static_cast<long>(i), 0) +
                              ": warning: hypertext word '" + Cp437BytesToUtf8(*word) +
                              (book.dictionary ? "' is not in the dictionary" : "' but the book has no dictionary"));
    }
  }
}

uint8_t ManifestReader::ByteValue(const toml::node& node, const std::string& key, FieldKind kind,
                                  uint8_t maxValue) const {
  if (kind == FieldKind::Flag && node.is_boolean()) return node.as_boolean()->get() ? 1 : 0;
  if (!node.is_integer()) {
    FailAt(node, "'" + key + "' must be " + (kind == FieldKind::Flag ? "true or false" : "a whole number"));
  }
  const int64_t value = node.as_integer()->get();
  int64_t highest = 255;
  const char* range = "0 to 255";
  switch (kind) {
    case FieldKind::Foreground: highest = 15; range = "a foreground colour, 0 to 15"; break;
    case FieldKind::Background: highest = 7; range = "a background colour, 0 to 7"; break;
    case FieldKind::Choice: highest = maxValue; break;
    case FieldKind::Flag:
    case FieldKind::Byte: break;
  }
  if (value < 0 || value > highest) {
    FailAt(node, "'" + key + "' is " + std::to_string(value) + ": it must be " +
                     (kind == FieldKind::Choice ? "0 to " + std::to_string(highest) : std::string(range)));
  }
  return static_cast<uint8_t>(value);
}

std::string ManifestReader::StringValue(const toml::node& node, const std::string& key) const {
  if (!node.is_string()) FailAt(node, "'" + key + "' must be a string");
  return node.as_string()->get();
}

std::string ManifestReader::Cp437Value(const toml::node& node, const std::string& key, size_t maxLength,
                                       const char* what, bool allowLineEnd) const {
  TextOrigin origin = At(node);
  ++origin.column;  // behind the opening quote
  return StringToCp437(StringValue(node, key), origin, maxLength, what, allowLineEnd);
}

TextSource ManifestReader::Text(const toml::table& table, const toml::node& owner, const std::string& what,
                                const TextLimits& limits) const {
  const toml::node* file = table.get("file");
  const toml::node* text = table.get("text");
  if ((file == nullptr) == (text == nullptr)) {
    FailAt(owner, what + " needs exactly one of 'file' (a UTF-8 text file) and 'text' (the text itself)");
  }
  TextSource source;
  std::string utf8;
  if (file != nullptr) {
    source.origin = {Resolve(StringValue(*file, "file")), 1, 1};
    utf8 = ReadSourceFile(source.origin.name);
  } else {
    source.origin = {path_ + " (" + what + ")", 1, 1};
    utf8 = StringValue(*text, "text");
  }
  source.lines = TextToLines(utf8, source.origin, limits);
  return source;
}

void ManifestReader::ReadHeader(const toml::table& top, BookSource& book, bool storesHeader) const {
  BookHeader& header = book.header;
  for (const HeaderField& f : kHeaderFields) header.*f.field = f.byDefault;
  for (auto&& [key, node] : top) {
    const std::string name(key.str());
    if (name == "chapter" || name == "chapter_defaults" || name == "dictionary" || name == "font") continue;
    const HeaderField* field = nullptr;
    for (const HeaderField& f : kHeaderFields) {
      if (name == f.key) field = &f;
    }
    if (field == nullptr && name != "title_lines" && name != "opening_command" && name != "closing_command") {
      FailAt(key.source(), "unknown key '" + name + "'");
    }
    if (!storesHeader) {
      FailAt(key.source(), "a book of one chapter stores no book header, so '" + name +
                               "' cannot be set (the title screen, menu and commands need two or more chapters)");
    }
    if (field != nullptr) {
      header.*field->field = ByteValue(node, name, field->kind, field->maxValue);
    } else if (name == "title_lines") {
      const toml::array* lines = node.as_array();
      if (lines == nullptr) FailAt(node, "'title_lines' must be a list of up to 3 strings");
      if (lines->size() > header.TitleLines.size()) FailAt(node, "'title_lines' holds at most 3 lines");
      for (size_t i = 0; i < lines->size(); ++i) {
        const std::string what = "title line " + std::to_string(i + 1);
        header.TitleLines[i] = Cp437Value(*lines->get(i), "title_lines", kMaxTitleLine, what.c_str(), true);
      }
    } else if (name == "opening_command") {
      header.OpeningCommand = Cp437Value(node, name, kMaxTitleLine, "the opening command", true);
    } else {
      header.ClosingCommand = Cp437Value(node, name, kMaxTitleLine, "the closing command", true);
    }
  }
}

void ManifestReader::ChapterFields(const toml::table& table, ChapterRecord& record) const {
  for (const ChapterField& f : kChapterFields) {
    if (const toml::node* node = table.get(f.key)) record.*f.field = ByteValue(*node, f.key, f.kind, 0);
  }
}

ChapterSource ManifestReader::Chapter(const toml::table& table, size_t number, bool titleRequired,
                                      const ChapterRecord& defaults) const {
  for (auto&& [key, node] : table) {
    const std::string name(key.str());
    bool known = name == "title" || name == "file" || name == "text";
    for (const ChapterField& f : kChapterFields) known = known || name == f.key;
    if (!known) FailAt(key.source(), "unknown key '" + name + "' in chapter " + std::to_string(number));
  }
  ChapterSource chapter;
  chapter.record = defaults;
  const std::string what = "chapter " + std::to_string(number);
  if (const toml::node* title = table.get("title")) {
    chapter.record.Title = Cp437Value(*title, "title", kMaxChapterTitle, "a chapter title", true);
  } else if (titleRequired) {
    FailAt(table, what + " has no 'title': the chapter menu shows it");
  }
  ChapterFields(table, chapter.record);
  chapter.text = Text(table, table, what + " text", kChapterLimits);
  return chapter;
}

// A definition that is shown must fit the window inside the screen; one
// that runs commands is never shown, and its lines may be longer.
void ManifestReader::CheckShownWidth(const EntrySource& entry) const {
  const std::vector<std::string>& lines = entry.definition.lines;
  if (IsCommandDefinition(entry)) return;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() <= static_cast<size_t>(kMaxDefinitionWidth)) continue;
    Fail(entry.definition.origin.name, entry.definition.origin.line + static_cast<long>(i), kMaxDefinitionWidth + 1,
         "line of " + std::to_string(lines[i].size()) + " characters: the definition window shows at most 78");
  }
}

DictionarySource ManifestReader::Dictionary(const toml::table& table) {
  DictionarySource dictionary;
  dictionary.WindowFg = kDefaultWindowFg;
  dictionary.WindowBg = kDefaultWindowBg;
  for (auto&& [key, node] : table) {
    const std::string name(key.str());
    if (name == "window_fg") {
      dictionary.WindowFg = ByteValue(node, name, FieldKind::Foreground, 0);
    } else if (name == "window_bg") {
      dictionary.WindowBg = ByteValue(node, name, FieldKind::Background, 0);
    } else if (name != "entry") {
      FailAt(key.source(), "unknown key '" + name + "' in [dictionary]");
    }
  }
  const toml::node* entries = table.get("entry");
  if (entries == nullptr) return dictionary;
  if (!entries->is_array_of_tables()) FailAt(*entries, "'entry' must be [[dictionary.entry]] tables");
  std::set<std::string> seen;
  size_t number = 0;
  for (const toml::node& node : *entries->as_array()) {
    ++number;
    if (number > static_cast<size_t>(kMaxDictionaryEntries)) {
      FailAt(node, "entry " + std::to_string(number) + " is one too many: a dictionary holds at most 1,500 entries");
    }
    const toml::table& t = TableOf(node);
    for (auto&& [key, value] : t) {
      const std::string name(key.str());
      if (name != "word" && name != "file" && name != "text" && name != "line_count" && name != "width") {
        FailAt(key.source(), "unknown key '" + name + "' in dictionary entry " + std::to_string(number));
      }
    }
    EntrySource entry;
    entry.origin = At(node);
    const toml::node* word = t.get("word");
    if (word == nullptr) FailAt(node, "dictionary entry " + std::to_string(number) + " has no 'word'");
    entry.word = Cp437Value(*word, "word", kMaxWord, "a dictionary word", false);
    if (entry.word.empty()) FailAt(*word, "the word of dictionary entry " + std::to_string(number) + " is empty");
    if (entry.word.size() == static_cast<size_t>(kMaxWord)) {
      Warn(*word, "a word of 30 characters cannot be marked in a text: the reader takes at most 29 between bars");
    }
    if (const toml::node* n = t.get("line_count")) {
      entry.lineCount = ByteValue(*n, "line_count", FieldKind::Choice, kMaxDefinitionLines);
    }
    if (const toml::node* w = t.get("width")) {
      entry.width = ByteValue(*w, "width", FieldKind::Choice, kMaxDefinitionWidth);
    }
    entry.definition = Text(t, node, "definition of '" + Cp437BytesToUtf8(entry.word) + "'", kDefinitionLimits);
    CheckShownWidth(entry);
    if (!seen.insert(UpperCase(entry.word)).second) {
      Warn(*word, "'" + Cp437BytesToUtf8(entry.word) +
                      "' is in the dictionary twice: the reader finds the last of them");
    }
    dictionary.entries.push_back(std::move(entry));
  }
  return dictionary;
}

BookSource ManifestReader::Load() {
  const std::string content = ReadSourceFile(path_);
  toml::table top;
  try {
    top = toml::parse(content, path_);
  } catch (const toml::parse_error& e) {
    Fail(path_, static_cast<long>(e.source().begin.line), static_cast<long>(e.source().begin.column),
         std::string(e.description()));
  }

  BookSource book;
  const toml::node* chapters = top.get("chapter");
  if (chapters == nullptr || !chapters->is_array_of_tables() || chapters->as_array()->empty()) {
    Fail(path_, chapters != nullptr ? static_cast<long>(chapters->source().begin.line) : 0, 0,
         "a book needs at least one [[chapter]] table");
  }
  const toml::array& chapterList = *chapters->as_array();
  if (chapterList.size() > static_cast<size_t>(kMaxChapters)) {
    FailAt(*chapterList.get(kMaxChapters), std::to_string(chapterList.size()) +
                                               " chapters: a book holds at most 250 (this is chapter 251)");
  }
  const bool storesHeader = chapterList.size() > 1;
  ReadHeader(top, book, storesHeader);

  ChapterRecord defaults;
  for (const ChapterField& f : kChapterFields) defaults.*f.field = f.byDefault;
  if (const toml::node* d = top.get("chapter_defaults")) {
    if (!d->is_table()) FailAt(*d, "'chapter_defaults' must be a table");
    for (auto&& [key, node] : TableOf(*d)) {
      bool known = false;
      for (const ChapterField& f : kChapterFields) known = known || key.str() == f.key;
      if (!known) FailAt(key.source(), "unknown key '" + std::string(key.str()) + "' in [chapter_defaults]");
    }
    ChapterFields(TableOf(*d), defaults);
  }
  size_t number = 0;
  for (const toml::node& node : chapterList) {
    book.chapters.push_back(Chapter(TableOf(node), ++number, storesHeader, defaults));
  }

  if (const toml::node* d = top.get("dictionary")) {
    if (!d->is_table()) FailAt(*d, "'dictionary' must be a table");
    book.dictionary = Dictionary(TableOf(*d));
  }
  if (const toml::node* f = top.get("font")) {
    const std::string fontPath = Resolve(StringValue(*f, "font"));
    const std::string bytes = ReadSourceFile(fontPath);
    book.font = FontFromPsf(std::vector<uint8_t>(bytes.begin(), bytes.end()), fontPath);
  }
  book.warnings = warnings_;
  CheckHypertextWords(book);
  return book;
}

}  // namespace

std::string ReadSourceFile(const std::string& path) {
  try {
    return ReadWholeFile(path);
  } catch (const IoError& e) {
    Fail(path, 0, 0, std::string("cannot be read: ") + e.what());
  }
}

BookSource LoadManifest(const std::string& path) { return ManifestReader(path).Load(); }

}  // namespace quire::bind
