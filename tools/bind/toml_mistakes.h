// A TOML syntax error of the manifest in the author's words: where the
// mistake is (the bracket or quote left open, not the line where the parser
// gave up; the key set twice and where it was set first) and what to write
// instead (quote a string, comments start with '#', true in small letters,
// save the file as UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/bind/diagnostics.h"

namespace quire::bind {

struct TomlMistake {
  SourcePoint at;
  std::string message;
  std::optional<SourcePoint> firstSet;  // for something set twice: where it was set first
};

// The parser's description and place of its error, in the document.
TomlMistake ExplainTomlError(std::string_view description, SourcePoint at, std::string_view document);

}  // namespace quire::bind
