// Test books with a dictionary and a reader to look words up in them: a
// scratch file holding some leading bytes and then a dictionary (header,
// entries, packed definitions) at an absolute offset, opened as the book's
// file, so that the hypertext lookup and the definition window read it as
// they read a bound book; and a Program on a headless terminal that keeps
// every screen shown while the program waited for a key. Header-only so that
// the benchmarks can build the same books.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/program.h"
#include "book/open_book.h"
#include "book/records.h"
#include "nav/pick_list.h"
#include "screen/toolkit.h"
#include "support/test_book.h"
#include "system/os_file.h"
#include "term/headless_terminal.h"
#include "viewer/pager_state.h"

namespace quire::test {

struct TestEntry {
  std::string word;
  std::vector<std::string> lines;  // the definition's lines
  // LineCount, Width, PackedSize and DefinitionOffset (relative to the base)
  // as stored; when absent, the number of lines, the longest line, the packed
  // length and where the definition was written.
  std::optional<int> lineCount = std::nullopt;
  std::optional<int> width = std::nullopt;
  std::optional<uint16_t> packedSize = std::nullopt;
  std::optional<int32_t> definitionOffset = std::nullopt;
};

struct TestDictionary {
  std::vector<TestEntry> entries;
  std::optional<int16_t> entryCount;     // EntryCount; the number of entries when absent
  std::optional<int32_t> entriesOffset;  // EntriesOffset; where they were written when absent
  uint8_t windowFg = 15, windowBg = 1;
  // The definitions' code table: the line end and some frequent letters, so
  // that packing uses both table codes and escapes.
  CodeTable codeTable{kLineEnd, 'e', 't', 'a', 'o', 'i', 'n', ' ', 's', 'r', 'h', 'l', 'd', 'c', 'u'};
};

// Bytes in front of the dictionary: its offset is never 0 and never small.
inline constexpr int32_t kTestDictionaryBase = 300;
// Entries start a little behind the header, so that EntriesOffset counts.
inline constexpr int32_t kTestEntriesOffset = 40;

// The file's bytes; the dictionary base is kTestDictionaryBase.
inline std::vector<uint8_t> DictionaryBytes(const TestDictionary& d) {
  const auto count = static_cast<int32_t>(d.entries.size());
  std::vector<uint8_t> out(static_cast<size_t>(kTestDictionaryBase + kTestEntriesOffset +
                                               count * static_cast<int32_t>(kDictionaryEntrySize)),
                           'x');
  uint8_t* base = out.data() + kTestDictionaryBase;
  DictionaryHeader header;
  header.EntryCount = d.entryCount.value_or(static_cast<int16_t>(count));
  header.CodeTable = d.codeTable;
  header.EntriesOffset = d.entriesOffset.value_or(kTestEntriesOffset);
  header.WindowFg = d.windowFg;
  header.WindowBg = d.windowBg;
  WriteDictionaryHeader(header, base);

  std::vector<uint8_t> definitions;
  const auto definitionsStart = static_cast<int32_t>(out.size()) - kTestDictionaryBase;
  std::vector<uint8_t> records(static_cast<size_t>(count) * kDictionaryEntrySize);
  for (int32_t k = 0; k < count; ++k) {
    const TestEntry& t = d.entries[static_cast<size_t>(k)];
    const std::vector<uint8_t> packed = PackLines(t.lines, d.codeTable);
    size_t longest = 0;
    for (const std::string& line : t.lines) longest = std::max(longest, line.size());
    DictionaryEntry e;
    e.Word = t.word;
    e.DefinitionOffset = t.definitionOffset.value_or(definitionsStart + static_cast<int32_t>(definitions.size()));
    e.PackedSize = t.packedSize.value_or(static_cast<uint16_t>(packed.size()));
    e.LineCount = static_cast<uint8_t>(t.lineCount.value_or(static_cast<int>(t.lines.size())));
    e.Width = static_cast<uint8_t>(t.width.value_or(static_cast<int>(longest)));
    WriteDictionaryEntry(e, records.data() + static_cast<size_t>(k) * kDictionaryEntrySize);
    definitions.insert(definitions.end(), packed.begin(), packed.end());
  }
  std::copy(records.begin(), records.end(), base + kTestEntriesOffset);
  out.insert(out.end(), definitions.begin(), definitions.end());
  return out;
}

// A scratch file holding a dictionary, removed when it goes out of scope.
class DictionaryFile {
 public:
  explicit DictionaryFile(const TestDictionary& d) {
    char name[] = "/tmp/quire-dictionary-XXXXXX";
    const int fd = ::mkstemp(name);
    ::close(fd);
    path_ = name;
    const std::vector<uint8_t> bytes = DictionaryBytes(d);
    OsFile out(path_, OsFile::Mode::CreateTruncate);
    out.Write(bytes.data(), bytes.size());
    out.Close();
  }
  ~DictionaryFile() { ::unlink(path_.c_str()); }
  DictionaryFile(const DictionaryFile&) = delete;
  DictionaryFile& operator=(const DictionaryFile&) = delete;

  // Opens the file as the book's and sets its dictionary offset.
  void OpenAsBook(BookContext& book) const {
    book.file.Open(path_, OsFile::Mode::Read);
    book.DictionaryOffset = kTestDictionaryBase;
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A headless terminal that keeps a copy of every screen it is shown: the
// toolkit shows the screen each time the program reads a key, so frame i is
// what the reader saw when pressing the i-th key (RecordingTerminal keeps only
// the screens that differ).
class EveryFrameTerminal : public HeadlessTerminal {
 public:
  void Present(const Screen& screen) override {
    HeadlessTerminal::Present(screen);
    frames.push_back(screen);
  }
  std::vector<Screen> frames;
};

// The 80 characters of a row of a screen.
inline std::string RowText(const Screen& screen, int row) {
  std::string text;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    text.push_back(static_cast<char>(screen.at(column, row).ch));
  }
  return text;
}

// A reader on a recording terminal with the page's screen filled with a
// pattern, so that whatever a window covers or gives back can be seen.
struct HypertextReader {
  EveryFrameTerminal term;
  Program p;
  PagerState state;

  HypertextReader() {
    InitToolkit(p.tk, term);
    InitPickList(p.pickList, p.tk.ColourDisplay);
    for (int row = 1; row <= p.tk.ScreenRows; ++row) {
      for (int column = 1; column <= Screen::kColumns; ++column) {
        p.tk.screen.at(column, row) = Cell{static_cast<uint8_t>('a' + (row + column) % 26), 0x07};
      }
    }
  }
  // The page's hypertext words as the line drawing records them.
  void PageWords(const std::vector<std::string>& words) {
    state.wordCount = static_cast<uint8_t>(words.size());
    for (size_t i = 0; i < words.size(); ++i) state.pageWords[i + 1] = words[i];
  }
};

}  // namespace quire::test
