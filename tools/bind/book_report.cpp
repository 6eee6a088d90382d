// The inspect report; see book_report.h. Texts are shown as UTF-8, code tables
// byte by byte with their glyphs, so that an author can see what was packed.
#include "tools/bind/book_report.h"

#include <cstdio>
#include <ostream>
#include <sstream>

#include "book/format.h"
#include "system/quoted_name.h"
#include "tools/bind/manifest_fields.h"
#include "tools/bind/text_source.h"

namespace quire::bind {
namespace {

// Eight hex digits, padded with zeros, so that two sums can be compared digit by digit: 255 gives
// 0x000000FF. With the prefix and the ending NUL that takes 11 of the 16 bytes.
std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", v);
  return text;
}

std::string Quoted(const std::string& cp437) { return "\"" + Cp437BytesToUtf8(cp437) + "\""; }

// The codes in decimal, then their glyphs in brackets in the same order: a table that starts 32
// 101 116 gives "32 101 116 ..." and then a space, "e" and "t" inside the brackets.
std::string CodeTableText(const CodeTable& table) {
  std::string text;
  for (size_t i = 0; i < table.size(); ++i) {
    // Holds the longest piece: a space, three digits and the ending NUL.
    char code[8];
    std::snprintf(code, sizeof code, "%s%u", i == 0 ? "" : " ", table[i]);
    text += code;
  }
  std::string glyphs;
  // A line end is shown as a return arrow, already in UTF-8 and so not converted, because a real
  // one would break the report's line. Byte 0 is shown as a space, so it keeps its place among the
  // glyphs.
  for (const uint8_t b : table) {
    glyphs += b == kLineEnd ? std::string("\xE2\x86\xB5")
                            : Cp437BytesToUtf8(std::string(1, static_cast<char>(b == 0 ? ' ' : b)));
  }
  return text + "  [" + glyphs + "]";
}

// std::to_string takes the bytes as integers; a uint8_t sent straight to the stream would come out
// as a character.
std::string Colour(uint8_t fg, uint8_t bg) { return std::to_string(fg) + " on " + std::to_string(bg); }

std::string Flag(uint8_t v) { return v != 0 ? "on" : "off"; }

std::string Count(long n, const char* thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

}  // namespace

// An unchecked sum never holds, even if the two stored values happen to be equal.
bool SumHolds(const BoundBook& book) { return book.sumChecked && book.storedSum == book.computedSum; }

bool IsSound(const BoundBook& book) { return SumHolds(book) && book.problems.empty(); }

namespace {

// The file, where the book starts in it, and the book's header block.
void ReportHeader(std::ostream& out, const BoundBook& book) {
  const bool several = book.ChapterCount > 1;
  out << PlainOrQuotedName(book.path) << ": " << book.file.size() << " bytes\n";
  out << "  reader: " << book.bookStart << " bytes";
  if (book.stampAt) out << ", stamp at " << *book.stampAt;
  out << "\n  book start: " << book.bookStart << " (from the " << book.startFrom << ")\n";
  out << "header block at " << book.bookStart << ": " << Count(book.ChapterCount, "chapter")
      << ", dictionary at " << book.DictionaryOffset << ", font at " << book.FontOffset << "\n";
  if (several) {
    // The book header follows the header block of 9 bytes and the chapter table's offset of 4. For
    // a book at 1000 it lies at 1013, and LayOutBook puts the chapter table at 1393.
    out << "book header at " << book.bookStart + 13 << " (380 bytes)\n";
    for (size_t i = 0; i < book.header.TitleLines.size(); ++i) {
      out << "  title line " << i + 1 << ": " << Quoted(book.header.TitleLines[i]) << "\n";
    }
    out << " ";
    // Starts at 1 for the space already written. Each item brings its own leading space and moves
    // whole to a new line if it would pass column 78: at column 70 an item of 9 characters wraps,
    // one of 8 does not.
    int column = 1;
    for (const HeaderField& f : kHeaderFields) {
      const std::string item = std::string(" ") + f.key + " " + std::to_string(book.header.*f.field);
      if (column + static_cast<int>(item.size()) > 78) {
        out << "\n ";
        column = 1;
      }
      out << item;
      column += static_cast<int>(item.size());
    }
    out << "\n  opening command: " << Quoted(book.header.OpeningCommand) << "\n";
    out << "  closing command: " << Quoted(book.header.ClosingCommand) << "\n";
    out << "chapter table at " << book.ChapterTableOffset << ": " << book.chapters.size()
        << " records of 81 bytes\n";
  } else {
    out << "chapter record at " << book.bookStart + 9 << " (a one-chapter book stores no book header)\n";
  }
}

// Each chapter's record and what its text holds.
void ReportChapters(std::ostream& out, const BoundBook& book) {
  for (size_t n = 0; n < book.chapters.size(); ++n) {
    const BoundChapter& c = book.chapters[n];
    const ChapterRecord& r = c.record;
    out << "chapter " << n + 1 << ": " << Quoted(r.Title) << "\n";
    out << "  text at " << r.TextOffset << ", " << r.PackedSize << " packed bytes";
    // The two notes are independent and can both appear: the first tells of a size above what the
    // reader takes, the second of a file that ends too early.
    if (c.packedCut) out << " (the reader reads the first 50,000)";
    if (c.beyondEnd) out << " (the file holds only " << c.bytesRead << " of those read)";
    out << ", " << Count(static_cast<long>(c.linesInText), "line");
    if (c.linesInText > static_cast<size_t>(kMaxChapterLines)) out << " (the reader keeps the first 790)";
    // The tests for emptiness must come first, since the last one indexes the first character of
    // the first line. A chapter is judged by that character alone, while IsCommandDefinition looks
    // at the second one of each line.
    if (!c.lines.empty() && !c.lines[0].empty() && c.lines[0][0] == '#') out << ", a command chapter";
    out << "\n  code table: " << CodeTableText(r.CodeTable) << "\n";
    out << "  print " << Flag(r.PrintEnabled) << ", positions " << Flag(r.PositionsEnabled) << "; text "
        << Colour(r.TextFg, r.TextBg) << ", highlight " << int{r.HighlightFg} << ", hypertext "
        << Colour(r.HyperFg, r.HyperBg) << ", status " << Colour(r.StatusFg, r.StatusBg) << "\n";
  }
}

// The dictionary with each entry, and the font.
void ReportDictionaryAndFont(std::ostream& out, const BoundBook& book) {
  if (book.dictionary) {
    const DictionaryHeader& d = *book.dictionary;
    // A plus sign marks offsets counted from the dictionary's start, as DictionaryBlock writes
    // them: +300 in a dictionary at 5000 is byte 5300 of the file.
    out << "dictionary at " << book.DictionaryOffset << ": " << std::to_string(d.EntryCount)
        << (d.EntryCount == 1 ? " entry" : " entries") << " at +" << d.EntriesOffset << ", window "
        << Colour(d.WindowFg, d.WindowBg) << "\n";
    out << "  code table: " << CodeTableText(d.CodeTable) << "\n";
    for (size_t k = 0; k < book.entries.size(); ++k) {
      const BoundEntry& e = book.entries[k];
      // Shows the lines found in the text beside the stored line count; they can differ, because
      // an entry's source may set its own count.
      out << "  entry " << k + 1 << ": " << Quoted(e.entry.Word) << ", definition at +"
          << e.entry.DefinitionOffset << ", " << e.entry.PackedSize << " packed bytes, "
          << Count(static_cast<long>(e.linesInText), "line") << "; line count " << int{e.entry.LineCount}
          << ", width " << int{e.entry.Width};
      if (e.packedCut) out << " (the reader reads the first 2,000 bytes)";
      if (e.beyondEnd) out << " (the file holds only " << e.bytesRead << " of the bytes read)";
      if (e.linesInText > static_cast<size_t>(kMaxDefinitionLines))
        out << " (the reader keeps the first 19 lines)";
      out << "\n";
    }
  } else {
    out << "dictionary: none (no hypertext)\n";
  }
  if (book.font) {
    out << "font at " << book.FontOffset << ": 4096 bytes, 256 glyphs of 8x16\n";
  } else {
    out << "font: none\n";
  }
}

// What lies outside every block, the problems found, the sum, and the
// verdict.
void ReportSumAndVerdict(std::ostream& out, const BoundBook& book) {
  const auto size = static_cast<int64_t>(book.file.size());
  // Signed, so blocks that run past the end give a negative number and no message. The zero bytes
  // BindBook adds to a very short file are counted here; they alone do not make a book damaged.
  const int64_t unreached = size - static_cast<int64_t>(kTrailingSumSize) - book.blocksEnd;
  if (unreached > 0) out << "bytes no offset reaches before the sum: " << unreached << "\n";
  for (const std::string& problem : book.problems) out << "problem: " << problem << "\n";
  if (book.sumChecked) {
    out << "sum: stored " << Hex(book.storedSum) << ", computed " << Hex(book.computedSum) << ": "
        << (SumHolds(book) ? "holds" : "DOES NOT HOLD") << "\n";
  } else {
    out << "sum: the file is shorter than the " << kSumTailStart << " bytes the self-check needs\n";
  }
  // The verdict comes last, where a reader of the report looks first.
  if (!IsSound(book)) {
    // The two tests below mirror IsSound, so at least one reason exists when reasons[0] is read. A
    // new condition in IsSound needs a reason here too.
    std::vector<std::string> reasons;
    if (!SumHolds(book))
      reasons.push_back(book.sumChecked ? "its sum does not hold" : "it is too short for its sum");
    if (!book.problems.empty()) {
      // "(above)" relies on the problems having been printed before the verdict.
      reasons.push_back(Count(static_cast<long>(book.problems.size()), "problem") + " (above)");
    }
    out << "the book is damaged: " << reasons[0];
    if (reasons.size() > 1) out << ", and " << reasons[1];
    out << "\n";
  }
}

}  // namespace

std::string InspectReport(const BoundBook& book) {
  std::ostringstream out;
  ReportHeader(out, book);
  ReportChapters(out, book);
  ReportDictionaryAndFont(out, book);
  ReportSumAndVerdict(out, book);
  return out.str();
}

}  // namespace quire::bind
