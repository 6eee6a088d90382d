// The errors and warnings of one quire-bind run; see diagnostics.h.
#include "tools/bind/diagnostics.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include "system/cp437.h"
#include "system/quoted_name.h"

namespace quire::bind {
namespace {

// The colours a compiler gives its messages.
constexpr const char* kBold = "\x1B[1m";
constexpr const char* kReset = "\x1B[0m";
constexpr const char* kErrorColour = "\x1B[1;31m";
constexpr const char* kWarningColour = "\x1B[1;35m";
constexpr const char* kNoteColour = "\x1B[1;36m";
constexpr const char* kCaretColour = "\x1B[1;32m";

// Tab stops stand at every eighth column of the shown line.
constexpr size_t kTabWidth = 8;
// A source line wider than this is shown cut to the part around the caret.
constexpr size_t kWidestShown = 160;

// Gives "file:3:7", "file:3" or "file", as far as the place is known; a column without a line is
// left out.
std::string Location(const std::string& file, SourcePoint at) {
  std::string text = PlainOrQuotedName(file);
  if (at.line > 0) {
    text += ":" + std::to_string(at.line);
    if (at.column > 0) text += ":" + std::to_string(at.column);
  }
  return text;
}

std::string Labelled(const std::string& where, const char* kind, const std::string& message, bool colour) {
  // The first letter of kind decides the colour: 'e' for an error, 'w' for a warning, any other
  // for a note.
  const char* kindColour = kind[0] == 'e' ? kErrorColour : kind[0] == 'w' ? kWarningColour : kNoteColour;
  if (!colour) return where + ": " + kind + ": " + message;
  // The reset after the kind ends the bold as well, so bold is switched on again for the message.
  return std::string(kBold) + where + ": " + kindColour + kind + ":" + kReset + kBold + " " + message +
         kReset;
}

// One character of a source line as it is shown: its text and its width.
struct ShownChar {
  std::string text;
  // Counted in columns, not bytes: a control picture is three bytes of text but one column, and a
  // tab is as many spaces as its width.
  size_t width;
};

// Turns a source line into text fit for a terminal, with no control character passed through raw,
// and keeps one element for each character so that SourceAndCaret can count columns.
std::vector<ShownChar> ShownChars(std::string_view line) {
  std::vector<ShownChar> chars;
  size_t shownWidth = 0;
  size_t pos = 0;
  while (pos < line.size()) {
    // The byte is taken before decoding, because DecodeUtf8 moves pos on.
    const auto lead = static_cast<uint8_t>(line[pos]);
    const auto c = DecodeUtf8(line, pos);
    std::string text;
    size_t width = 1;
    if (!c) {
      if ((lead & 0xC0) == 0x80) continue;  // a stray continuation byte takes no column
      AppendUtf8(text, U'\uFFFD');
    } else if (*c == U'\t') {
      // After 3 columns a tab takes 8 - 3 = 5, and after 8 it takes a full 8. Tabs are handled
      // before the other control characters, whose range includes them.
      width = kTabWidth - shownWidth % kTabWidth;
      text.assign(width, ' ');
    } else if (*c < 0x20) {
      // An escape, 0x1B, is shown as U+241B, so it cannot start a terminal sequence.
      AppendUtf8(text, U'\u2400' + *c);  // the control pictures
    } else if (*c == 0x7F) {
      AppendUtf8(text, U'\u2421');
    } else if (*c >= 0x80 && *c < 0xA0) {
      AppendUtf8(text, U'\uFFFD');
    } else {
      AppendUtf8(text, *c);
    }
    shownWidth += width;
    chars.push_back({std::move(text), width});
  }
  return chars;
}

}  // namespace

void Diagnostics::NoteFile(const std::string& file) {
  // The order in which files are first noted is the order in which Sorted lists them, so a repeat
  // must not move a file.
  if (std::find(files_.begin(), files_.end(), file) == files_.end()) files_.push_back(file);
}

void Diagnostics::NoteSource(const std::string& file, std::string text) {
  for (const Source& source : sources_) {
    // The first text noted for a name stays. Its line starts are left empty until PrintOne needs
    // them.
    if (source.name == file) return;
  }
  sources_.push_back({file, std::move(text), {}});
}

void Diagnostics::Error(const std::string& file, SourcePoint at, const std::string& message,
                        std::vector<Note> notes) {
  all_.push_back({file, at, false, message, std::move(notes)});
  // The counters must keep in step with all_, since Print subtracts what it showed from them.
  ++errors_;
}

void Diagnostics::Warning(const std::string& file, SourcePoint at, const std::string& message,
                          std::vector<Note> notes) {
  all_.push_back({file, at, true, message, std::move(notes)});
  ++warnings_;
}

// Works on the warnings gathered so far; later ones stay warnings. A second call changes nothing,
// so no message gets the option twice.
void Diagnostics::PromoteWarnings(const std::string& option) {
  for (Diagnostic& d : all_) {
    if (!d.warning) continue;
    d.warning = false;
    d.message += " [" + option + "]";
  }
  errors_ += warnings_;
  warnings_ = 0;
}

size_t Diagnostics::FileRank(const std::string& file) const {
  // With three files noted the ranks are 0 to 2, a file never noted gets 3, and a message without
  // a file gets 4 and comes last.
  if (file.empty()) return files_.size() + 1;
  const auto it = std::find(files_.begin(), files_.end(), file);
  return static_cast<size_t>(it - files_.begin());  // files_.size() when never told
}

std::vector<Diagnostic> Diagnostics::Sorted() const {
  std::vector<Diagnostic> sorted = all_;
  std::stable_sort(sorted.begin(), sorted.end(), [this](const Diagnostic& a, const Diagnostic& b) {
    const size_t ra = FileRank(a.file), rb = FileRank(b.file);
    // The name is compared after the rank to keep files that were never noted, which share one
    // rank, in separate groups. The stable sort leaves messages for the same place in the order
    // they were reported.
    return std::tie(ra, a.file, a.at.line, a.at.column) < std::tie(rb, b.file, b.at.line, b.at.column);
  });
  return sorted;
}

void Diagnostics::PrintOne(std::ostream& err, const std::string& file, SourcePoint at, const char* kind,
                           const std::string& message, bool colour) const {
  // A message about no file is told in the tool's name and has no source line to show.
  if (file.empty()) {
    err << ToolMessage(message, kind[0] == 'w', colour) << "\n";
    return;
  }
  err << Labelled(Location(file, at), kind, message, colour) << "\n";
  if (at.line <= 0) return;
  for (Source& source : sources_) {
    if (source.name != file) continue;
    if (source.lineStarts.empty()) {
      // Empty means not yet worked out, since even an empty text has a first line at 0. The text
      // "a\nbc\n" gives 0, 2 and 5. The starts are kept for later messages, so a long source is
      // searched only once.
      source.lineStarts.push_back(0);
      for (size_t i = source.text.find('\n'); i != std::string::npos; i = source.text.find('\n', i + 1))
        source.lineStarts.push_back(i + 1);
    }
    // A line past the end of the text is passed over before it can be used as an index.
    if (static_cast<size_t>(at.line) > source.lineStarts.size()) return;
    const std::string_view rest =
        std::string_view(source.text).substr(source.lineStarts[static_cast<size_t>(at.line) - 1]);
    const auto [shown, caret] = SourceAndCaret(LineOf(rest, 1), at.column);
    err << shown << "\n";
    // The caret is the last character of its line, so cutting one byte leaves the spaces and the
    // colour covers the caret alone.
    if (!caret.empty())
      err << (colour ? caret.substr(0, caret.size() - 1) + kCaretColour + "^" + kReset : caret) << "\n";
    return;
  }
}

void Diagnostics::Print(std::ostream& err, bool colour) const {
  if (all_.empty()) return;
  // Errors and warnings are capped apart, so that warnings never hide an
  // error.
  size_t errorsShown = 0, warningsShown = 0;
  for (const Diagnostic& d : Sorted()) {
    size_t& shown = d.warning ? warningsShown : errorsShown;
    // Skips and goes on, because messages of the other kind may still follow. The notes of a
    // skipped message are skipped with it.
    if (shown == kShownDiagnostics) continue;
    ++shown;
    PrintOne(err, d.file, d.at, d.warning ? "warning" : "error", d.message, colour);
    for (const Note& note : d.notes) PrintOne(err, note.file, note.at, "note", note.message, colour);
  }
  const size_t hiddenErrors = errors_ - errorsShown, hiddenWarnings = warnings_ - warningsShown;
  // Two errors and one warning left out give "(2 more errors and 1 more warning not shown)".
  if (hiddenErrors + hiddenWarnings > 0) {
    err << "("
        << (hiddenErrors > 0 ? Thousands(hiddenErrors) + (hiddenErrors == 1 ? " more error" : " more errors")
                             : "")
        << (hiddenErrors > 0 && hiddenWarnings > 0 ? " and " : "")
        << (hiddenWarnings > 0
                ? Thousands(hiddenWarnings) + (hiddenWarnings == 1 ? " more warning" : " more warnings")
                : "")
        << " not shown)\n";
  }
  // The totals include the messages that were not shown.
  err << CountLine(errors_, warnings_) << "\n";
}

std::string Format(const Diagnostic& d) {
  // Only the headline is given, without colour, notes or source line.
  if (d.file.empty()) return ToolMessage(d.message, d.warning);
  return Labelled(Location(d.file, d.at), d.warning ? "warning" : "error", d.message, false);
}

std::string ToolMessage(const std::string& message, bool warning, bool colour) {
  return Labelled("quire-bind", warning ? "warning" : "error", message, colour);
}

// Lines count from 1, and a line the text does not have comes back empty. A carriage return before
// the line end is dropped, so "a\r\nb" has the first line "a".
std::string_view LineOf(std::string_view text, long line) {
  size_t start = 0;
  for (long n = 1; n < line; ++n) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) return {};
    start = end + 1;
  }
  size_t end = text.find('\n', start);
  if (end == std::string_view::npos) end = text.size();
  if (end > start && text[end - 1] == '\r') --end;
  return text.substr(start, end - start);
}

std::pair<std::string, std::string> SourceAndCaret(std::string_view line, long column) {
  const std::vector<ShownChar> chars = ShownChars(line);
  // The caret stands under the column'th character, or just past the last.
  const size_t at = column > 0 ? std::min(static_cast<size_t>(column - 1), chars.size()) : 0;
  size_t first = 0, last = chars.size();
  size_t width = 0;
  for (const ShownChar& c : chars) width += c.width;
  if (width > kWidestShown) {
    // A wide line is cut to 160 characters with the caret near the middle. For column 201 of 300
    // plain characters, at is 200 and the characters from 120 up to 280 are shown, with dots at
    // both ends and the caret after 3 + 80 spaces.
    first = at > kWidestShown / 2 ? at - kWidestShown / 2 : 0;
    last = std::min(chars.size(), first + kWidestShown);
  }
  std::string shown = first > 0 ? "..." : "";
  std::string caret(shown.size(), ' ');
  for (size_t i = first; i < last; ++i) {
    shown += chars[i].text;
    // Each character before the caret adds its shown width, so the caret stays aligned after a
    // tab.
    if (i < at) caret.append(chars[i].width, ' ');
  }
  if (last < chars.size()) shown += "...";
  // Without a column the line is shown alone, and the empty caret tells PrintOne to leave its line
  // out.
  if (column <= 0) return {shown, ""};
  return {shown, caret + "^"};
}

bool ColourWanted(int fd) {
  const char* noColour = std::getenv("NO_COLOR");
  // Colour needs a terminal, and NO_COLOR turns it off only when it is set to something.
  return ::isatty(fd) == 1 && (noColour == nullptr || noColour[0] == '\0');
}

std::string CountLine(size_t errors, size_t warnings) {
  auto count = [](size_t n, const char* thing) { return Thousands(n) + " " + thing + (n == 1 ? "" : "s"); };
  if (errors > 0 && warnings > 0) return count(errors, "error") + ", " + count(warnings, "warning");
  if (errors > 0) return count(errors, "error");
  // With no errors and no warnings this gives "0 warnings".
  return count(warnings, "warning");
}

std::string Thousands(unsigned long long n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: 1234567 gets one with 6 left and
    // one with 3 left. The test of i keeps 123 from starting with a comma.
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

}  // namespace quire::bind
