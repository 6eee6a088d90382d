// A chapter's lines into XHTML; see epub_xhtml.h. The marks are read with
// the viewer's own definitions (the literal line, the bars of a word), so
// that a line shows here as it does on the screen.
#include "tools/bind/epub_xhtml.h"

#include <algorithm>
#include <map>

#include "book/format.h"
#include "system/cp437.h"
#include "system/text.h"
#include "viewer/line_text.h"

namespace quire::bind {
namespace {

constexpr size_t kColumns = 80;

// A blank run this long inside a line lines up columns: the line is kept as
// it stands.
constexpr size_t kColumnGap = 3;

// The glyphs below 32 (and 127) that picture a thing rather than write a
// letter, and what they picture, for their alternative text.
struct GlyphPicture {
  uint8_t byte;
  const char* name;
};
constexpr GlyphPicture kGlyphPictures[] = {
    {1, "smiling face"},
    {2, "dark smiling face"},
    {3, "heart"},
    {4, "diamond"},
    {5, "club"},
    {6, "spade"},
    {8, "inverse bullet"},
    {9, "circle"},
    {10, "inverse circle"},
    {11, "male sign"},
    {12, "female sign"},
    {13, "musical note"},
    {14, "musical notes"},
    {15, "sun"},
    {16, "pointer right"},
    {17, "pointer left"},
    {18, "arrow up and down"},
    {22, "bar"},
    {23, "arrow up and down with base"},
    {24, "arrow up"},
    {25, "arrow down"},
    {26, "arrow right"},
    {27, "arrow left"},
    {28, "right angle"},
    {29, "arrow left and right"},
    {30, "triangle up"},
    {31, "triangle down"},
    {127, "house"},
};

const char* PictureName(uint8_t byte) {
  for (const GlyphPicture& g : kGlyphPictures) {
    if (g.byte == byte) return g.name;
  }
  return nullptr;
}

constexpr char32_t kReplacementCharacter = 0xFFFD;

// Whether XML allows the character in a document: a text that comes from
// outside the book, such as a file's name, may hold bytes that are no UTF-8
// or control characters, which would leave the document unreadable.
bool IsXmlCharacter(std::optional<char32_t> c) {
  if (!c) return false;
  if (*c < 0x20) return *c == '\t' || *c == '\n' || *c == '\r';
  return *c != 0xFFFE && *c != 0xFFFF;
}

// Code page 437's box drawing and block characters.
bool IsBoxDrawing(uint8_t byte) { return byte >= 0xB0 && byte <= 0xDF; }

void TrimTrailingBlanks(DrawnLine& line) {
  while (!line.cells.empty() && line.cells.back() == ' ') {
    line.cells.pop_back();
    line.inks.pop_back();
  }
}

// The line cut to the screen's width, its trailing blanks cut.
DrawnLine Finished(DrawnLine line) {
  if (line.cells.size() > kColumns) {
    line.cells.resize(kColumns);
    line.inks.resize(kColumns);
  }
  TrimTrailingBlanks(line);
  return line;
}

// A definition line as the window writes it: as it stands.
DrawnLine PlainLine(std::string_view stored) {
  DrawnLine line;
  line.cells = std::string(stored);
  line.inks.assign(line.cells.size(), Ink::Text);
  return Finished(std::move(line));
}

bool IsBlank(const DrawnLine& line) { return !line.literal && line.cells.empty(); }

// Kept as it stands: literal, box drawing, or columns lined up with blanks.
bool IsPreformatted(const DrawnLine& line) {
  if (line.literal) return true;
  if (std::any_of(line.cells.begin(), line.cells.end(),
                  [](char c) { return IsBoxDrawing(static_cast<uint8_t>(c)); }))
    return true;
  const size_t start = line.cells.find_first_not_of(' ');
  if (start == std::string::npos) return false;
  return line.cells.find(std::string(kColumnGap, ' '), start) != std::string::npos;
}

// One line whose every visible cell is highlighted.
bool IsHeading(const std::vector<DrawnLine>& block) {
  if (block.size() != 1 || block[0].literal || block[0].word) return false;
  const DrawnLine& line = block[0];
  bool any = false;
  for (size_t i = 0; i < line.cells.size(); ++i) {
    if (line.cells[i] == ' ') continue;
    if (line.inks[i] != Ink::Highlight) return false;
    any = true;
  }
  return any;
}

// Where a line's text starts; a word that starts it starts at its bar,
// which shows as the blank before the word.
size_t Indent(const DrawnLine& line) {
  const size_t start = line.cells.find_first_not_of(' ');
  return start != std::string::npos && start > 0 && line.inks[start] == Ink::Word ? start - 1 : start;
}

// The text's own margin: the least indent of its lines.
size_t Margin(const std::vector<DrawnLine>& lines) {
  size_t margin = std::string::npos;
  for (const DrawnLine& line : lines) {
    if (!line.literal && !line.cells.empty()) margin = std::min(margin, Indent(line));
  }
  return margin;
}

// Lines a reflowing reader may join: all but the first at the text's
// margin, the first there or further in (a paragraph's first-line indent).
// Lines set in from the margin, such as commands or examples, keep their
// lines.
bool IsProse(const std::vector<DrawnLine>& block, size_t margin) {
  if (block.size() == 1) return Indent(block[0]) == margin;
  if (Indent(block[0]) < margin) return false;
  return std::all_of(block.begin() + 1, block.end(),
                     [margin](const DrawnLine& l) { return Indent(l) == margin; });
}

std::string Colour(const char* kind, unsigned colour) { return kind + std::to_string(colour); }

// Writes the blocks of one text, and the notes its words refer to.
class BodyWriter {
 public:
  BodyWriter(const ChapterColours& colours, const NoteBook& notes, const XhtmlOptions& options, XhtmlUse& use)
      : colours_(colours), notes_(notes), options_(options), use_(use) {}

  void Blocks(std::string& out, const std::vector<DrawnLine>& lines, bool headings);
  void Notes(std::string& out);

 private:
  void Block(std::string& out, const std::vector<DrawnLine>& block, size_t margin, bool headings);
  void Cells(std::string& out, const DrawnLine& line, size_t from, size_t to);
  void Run(std::string& out, const DrawnLine& line, Ink ink, std::string_view cells);
  void Glyphs(std::string& out, std::string_view cells);

  const ChapterColours& colours_;
  const NoteBook& notes_;
  const XhtmlOptions& options_;
  XhtmlUse& use_;
  bool joining_ = false;            // in a paragraph being joined, where a run of blanks is one
  bool afterBlank_ = false;         // the last character written was a blank
  std::vector<size_t> used_;        // the entries referred to, in order of first use
  std::map<size_t, int> refCount_;  // references made to each
};

void BodyWriter::Blocks(std::string& out, const std::vector<DrawnLine>& lines, bool headings) {
  const size_t margin = Margin(lines);
  size_t blanks = 0;
  bool first = true;
  std::vector<DrawnLine> block;
  auto flush = [&] {
    if (block.empty()) return;
    // Kept lines keep the blank lines between blocks too.
    if (options_.keepLines && !first) {
      for (size_t i = 1; i < blanks; ++i) out += "<p class=\"blank\">&#160;</p>\n";
    }
    Block(out, block, margin, headings);
    block.clear();
    first = false;
    blanks = 0;
  };
  for (const DrawnLine& line : lines) {
    if (IsBlank(line)) {
      flush();
      ++blanks;
    } else {
      block.push_back(line);
    }
  }
  flush();
}

void BodyWriter::Block(std::string& out, const std::vector<DrawnLine>& block, size_t margin, bool headings) {
  if (std::any_of(block.begin(), block.end(), IsPreformatted)) {
    out += "<pre>";
    for (size_t i = 0; i < block.size(); ++i) {
      if (i > 0) out += "\n";
      Cells(out, block[i], 0, block[i].cells.size());
    }
    out += "</pre>\n";
    return;
  }
  if (headings && IsHeading(block)) {
    const DrawnLine& line = block[0];
    out += "<h2>";
    Cells(out, line, line.cells.find_first_not_of(' '), line.cells.size());
    out += "</h2>\n";
    return;
  }
  const bool keep = options_.keepLines || !IsProse(block, margin);
  out += keep ? "<p class=\"lines\">" : "<p>";
  joining_ = !keep;
  afterBlank_ = false;
  for (size_t i = 0; i < block.size(); ++i) {
    const DrawnLine& line = block[i];
    if (keep) {
      if (i > 0) out += "<br/>";
      Cells(out, line, 0, line.cells.size());
    } else {
      if (i > 0) out += " ";
      Cells(out, line, line.cells.find_first_not_of(' '), line.cells.size());
    }
  }
  joining_ = false;
  out += "</p>\n";
}

void BodyWriter::Cells(std::string& out, const DrawnLine& line, size_t from, size_t to) {
  while (from < to) {
    size_t end = from;
    while (end < to && line.inks[end] == line.inks[from]) ++end;
    Run(out, line, line.inks[from], std::string_view(line.cells).substr(from, end - from));
    from = end;
  }
}

void BodyWriter::Run(std::string& out, const DrawnLine& line, Ink ink, std::string_view cells) {
  if (ink == Ink::Text) {
    Glyphs(out, cells);
    return;
  }
  if (ink == Ink::Highlight) {
    out += "<span class=\"highlight " + Colour("fg", colours_.highlightFg) + "\">";
    Glyphs(out, cells);
    out += "</span>";
    return;
  }
  const std::string classes =
      "word " + Colour("fg", colours_.wordFg) + " " + Colour("bg", colours_.wordBg & 7u);
  const std::optional<size_t> entry = line.word ? notes_.Find(*line.word) : std::nullopt;
  if (!entry) {
    out += "<span class=\"" + classes + "\">";
    Glyphs(out, cells);
    out += "</span>";
    return;
  }
  const std::string number = std::to_string(*entry + 1);
  if (refCount_[*entry]++ == 0) used_.push_back(*entry);
  out += "<a epub:type=\"noteref\" role=\"doc-noteref\" class=\"" + classes + "\" id=\"ref-" + number + "-" +
         std::to_string(refCount_[*entry]) + "\" href=\"#note-" + number + "\">";
  Glyphs(out, cells);
  out += "</a>";
}

void BodyWriter::Glyphs(std::string& out, std::string_view cells) {
  for (const char c : cells) {
    const auto byte = static_cast<uint8_t>(c);
    if (const char* name = PictureName(byte)) {
      out += "<span role=\"img\" aria-label=\"" + std::string(name) + "\">" +
             XhtmlText(std::string_view(&c, 1)) + "</span>";
      use_.glyphPictures = true;
    } else if (!(joining_ && c == ' ' && afterBlank_)) {
      out += XhtmlText(std::string_view(&c, 1));
    }
    afterBlank_ = c == ' ';
  }
}

// A link back to each place the word is used, so that a reader who came
// from any of them can return there.
void BackLinks(std::string& out, const std::string& number, int uses) {
  auto link = [&](int use, const std::string& text, const std::string& label) {
    return "<a href=\"#ref-" + number + "-" + std::to_string(use) + "\" role=\"doc-backlink\"" + label + ">" +
           text + "</a>";
  };
  if (uses == 1) {
    out += "<p class=\"back\">" + link(1, "Back to the text", "") + "</p>\n";
    return;
  }
  out += "<p class=\"back\">Back to the text:";
  for (int use = 1; use <= uses; ++use) {
    const std::string n = std::to_string(use);
    out += " " +
           link(use, n, " aria-label=\"Back to the text, place " + n + " of " + std::to_string(uses) + "\"");
  }
  out += "</p>\n";
}

void BodyWriter::Notes(std::string& out) {
  if (used_.empty()) return;
  out += "<section class=\"notes\" aria-label=\"Definitions\">\n";
  for (const size_t entry : used_) {
    const NoteDefinition& note = notes_.entries[entry];
    const std::string number = std::to_string(entry + 1);
    out += "<aside epub:type=\"footnote\" role=\"doc-footnote\" id=\"note-" + number + "\">\n";
    out += "<p class=\"note-word\"><dfn>" + XhtmlText(note.word) + "</dfn></p>\n";
    std::vector<DrawnLine> lines;
    for (const std::string& text : note.lines) lines.push_back(PlainLine(text));
    if (std::all_of(lines.begin(), lines.end(), IsBlank)) {
      out += note.runsCommands ? "<p>In the reader, this word runs a program.</p>\n" : "<p></p>\n";
    } else {
      Blocks(out, lines, false);
    }
    BackLinks(out, number, refCount_.at(entry));
    out += "</aside>\n";
  }
  out += "</section>\n";
}

}  // namespace

DrawnLine DrawChapterLine(std::string_view stored) {
  DrawnLine line;
  std::string work(stored);
  if (work.find(kLiteralMark) != std::string::npos) {
    line.literal = true;
    line.cells = LiteralLineText(work);
    line.inks.assign(line.cells.size(), Ink::Text);
    return Finished(std::move(line));
  }
  // The bars turn into blanks; the word is drawn over the blank before it,
  // at its column once back-quotes, which take none, are left out.
  std::optional<size_t> wordAt;
  std::string word;
  if (const std::optional<WordBars> bars = FindWordBars(work)) {
    work[bars->first] = ' ';
    if (bars->second) {
      work[*bars->second] = ' ';
      word = work.substr(bars->first + 1, *bars->second - bars->first - 1);
      wordAt =
          bars->first - static_cast<size_t>(std::count(
                            work.begin(), work.begin() + static_cast<long>(bars->first), kHighlightMark));
    }
  }
  bool highlight = false;
  for (const char c : work) {
    if (c == kHighlightMark) {
      highlight = !highlight;
      continue;
    }
    line.cells.push_back(c);
    line.inks.push_back(highlight ? Ink::Highlight : Ink::Text);
  }
  if (wordAt && !word.empty()) {
    line.word = word;
    const std::string drawn = " " + word + " ";
    for (size_t i = 0; i < drawn.size() && *wordAt + i < kColumns; ++i) {
      const size_t column = *wordAt + i;
      if (column >= line.cells.size()) {
        line.cells.resize(column + 1, ' ');
        line.inks.resize(column + 1, Ink::Text);
      }
      line.cells[column] = drawn[i];
      // The blanks that frame the word stay out of its link.
      line.inks[column] = i == 0 || i + 1 == drawn.size() ? Ink::Text : Ink::Word;
    }
  }
  return Finished(std::move(line));
}

std::optional<size_t> NoteBook::Find(std::string_view word) const {
  const std::string wanted = UpperCase(word);
  std::optional<size_t> found;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (UpperCase(entries[i].word) == wanted) found = i;
  }
  return found;
}

ChapterColours ColoursOf(const ChapterRecord& record) {
  return {static_cast<uint8_t>(record.TextFg & 15), static_cast<uint8_t>(record.TextBg & 7),
          static_cast<uint8_t>(record.HighlightFg & 15), static_cast<uint8_t>(record.HyperFg & 15),
          static_cast<uint8_t>(record.HyperBg & 7)};
}

std::string ChapterBody(const std::string& title, const std::vector<std::string>& lines,
                        const ChapterColours& colours, const NoteBook& notes, const XhtmlOptions& options,
                        XhtmlUse& use) {
  std::vector<DrawnLine> drawn;
  drawn.reserve(lines.size());
  for (const std::string& line : lines) drawn.push_back(DrawChapterLine(line));
  BodyWriter writer(colours, notes, options, use);
  std::string out =
      "<body epub:type=\"bodymatter\">\n<section epub:type=\"chapter\" role=\"doc-chapter\" class=\"screen " +
      Colour("fg", colours.textFg) + " " + Colour("bg", colours.textBg) + "\">\n";
  out += "<h1>" + XhtmlText(title) + "</h1>\n";
  writer.Blocks(out, drawn, true);
  out += "</section>\n";
  writer.Notes(out);
  out += "</body>\n";
  return out;
}

std::string XhtmlText(std::string_view cp437) { return XmlEscaped(Cp437ToUtf8(cp437)); }

std::string XmlEscaped(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t pos = 0; pos < utf8.size();) {
    const size_t at = pos;
    const std::optional<char32_t> c = DecodeUtf8(utf8, pos);
    if (!IsXmlCharacter(c)) {
      AppendUtf8(out, kReplacementCharacter);
      continue;
    }
    switch (*c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.append(utf8.substr(at, pos - at));
    }
  }
  return out;
}

std::string XhtmlDocument(const std::string& title, const std::string& language, const std::string& body) {
  const std::string lang = XmlEscaped(language);
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"" +
         lang + "\" xml:lang=\"" + lang + "\">\n<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
         XmlEscaped(title) +
         "</title>\n<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\"/>\n</head>\n" + body +
         "</html>\n";
}

}  // namespace quire::bind
