// What the hypertext lookup and the definition window use: the display,
// the arena their buffers come from, the book (its file and where its
// dictionary is), the dictionary state of one lookup, the pick list's look,
// the book's screen font (shown again after a definition), and the command
// runner for a definition's command lines. Built by the reader's one owner
// of that state; every member names state that outlives the lookup.
#pragma once

#include "external/command_runner.h"

namespace quire {

class Arena;
struct BookContext;
struct DictionaryState;
struct FontState;
struct PickListSettings;
struct Toolkit;

struct LookupContext {
  Toolkit& tk;
  Arena& arena;
  BookContext& book;
  DictionaryState& dictionary;
  const PickListSettings& pickList;
  FontState& font;
  CommandRunner commands;
};

}  // namespace quire
