// A book as its author gave it, checked and converted: the BookHeader, the
// chapters with their settings and code page 437 lines, the dictionary and
// the font. The manifest loader fills it; the layout packs it into a book.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "book/records.h"
#include "tools/bind/text_source.h"

namespace quire::bind {

struct TextSource {
  TextOrigin origin;                    // for messages
  std::vector<std::string> lines;       // code page 437 bytes, none holding 234
  std::vector<SourcePoint> lineStarts;  // where each line starts in origin.name
  std::vector<SourcePoint> firstLine;   // where each byte of the first line comes from
  std::vector<SourcePoint> firstBars;   // where each line's first bar is ({} for none)
};

struct ChapterSource {
  ChapterRecord record;  // Title, flags and colours; the rest is filled by the layout
  TextSource text;
  SourcePoint titleAt;  // its title in the manifest ({} when it has none)
};

struct EntrySource {
  std::string word;  // code page 437
  TextSource definition;
  std::optional<uint8_t> lineCount;  // derived from the definition when not given
  std::optional<uint8_t> width;
  TextOrigin origin;   // the entry in the manifest
  SourcePoint wordAt;  // its word in the manifest
};

// Whether a definition runs commands instead of being shown: one of the
// lines the window would consider (LineCount of them) has '#' as its
// second character.
bool IsCommandDefinition(const EntrySource& entry);

// The Width stored for a definition: as given, else its longest line (for a
// command definition, which is never shown, at most the window's 78).
uint8_t DefinitionWidth(const EntrySource& entry);

struct DictionarySource {
  uint8_t WindowFg = 0;
  uint8_t WindowBg = 0;
  std::vector<EntrySource> entries;
};

struct BookSource {
  BookHeader header;  // stored for books of two or more chapters only
  std::vector<ChapterSource> chapters;
  std::optional<DictionarySource> dictionary;
  std::optional<std::vector<uint8_t>> font;  // the 4096-byte block
  // The language the book is written in, a BCP 47 tag: not stored in the
  // book, it is for the editions made from the manifest (EPUB and web).
  std::string language = "en";
};

}  // namespace quire::bind
