// Making the EPUB edition; see epub_edition.h. The package document, the
// navigation document, the title page and the stylesheet are written here;
// the chapters' bodies come from epub_xhtml.cpp and the container from
// zip_writer.cpp.
#include "tools/bind/epub_edition.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "system/cp437.h"
#include "tools/bind/epub_xhtml.h"
#include "tools/bind/zip_writer.h"

namespace quire::bind {
namespace {

// Every file of the edition carries the time its ZIP entries do, so that the
// bytes depend on the book alone.
constexpr const char* kModified = "1980-01-01T00:00:00Z";

// The sixteen colours of the PC's text screen.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff",
};

constexpr const char* kContainer =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles>\n"
    "    <rootfile full-path=\"EPUB/package.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  </rootfiles>\n"
    "</container>\n";

// The rules every document shares; the colours follow. Nothing runs past
// the page, as many reading systems cut off what does rather than let it
// scroll: a word longer than the line (a link, a rule of 78 dashes) is
// broken, and a preformatted block keeps its columns where the page is wide
// enough and wraps its lines where it is not, as on a phone.
constexpr const char* kStyleRules =
    "body { margin: 0; padding: 0; overflow-wrap: break-word; }\n"
    ".screen { padding: 0.5em 1em; }\n"
    "h1 { font-size: 1.4em; }\n"
    "h2 { font-size: 1.1em; }\n"
    "pre { font-family: monospace; white-space: pre-wrap; }\n"
    ".lines { white-space: pre-wrap; margin: 0; }\n"
    ".blank { margin: 0; }\n"
    ".highlight, .word { font-weight: bold; }\n"
    ".title { text-align: center; }\n"
    ".notes { padding: 0.5em 1em; border-top: 1px solid; }\n"
    ".note-word { margin-bottom: 0; }\n";

struct Chapter {
  std::string title;  // code page 437
  std::string href;
};

std::string Utf8(const std::string& cp437) { return Cp437ToUtf8(cp437); }

std::string Trimmed(const std::string& text) {
  const size_t from = text.find_first_not_of(' ');
  if (from == std::string::npos) return {};
  return text.substr(from, text.find_last_not_of(' ') - from + 1);
}

// A chapter's title (code page 437). An untitled chapter (a book of one
// needs no title) is named by its number, as its document, its line in the
// contents and the title page's list of chapters left out need words.
std::string ChapterName(const BoundBook& book, size_t n) {
  const std::string title = Trimmed(book.chapters[n].record.Title);
  return title.empty() ? "Chapter " + std::to_string(n + 1) : title;
}

std::string Stylesheet() {
  std::string css = kStyleRules;
  for (size_t i = 0; i < kPalette.size(); ++i) {
    css += ".fg" + std::to_string(i) + " { color: " + kPalette[i] + "; }\n";
    if (i < 8) css += ".bg" + std::to_string(i) + " { background-color: " + kPalette[i] + "; }\n";
  }
  return css;
}

// The definitions as the notes give them.
NoteBook NotesOf(const BoundBook& book) {
  NoteBook notes;
  for (const BoundEntry& e : book.entries) {
    NoteDefinition note;
    note.word = e.entry.Word;
    const size_t count = std::min({size_t{e.entry.LineCount}, e.lines.size(), size_t{kMaxDefinitionLines}});
    std::vector<std::string> shown(e.lines.begin(), e.lines.begin() + static_cast<long>(count));
    auto isCommand = [](const std::string& line) { return line.size() >= 2 && line[1] == '#'; };
    note.runsCommands = std::any_of(shown.begin(), shown.end(), isCommand);
    if (note.runsCommands) {
      shown.erase(std::remove_if(shown.begin(), shown.end(), isCommand), shown.end());
    } else {
      while (!shown.empty() && shown.back() == " ") shown.pop_back();
    }
    note.lines = std::move(shown);
    notes.entries.push_back(std::move(note));
  }
  return notes;
}

// The non-blank title lines, as written (code page 437).
std::vector<std::string> TitleLines(const BoundBook& book) {
  std::vector<std::string> lines;
  if (book.chapters.size() < 2) return lines;
  for (const std::string& line : book.header.TitleLines) {
    if (!Trimmed(line).empty()) lines.push_back(line);
  }
  return lines;
}

// The book's name as its pages show it. It comes from a file's name, which
// may hold any byte but the slash: a control character shows as U+FFFD, so
// that the name stays one line of text, and the blanks around it go.
std::string ShownName(const EpubOptions& options) {
  std::string name;
  for (const char c : options.name) {
    if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
      name += "\uFFFD";
    } else {
      name += c;
    }
  }
  return Trimmed(name);
}

std::string MainTitle(const BoundBook& book, const EpubOptions& options) {
  const std::vector<std::string> lines = TitleLines(book);
  if (!lines.empty()) return UnspacedTitle(Utf8(lines[0]));
  if (std::string name = ShownName(options); !name.empty()) return name;
  const std::string title = book.chapters.empty() ? "" : Trimmed(Utf8(book.chapters[0].record.Title));
  return title.empty() ? "Untitled" : title;
}

std::string Meta(const std::string& property, const std::string& value) {
  return "    <meta property=\"" + property + "\">" + XmlEscaped(value) + "</meta>\n";
}

std::string AccessibilityMetadata(const BoundBook& book, const XhtmlUse& use) {
  std::string out = Meta("schema:accessMode", "textual") + Meta("schema:accessModeSufficient", "textual");
  for (const char* feature : {"structuralNavigation", "tableOfContents", "readingOrder"})
    out += Meta("schema:accessibilityFeature", feature);
  if (use.glyphPictures) out += Meta("schema:accessibilityFeature", "alternativeText");
  out += Meta("schema:accessibilityHazard", "none");
  std::string summary =
      "The text of a book for the Quire reader, chapter by chapter, with headings and a table of contents. "
      "Highlighted text is bold as well as in the book's colours";
  if (!book.entries.empty())
    summary += "; each hypertext word links to its definition, given as a footnote that links back";
  if (use.glyphPictures) summary += "; the screen's picture characters have alternative text";
  out += Meta("schema:accessibilitySummary", summary + ".");
  return out;
}

std::string PackageDocument(const BoundBook& book, const EpubOptions& options,
                            const std::vector<Chapter>& chapters, const XhtmlUse& use) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"book-id\" "
      "xml:lang=\"" +
      XmlEscaped(options.language) +
      "\">\n  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "    <dc:identifier id=\"book-id\">" +
      EpubIdentifier(book) + "</dc:identifier>\n    <dc:title id=\"title\">" +
      XmlEscaped(MainTitle(book, options)) + "</dc:title>\n";
  out += "    <meta refines=\"#title\" property=\"title-type\">main</meta>\n";
  const std::vector<std::string> lines = TitleLines(book);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string id = "subtitle-" + std::to_string(i);
    out += "    <dc:title id=\"" + id + "\">" + XmlEscaped(UnspacedTitle(Utf8(lines[i]))) + "</dc:title>\n";
    out += "    <meta refines=\"#" + id + "\" property=\"title-type\">subtitle</meta>\n";
  }
  out += "    <dc:language>" + XmlEscaped(options.language) + "</dc:language>\n";
  out += Meta("dcterms:modified", kModified);
  out += AccessibilityMetadata(book, use);
  out +=
      "  </metadata>\n  <manifest>\n"
      "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
      "    <item id=\"style\" href=\"style.css\" media-type=\"text/css\"/>\n"
      "    <item id=\"title-page\" href=\"title.xhtml\" media-type=\"application/xhtml+xml\"/>\n";
  for (const Chapter& c : chapters) {
    out += "    <item id=\"" + c.href.substr(0, c.href.find('.')) + "\" href=\"" + c.href +
           "\" media-type=\"application/xhtml+xml\"/>\n";
  }
  out += "  </manifest>\n  <spine>\n    <itemref idref=\"title-page\"/>\n";
  for (const Chapter& c : chapters)
    out += "    <itemref idref=\"" + c.href.substr(0, c.href.find('.')) + "\"/>\n";
  out += "  </spine>\n</package>\n";
  return out;
}

std::string NavigationDocument(const EpubOptions& options, const std::vector<Chapter>& chapters) {
  std::string body =
      "<body>\n<nav epub:type=\"toc\" role=\"doc-toc\" id=\"toc\">\n<h1>Contents</h1>\n<ol>\n"
      "<li><a href=\"title.xhtml\">Title page</a></li>\n";
  for (const Chapter& c : chapters)
    body += "<li><a href=\"" + c.href + "\">" + XhtmlText(c.title) + "</a></li>\n";
  body +=
      "</ol>\n</nav>\n<nav epub:type=\"landmarks\" hidden=\"hidden\">\n<h2>Landmarks</h2>\n<ol>\n"
      "<li><a epub:type=\"titlepage\" href=\"title.xhtml\">Title page</a></li>\n";
  if (!chapters.empty())
    body += "<li><a epub:type=\"bodymatter\" href=\"" + chapters[0].href + "\">" +
            XhtmlText(chapters[0].title) + "</a></li>\n";
  body += "</ol>\n</nav>\n</body>\n";
  return XhtmlDocument("Contents", options.language, body);
}

// A title line as the title screen writes it; one spelt out letter by
// letter is read out as the word it spells.
std::string TitleLine(const std::string& element, const std::string& line) {
  const std::string written = Utf8(Trimmed(line));
  const std::string word = UnspacedTitle(written);
  const std::string label = word == written ? "" : " aria-label=\"" + XmlEscaped(word) + "\"";
  return "<" + element + label + ">" + XmlEscaped(written) + "</" + element + ">\n";
}

std::string TitlePage(const BoundBook& book, const EpubOptions& options,
                      const std::vector<size_t>& commands) {
  const std::vector<std::string> lines = TitleLines(book);
  std::string body = "<body epub:type=\"frontmatter\">\n<section epub:type=\"titlepage\" class=\"title\">\n";
  if (lines.empty()) {
    body += "<h1>" + XmlEscaped(MainTitle(book, options)) + "</h1>\n";
  } else {
    body += TitleLine("h1", lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) body += TitleLine("p", lines[i]);
  }
  if (const std::string name = ShownName(options); !name.empty())
    body += "<p class=\"book-name\">" + XmlEscaped(name) + "</p>\n";
  if (!commands.empty()) {
    body += "<p>Left out of this edition, because they run programs in the reader: ";
    for (size_t i = 0; i < commands.size(); ++i) {
      if (i > 0) body += i + 1 == commands.size() ? " and " : ", ";
      body += "<cite>" + XhtmlText(ChapterName(book, commands[i])) + "</cite>";
    }
    body += ".</p>\n";
  }
  body += "</section>\n</body>\n";
  return XhtmlDocument(MainTitle(book, options), options.language, body);
}

// FNV-1a over the bytes, from the given start.
uint64_t Fnv1a(const std::string& bytes, uint64_t hash) {
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

// Each text with its length, so that no two books run together alike.
void AddField(std::string& out, const std::string& text) { out += std::to_string(text.size()) + ":" + text; }

}  // namespace

bool IsCommandChapter(const BoundChapter& chapter) {
  return !chapter.lines.empty() && !chapter.lines[0].empty() && chapter.lines[0][0] == '#';
}

std::string UnspacedTitle(const std::string& line) {
  std::string text = Trimmed(line);
  // Words apart by two blanks or more, letters of a word by one; a letter
  // is one character, of one or more bytes in UTF-8.
  auto letterEnd = [&text](size_t i) {
    ++i;
    while (i < text.size() && (static_cast<uint8_t>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
  };
  std::string out;
  bool spaced = false;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != ' ') {
      const size_t end = letterEnd(i);
      if (end < text.size() && text[end] != ' ') return text;  // two letters together: not spaced out
      out.append(text, i, end - i);
      i = end;
      continue;
    }
    size_t blanks = 0;
    while (i < text.size() && text[i] == ' ') ++blanks, ++i;
    if (blanks == 1) {
      spaced = true;
    } else {
      out += ' ';
    }
  }
  return spaced ? out : text;
}

std::string EpubIdentifier(const BoundBook& book) {
  std::string text;
  for (const std::string& line : book.header.TitleLines) AddField(text, line);
  for (const BoundChapter& c : book.chapters) {
    AddField(text, c.record.Title);
    const ChapterRecord& r = c.record;
    AddField(text, std::string{static_cast<char>(r.TextFg), static_cast<char>(r.TextBg),
                               static_cast<char>(r.HighlightFg), static_cast<char>(r.HyperFg),
                               static_cast<char>(r.HyperBg)});
    AddField(text, std::to_string(c.lines.size()));
    for (const std::string& line : c.lines) AddField(text, line);
  }
  for (const BoundEntry& e : book.entries) {
    AddField(text, e.entry.Word);
    AddField(text, std::to_string(e.entry.LineCount));
    for (const std::string& line : e.lines) AddField(text, line);
  }
  const uint64_t high = Fnv1a(text, 0xcbf29ce484222325ULL);
  const uint64_t low = Fnv1a(text, high);
  std::array<uint8_t, 16> b{};
  for (int i = 0; i < 8; ++i) {
    b[static_cast<size_t>(i)] = static_cast<uint8_t>(high >> (56 - 8 * i));
    b[static_cast<size_t>(8 + i)] = static_cast<uint8_t>(low >> (56 - 8 * i));
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x80);  // version 8: made by its own scheme
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);  // the RFC's variant
  std::string out = "urn:uuid:";
  char digits[3];
  for (size_t i = 0; i < b.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    std::snprintf(digits, sizeof digits, "%02x", b[i]);
    out += digits;
  }
  return out;
}

std::vector<uint8_t> MakeEpub(const BoundBook& book, const EpubOptions& options) {
  const NoteBook notes = NotesOf(book);
  const XhtmlOptions xhtml{options.keepLines};
  XhtmlUse use;
  std::vector<Chapter> chapters;
  std::vector<size_t> commands;
  std::vector<std::string> documents;
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const BoundChapter& chapter = book.chapters[n];
    if (IsCommandChapter(chapter)) {
      commands.push_back(n);
      continue;
    }
    char href[48];
    std::snprintf(href, sizeof href, "chapter-%03zu.xhtml", n + 1);
    const std::string title = ChapterName(book, n);
    chapters.push_back({title, href});
    const std::string body = ChapterBody(title, chapter.lines, ColoursOf(chapter.record), notes, xhtml, use);
    documents.push_back(XhtmlDocument(Utf8(title), options.language, body));
  }
  ZipWriter zip;
  zip.AddStored("mimetype", "application/epub+zip");
  zip.AddDeflated("META-INF/container.xml", kContainer);
  zip.AddDeflated("EPUB/package.opf", PackageDocument(book, options, chapters, use));
  zip.AddDeflated("EPUB/nav.xhtml", NavigationDocument(options, chapters));
  zip.AddDeflated("EPUB/style.css", Stylesheet());
  zip.AddDeflated("EPUB/title.xhtml", TitlePage(book, options, commands));
  for (size_t i = 0; i < chapters.size(); ++i) zip.AddDeflated("EPUB/" + chapters[i].href, documents[i]);
  return zip.Finish();
}

}  // namespace quire::bind
