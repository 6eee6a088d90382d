// A chapter's lines as the body of an EPUB content document. Each line is
// first drawn as the reader draws it (the literal, word and highlight marks
// read the same way, code page 437 shown as its Unicode glyphs), then the
// lines go into blocks: a run of lines between blank lines is one block,
// kept as it stands in <pre> when it holds a literal line, box drawing or
// aligned columns, a heading when it is one highlighted line, else a
// paragraph whose lines are joined for reflowing (or kept, line by line, when
// asked or when lines are set in deeper than the first).
// Each hypertext word with a definition becomes a note reference to an
// aside after the text, which links back to the word. The EPUB edition
// calls it for every text chapter.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/records.h"

namespace quire::bind {

// How a cell of a drawn line is coloured.
enum class Ink : uint8_t { Text, Highlight, Word };

// One line as the screen shows it: its characters (code page 437, trailing
// blanks cut) with the ink of each, and the hypertext word it frames.
struct DrawnLine {
  std::string cells;
  std::vector<Ink> inks;
  bool literal = false;
  std::optional<std::string> word;  // as it is looked up
};

// A stored chapter line as DrawLine shows it.
DrawnLine DrawChapterLine(std::string_view stored);

// A definition as its note shows it: the lines the window would show (no
// more than LineCount, trailing lines of one blank left out), or for a
// definition that runs commands its other lines only.
struct NoteDefinition {
  std::string word;  // as stored, code page 437
  std::vector<std::string> lines;
  bool runsCommands = false;
};

// The book's definitions, looked up as the reader looks a word up: letters
// compared without case, the last entry of a word winning.
struct NoteBook {
  std::vector<NoteDefinition> entries;
  // The index of the word's entry, if it has one.
  std::optional<size_t> Find(std::string_view word) const;
};

struct ChapterColours {
  uint8_t textFg = 7, textBg = 0, highlightFg = 15, wordFg = 15, wordBg = 0;
};

ChapterColours ColoursOf(const ChapterRecord& record);

struct XhtmlOptions {
  bool keepLines = false;  // a line per screen line instead of reflowed paragraphs
};

// What a conversion used, for the book's accessibility metadata.
struct XhtmlUse {
  bool glyphPictures = false;  // glyphs given alternative text
};

// The body of a chapter's content document (its <body> element): the title
// as its heading, the text's blocks and the notes of the words it uses.
std::string ChapterBody(const std::string& title, const std::vector<std::string>& lines,
                        const ChapterColours& colours, const NoteBook& notes, const XhtmlOptions& options,
                        XhtmlUse& use);

// Code page 437 bytes as XHTML text: each byte's glyph, escaped.
std::string XhtmlText(std::string_view cp437);

// UTF-8 text escaped for XHTML text and attribute values; a byte that is no
// UTF-8 and a character XML does not allow come out as U+FFFD.
std::string XmlEscaped(std::string_view utf8);

// A whole content document around a body.
std::string XhtmlDocument(const std::string& title, const std::string& language, const std::string& body);

}  // namespace quire::bind
