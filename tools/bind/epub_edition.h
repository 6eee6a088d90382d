// The EPUB edition of a book: an EPUB 3 publication made from a book read
// back from its file (BoundBook), for e-readers. Its title page holds the
// title lines and the book's name, and names the chapters left out because
// they run programs; the navigation document lists the chapters in menu
// order; each text chapter is one content document (epub_xhtml.h) whose
// hypertext words are notes. Its files, their order and their times are
// fixed and its identifier comes from the book's text, so the same book
// always gives the same bytes. quire-bind's epub command and its --epub flag
// make it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/bind/bound_book.h"

namespace quire::bind {

inline constexpr const char* kDefaultLanguage = "en";

struct EpubOptions {
  std::string name;                         // the book's name, on its title page
  std::string language = kDefaultLanguage;  // a BCP 47 language tag
  bool keepLines = false;                   // lines as on the screen, not reflowed paragraphs
};

// The whole EPUB file.
std::vector<uint8_t> MakeEpub(const BoundBook& book, const EpubOptions& options);

// The identifier of the book's text: a UUID (version 8, made from a hash of
// the title lines, the chapters' titles, colours and lines and the
// definitions) as "urn:uuid:...".
std::string EpubIdentifier(const BoundBook& book);

// Whether a chapter runs a program instead of showing text: its first line
// starts with '#', as the chapter menu reads it.
bool IsCommandChapter(const BoundChapter& chapter);

// A title line written with its letters spaced out ("Q U I R E") as the
// word it spells ("QUIRE"); any other line trimmed.
std::string UnspacedTitle(const std::string& line);

}  // namespace quire::bind
