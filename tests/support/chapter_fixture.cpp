// The chapter fixture of the viewer tests; see chapter_fixture.h.
#include "support/chapter_fixture.h"

#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "book/format.h"
#include "system/settings.h"
#include "system/state_dir.h"
#include "viewer/pager.h"

namespace quire::test {

namespace {
// The LineArray's room: 790 records of 82 bytes.
constexpr size_t kLineArraySize = 64780;
}  // namespace

ChapterFixture::ChapterFixture(bool colour) : term(colour) {
  InitToolkit(p.tk, term);
  p.positions.table = ArenaBlock(p.arena, kPositionTableSize);
  p.positions.fileName = "READER.BMK";
  // The settings are read here, at construction, so a test that changes them has to do so before
  // it builds the fixture.
  p.positions.stateDirectory = StateDirectoryPath(ReadSettings());
  p.chapter.help = HelpColours{kHelpFg, kHelpBg};
  ChapterRecord& cs = p.chapter.record;
  cs.TextFg = kTextFg;
  cs.TextBg = kTextBg;
  cs.HighlightFg = kHighlightFg;
  cs.HyperFg = kHyperFg;
  cs.HyperBg = kHyperBg;
  cs.StatusFg = kStatusFg;
  cs.StatusBg = kStatusBg;
}

// Takes at most 790 lines, since 790 records of 82 bytes fill the 64780-byte block. Each call
// takes a new block from the arena and points the chapter at it.
void ChapterFixture::SetLines(const std::vector<std::string>& lines, uint8_t number) {
  p.chapter.lineBlock = ArenaBlock(p.arena, kLineArraySize);
  LineRecord* records = p.chapter.lines();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Longer lines are cut to kMaxLineLength. The length byte alone marks where the text ends, as
    // no terminator is stored.
    const size_t length = std::min<size_t>(lines[i].size(), kMaxLineLength);
    records[i].length = static_cast<uint8_t>(length);
    std::memcpy(records[i].text, lines[i].data(), length);
  }
  p.chapter.lineCount = static_cast<uint16_t>(lines.size());
  p.chapter.number = number;
}

void ChapterFixture::NumberedLines(int count, uint8_t number) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("Line " + std::to_string(i));
  SetLines(lines, number);
}

// The terminal throws ScriptExhausted when a key is wanted and none is queued. Catching it here
// lets a test look at the screen and the program as they stood at that moment.
bool ChapterFixture::RunPagerOnScript() {
  try {
    RunPager(p.Pager());
    return true;
  } catch (const ScriptExhausted&) {
    return false;
  }
}

std::string ChapterFixture::Row(int row) const {
  std::string text;
  for (int column = 1; column <= Screen::kColumns; ++column) {
    text.push_back(static_cast<char>(p.tk.screen.at(column, row).ch));
  }
  return text;
}

uint8_t ChapterFixture::Attr(int column, int row) const { return p.tk.screen.at(column, row).attr; }

int ChapterFixture::LineOnRow(int row) const {
  const std::string text = Row(row);
  if (text.rfind("Line ", 0) != 0) return 0;
  return std::atoi(text.c_str() + 5);
}

void Codes(HeadlessTerminal& term, std::initializer_list<uint8_t> codes) {
  for (const uint8_t c : codes) {
    // Codes 128 to 131 become moves of one step and 132 and 133 clicks, so that the program's own
    // handling of mouse events produces the code.
    switch (c) {
      case 128: term.MouseMove(0, -1); break;
      case 129: term.MouseMove(0, 1); break;
      case 130: term.MouseMove(-1, 0); break;
      case 131: term.MouseMove(1, 0); break;
      case 132: term.Click(1); break;
      case 133: term.Click(0); break;
      default: term.Code(c); break;
    }
  }
}

void TypeLine(HeadlessTerminal& term, std::string_view text) {
  term.Type(text);
  term.Key(13);
}

}  // namespace quire::test
