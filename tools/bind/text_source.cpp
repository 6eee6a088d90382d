// UTF-8 texts into code page 437 lines and back; see text_source.h.
#include "tools/bind/text_source.h"

#include <algorithm>
#include <cstdio>

#include "book/format.h"
#include "book/records.h"
#include "system/cp437.h"
#include "tools/bind/bind_error.h"

namespace quire::bind {
namespace {

// The characters word processors put in for plain ones, and the code page
// 437 text to write instead.
struct Pasted {
  char32_t c;
  const char* plain;
};
constexpr Pasted kPasted[] = {
    {U'\u2014', "-"}, {U'\u2013', "-"},   {U'\u201C', "\""},  {U'\u201D', "\""}, {U'\u2018', "'"},
    {U'\u2019', "'"}, {U'\u2026', "..."}, {U'\u20AC', "EUR"}, {U'\u00A0', " "},
};

const Pasted* FindPasted(char32_t c) {
  for (const Pasted& p : kPasted) {
    if (p.c == c) return &p;
  }
  return nullptr;
}

std::string CodePointName(char32_t c) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(c));
  if (c == U'\u00A0') return std::string("a non-breaking space (") + hex + ")";
  std::string name;
  if (c >= 0x20 && c != 0x7F) {
    name = "'";
    AppendUtf8(name, c);
    name += "' ";
  }
  return name + "(" + hex + ")";
}

// Tab stops of a text line: every 8 characters.
constexpr size_t kTabWidth = 8;

// Where the bytes of one line of a text lie in its file.
class LinePlaces {
 public:
  LinePlaces(const TextOrigin& origin, std::string_view text, size_t skipped, size_t lineIndex,
             size_t lineStart)
      : origin_(origin), text_(text), skipped_(skipped), lineIndex_(lineIndex), lineStart_(lineStart) {}

  // The place of the character at byte `offset` of the text.
  SourcePoint At(size_t offset) const {
    if (origin_.places && offset + skipped_ < origin_.places->size())
      return (*origin_.places)[offset + skipped_];
    long column = lineIndex_ == 0 ? origin_.column : 1;
    for (size_t i = lineStart_; i < offset && i < text_.size(); ++i) {
      if ((static_cast<uint8_t>(text_[i]) & 0xC0) != 0x80) ++column;
    }
    return {origin_.line + static_cast<long>(lineIndex_), column};
  }

 private:
  const TextOrigin& origin_;
  std::string_view text_;
  size_t skipped_;  // bytes of a byte-order mark before the text
  size_t lineIndex_;
  size_t lineStart_;
};

struct ConvertedLine {
  std::string bytes;
  std::vector<size_t> offsets;  // the text offset of the character each byte comes from
  bool failed = false;
  bool lengthened = false;  // --ascii-fallback put in more characters than it took out
};

// Said of a line or string made too long by --ascii-fallback.
std::string LengthenedNote(const ConvertedLine& line) {
  return line.lengthened
             ? " (--ascii-fallback made it longer: '...' stands for an ellipsis and 'EUR' for a euro sign)"
             : "";
}

// What is wrong with a character, converted to `byte` (none: it has no code
// page 437 form), where it stands; nothing when it may stand there.
// `instead` is the hint for a character that word processors paste.
std::optional<std::string> ByteError(char32_t c, std::optional<uint8_t> byte, bool command, bool allowLineEnd,
                                     const std::string& instead) {
  if (!byte) return "character " + CodePointName(c) + " has no code page 437 form" + instead;
  if (command && (*byte < 0x20 || *byte >= 0x7F)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    return "character " + CodePointName(c) + " is byte " + std::to_string(*byte) +
           " in a command: a command takes plain printable ASCII only (the consent window shows the byte as "
           "<" +
           kHex[*byte >> 4] + kHex[*byte & 0x0F] + ">)" + instead;
  }
  if (*byte == kLineEnd && !allowLineEnd)
    return "character " + CodePointName(c) + " is byte 234, which packed texts use as the line end";
  return std::nullopt;
}

// A character kept as its byte that is not what it seems: a control
// character (an escape most of all) shown as its glyph, or the
// non-breaking space, which looks like a blank.
void TellStoredAsGlyph(char32_t c, uint8_t byte, const std::string& instead, const std::string& file,
                       SourcePoint at, Diagnostics& diagnostics) {
  if ((c < 0x20 && c != U'\t') || c == 0x7F) {
    const std::string glyph = Cp437BytesToUtf8(std::string(1, static_cast<char>(byte)));
    diagnostics.Warning(file, at,
                        c == 0x1B
                            ? "an escape character (U+001B): the reader shows it as the glyph '" + glyph +
                                  "', so an escape sequence shows as characters and does nothing"
                            : "control character " + CodePointName(c) + " is stored as byte " +
                                  std::to_string(byte) + " and shown as its glyph '" + glyph + "'");
  }
  if (!instead.empty()) {
    diagnostics.Warning(file, at,
                        "character " + CodePointName(c) + " is byte " + std::to_string(byte) +
                            ", which shows as a blank but is none to find or to break at" + instead);
  }
}

// A run of printable ASCII at pos is its own code page 437 bytes, and
// nothing to tell: taken whole, pos moved past it. False when there is none.
bool TakeAsciiRun(std::string_view text, size_t to, size_t& pos, ConvertedLine& out) {
  size_t run = pos;
  while (run < to && static_cast<uint8_t>(text[run]) >= 0x20 && static_cast<uint8_t>(text[run]) < 0x7F) ++run;
  if (run == pos) return false;
  out.bytes.append(text.data() + pos, run - pos);
  for (size_t i = pos; i < run; ++i) out.offsets.push_back(i);
  pos = run;
  return true;
}

// Line index + 1 is one too many: said with how many lines the text has.
void TellTooManyLines(std::string_view rest, size_t index, const TextLimits& limits, const std::string& file,
                      SourcePoint at, Diagnostics& diagnostics) {
  // The lines left, this one among them: a last line needs no line feed.
  const size_t over =
      static_cast<size_t>(std::count(rest.begin(), rest.end(), '\n')) + (rest.back() != '\n' ? 1 : 0);
  diagnostics.Error(file, at,
                    "line " + std::to_string(index + 1) + " is one too many: " + limits.what +
                        " holds at most " + std::to_string(limits.maxLines) + " lines, and this one has " +
                        Thousands(index + over) + " (" + Thousands(over) + " too many)");
}

// Converts the characters of text[from, to), checking each. In the lines of
// a text a tab becomes blanks up to the next tab stop, as an editor shows it
// (the byte 9 itself would show as its PC glyph).
// In a command line (command is true) only plain printable ASCII may stand:
// the reader hands the bytes to the shell as they are, and the consent
// window could only show any other byte as its value.
ConvertedLine ConvertLine(std::string_view text, size_t from, size_t to, const LinePlaces& places,
                          const std::string& file, bool allowLineEnd, bool expandTabs, bool command,
                          Conversion& conversion) {
  ConvertedLine out;
  Diagnostics& diagnostics = conversion.diagnostics();
  size_t pos = from;
  auto push = [&out](char byte, size_t at) {
    out.bytes.push_back(byte);
    out.offsets.push_back(at);
  };
  out.bytes.reserve(to - from);
  out.offsets.reserve(to - from);
  while (pos < to) {
    const size_t at = pos;
    if (TakeAsciiRun(text, to, pos, out)) continue;
    const auto c = DecodeUtf8(text.substr(0, to), pos);
    if (!c) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(static_cast<uint8_t>(text[at])));
      diagnostics.Error(file, places.At(at),
                        std::string("byte ") + hex + " is not UTF-8: save the file as UTF-8");
      out.failed = true;
      push('?', at);
      continue;
    }
    if (*c == U'\t' && expandTabs) {
      do push(' ', at);
      while (out.bytes.size() % kTabWidth != 0);
      continue;
    }
    if (const Pasted* pasted = FindPasted(*c)) {
      if (conversion.asciiFallback()) {
        conversion.Replaced(*c, file, places.At(at));
        for (const char* p = pasted->plain; *p != 0; ++p) push(*p, at);
        if (pasted->plain[1] != 0) out.lengthened = true;
        continue;
      }
    }
    std::optional<uint8_t> byte = *c == 0 ? std::optional<uint8_t>(0) : UnicodeToCp437(*c);
    const Pasted* pasted = FindPasted(*c);
    const std::string instead =
        pasted ? std::string("; write '") + pasted->plain + "' instead, or bind with --ascii-fallback" : "";
    if (const auto error = ByteError(*c, byte, command, allowLineEnd, instead)) {
      diagnostics.Error(file, places.At(at), *error);
      out.failed = true;
      push('?', at);
      continue;
    }
    TellStoredAsGlyph(*c, *byte, pasted != nullptr ? instead : std::string(), file, places.At(at),
                      diagnostics);
    push(static_cast<char>(*byte), at);
  }
  return out;
}

// The marks of a line in running text (no tilde): a second word is shown
// with its bars, a bar left over is shown as it is, and back-quotes that
// pair up around nothing (quoted text such as ``AS IS'') or not at all
// change the colour where the author did not mean it.
void CheckMarks(const std::string& bytes, const PlaceOf& at, const std::string& file,
                Diagnostics& diagnostics) {
  const size_t first = bytes.find(kWordMark);
  const size_t second = first == std::string::npos ? first : bytes.find(kWordMark, first + 1);
  if (second != std::string::npos) {
    const size_t third = bytes.find(kWordMark, second + 1);
    const size_t fourth = third == std::string::npos ? third : bytes.find(kWordMark, third + 1);
    if (fourth != std::string::npos) {
      diagnostics.Warning(
          file, at(third),
          "a second hypertext word on this line: the reader marks only the first, and shows this "
          "one with its bars; put one word on a line");
    } else if (third != std::string::npos) {
      diagnostics.Warning(
          file, at(third),
          "an unpaired bar: the reader pairs only the first two bars of a line and shows this one");
    }
  }
  std::vector<size_t> quotes;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == kHighlightMark) quotes.push_back(i);
  }
  for (size_t q = 0; q + 1 < quotes.size(); q += 2) {
    if (quotes[q + 1] == quotes[q] + 1) {
      diagnostics.Warning(file, at(quotes[q]),
                          "two back-quotes together highlight nothing and are not shown: quoted text such as "
                          "``AS IS'' loses them; write \" for a quote");
      return;
    }
  }
  if (quotes.size() % 2 == 1) {
    diagnostics.Warning(
        file, at(quotes.back()),
        "an unpaired back-quote: the highlight it starts runs to the end of the line, and the "
        "back-quote is not shown");
  }
}

// A literal line as the reader draws it: the tilde taken out and a blank put
// in at the last blank, and not filled out to the end of its row.
void CheckLiteral(const std::string& bytes, const PlaceOf& at, const std::string& file,
                  Diagnostics& diagnostics) {
  const size_t tilde = bytes.find(kLiteralMark);
  std::string shown = bytes;
  shown.erase(tilde, 1);
  const size_t blank = shown.rfind(' ');
  if (blank != std::string::npos && blank + 1 < shown.size() && shown.back() != ' ') {
    const size_t stored = blank < tilde ? blank : blank + 1;
    diagnostics.Warning(
        file, at(stored),
        "the reader doubles the last blank of a literal line, here, and shifts what follows it by "
        "one; end the line with a blank to keep it as written");
  }
  if (bytes.size() < 80) {
    diagnostics.Warning(file, at(tilde),
                        "a literal line of " + std::to_string(bytes.size()) +
                            " characters is not filled out to the end of its row: columns " +
                            std::to_string(bytes.size() + 1) +
                            " to 80 keep what the page before showed; fill it with blanks to column 80");
  }
}

// Whether a line of a text is one the reader runs as a command: the first
// line of a chapter when it starts with "#", a line of a definition whose
// second character is "#". Decided on the line as converted (a tab or a
// replaced character may move the "#"), converted here on the side without
// a word to the author, only for a line that can be one.
bool IsCommandLine(std::string_view line, size_t index, const TextLimits& limits, Conversion& conversion) {
  if (limits.commands == CommandLines::None || line.find('#') == std::string_view::npos) return false;
  if (limits.commands == CommandLines::FirstWithHash) return index == 0 && line.front() == '#';
  Diagnostics quiet;
  Conversion aside(quiet, conversion.asciiFallback());
  const TextOrigin origin;
  const LinePlaces places(origin, line, 0, 0, 0);
  const ConvertedLine converted = ConvertLine(line, 0, line.size(), places, {}, false, true, false, aside);
  return converted.bytes.size() >= 2 && converted.bytes[1] == '#';
}

}  // namespace

// What the pager makes of a line that the author may not expect: checked
// as the reader draws it (a tilde anywhere makes the line literal, and then
// bars are plain characters; the first two bars enclose a word of at most
// 29 characters; 80 columns are shown).

void CheckShownLine(const std::string& bytes, const PlaceOf& placeOf, const std::string& file,
                    Diagnostics& diagnostics) {
  if (bytes.find(kLiteralMark) == std::string::npos) {
    const size_t first = bytes.find(kWordMark);
    if (first != std::string::npos) {
      const size_t second = bytes.find(kWordMark, first + 1);
      const SourcePoint at = placeOf(first);
      if (second == std::string::npos) {
        diagnostics.Warning(
            file, at,
            "this bar opens a hypertext word that is not closed on its line: the bar shows as a "
            "blank and the line marks no word");
      } else if (second - first - 1 > static_cast<size_t>(kMaxWord - 1)) {
        diagnostics.Warning(
            file, at,
            std::to_string(second - first - 1) +
                " characters between the bars: a hypertext word has at most 29, so the line marks "
                "none and the second bar shows");
      }
    }
    CheckMarks(bytes, placeOf, file, diagnostics);
  } else {
    CheckLiteral(bytes, placeOf, file, diagnostics);
  }
  if (bytes.size() == static_cast<size_t>(kMaxLineLength)) {
    diagnostics.Warning(
        file, placeOf(kMaxLineLength - 1),
        "line of 81 characters: the 81st is kept, printed and saved, but never shown (a page is 80 "
        "columns wide)");
  }
}

void Conversion::Replaced(char32_t c, const std::string& file, SourcePoint at) {
  Count& count = replaced_[c];
  if (count.times++ == 0) {
    count.file = file;
    count.first = at;
  }
}

void Conversion::ReportReplacements() {
  for (const auto& [c, count] : replaced_) {
    const Pasted* pasted = FindPasted(c);
    diagnostics_.Warning(count.file, count.first,
                         "character " + CodePointName(c) + " replaced by '" + pasted->plain +
                             "' (--ascii-fallback)" +
                             (count.times == 1 ? std::string()
                                               : ", here and " + Thousands(count.times - 1) +
                                                     (count.times == 2 ? " more time" : " more times")));
  }
  replaced_.clear();
}

ConvertedText ConvertText(std::string_view utf8, const TextOrigin& origin, const TextLimits& limits,
                          Conversion& conversion) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  size_t skipped = 0;
  if (utf8.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    utf8.remove_prefix(kByteOrderMark.size());
    skipped = kByteOrderMark.size();
  }
  Diagnostics& diagnostics = conversion.diagnostics();

  ConvertedText text;
  std::vector<ConvertedLine> shown;
  size_t start = 0;
  while (start < utf8.size()) {
    size_t end = utf8.find('\n', start);
    const size_t next = end == std::string_view::npos ? utf8.size() : end + 1;
    if (end == std::string_view::npos) end = utf8.size();
    if (end > start && utf8[end - 1] == '\r' && end < utf8.size()) --end;

    const size_t index = text.lines.size();
    const LinePlaces places(origin, utf8, skipped, index, start);
    if (index == limits.maxLines) {
      TellTooManyLines(utf8.substr(start), index, limits, origin.name, places.At(start), diagnostics);
      break;
    }
    const bool command = IsCommandLine(utf8.substr(start, end - start), index, limits, conversion);
    ConvertedLine line = ConvertLine(utf8, start, end, places, origin.name, false, true, command, conversion);
    if (line.bytes.size() > limits.maxLineLength) {
      diagnostics.Error(origin.name, places.At(line.offsets[limits.maxLineLength]),
                        "line of " + std::to_string(line.bytes.size()) + " characters: a line of " +
                            limits.what + " holds at most " + std::to_string(limits.maxLineLength) +
                            LengthenedNote(line));
    }
    text.lineStarts.push_back(places.At(start));
    if (index == 0) {
      for (const size_t offset : line.offsets) text.firstLine.push_back(places.At(offset));
    }
    const size_t bar = line.bytes.find(kWordMark);
    text.firstBars.push_back(bar == std::string::npos ? SourcePoint{} : places.At(line.offsets[bar]));
    text.lines.push_back(line.bytes);
    if (limits.shownOnPages) shown.push_back(std::move(line));
    start = next;
  }

  // A chapter whose first line starts with '#' runs a command instead of
  // being shown.
  const bool command = !text.lines.empty() && !text.lines[0].empty() && text.lines[0][0] == '#';
  if (limits.shownOnPages && !command) {
    for (size_t i = 0; i < shown.size(); ++i) {
      const ConvertedLine& line = shown[i];
      if (line.offsets.empty()) continue;
      const LinePlaces places(origin, utf8, skipped, i, line.offsets.front());
      CheckShownLine(
          line.bytes, [&](size_t at) { return places.At(line.offsets[at]); }, origin.name, diagnostics);
    }
  }
  return text;
}

std::vector<std::string> TextToLines(std::string_view utf8, const TextOrigin& origin,
                                     const TextLimits& limits) {
  Diagnostics diagnostics;
  Conversion conversion(diagnostics, false);
  ConvertedText text = ConvertText(utf8, origin, limits, conversion);
  for (const Diagnostic& d : diagnostics.Sorted()) {
    if (!d.warning) throw BindError(Format(d));
  }
  return std::move(text.lines);
}

std::optional<std::string> StringToCp437(std::string_view utf8, const TextOrigin& origin, size_t maxLength,
                                         const char* what, bool allowLineEnd, Conversion& conversion,
                                         bool command) {
  const LinePlaces places(origin, utf8, 0, 0, 0);
  const size_t before = conversion.diagnostics().errors();
  const ConvertedLine line =
      ConvertLine(utf8, 0, utf8.size(), places, origin.name, allowLineEnd, false, command, conversion);
  for (size_t i = 0; i < line.bytes.size(); ++i) {
    if (line.bytes[i] == '\t') {
      conversion.diagnostics().Warning(
          origin.name, places.At(line.offsets[i]),
          std::string("a tab in ") + what +
              " is stored as byte 9 and shown as its glyph '\xE2\x97\x8B', not as "
              "blanks");
    }
  }
  if (line.bytes.size() > maxLength) {
    conversion.diagnostics().Error(origin.name, places.At(line.offsets[maxLength]),
                                   std::string(what) + " of " + std::to_string(line.bytes.size()) +
                                       " characters: at most " + std::to_string(maxLength) +
                                       LengthenedNote(line));
  }
  if (conversion.diagnostics().errors() != before) return std::nullopt;
  return line.bytes;
}

std::string Cp437BytesToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char b : bytes) {
    const auto byte = static_cast<uint8_t>(b);
    AppendUtf8(out, byte == 0 ? U'\0' : Cp437ToUnicode(byte));
  }
  return out;
}

std::string LinesToUtf8(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += Cp437BytesToUtf8(line);
    out.push_back('\n');
  }
  return out;
}

}  // namespace quire::bind
