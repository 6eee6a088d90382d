// The "/" key: see find_in_book.h. The list's rows are built here, each cut
// to the widest item the pick list shows whole, so that the box is as wide
// as the screen allows when the lines are long; the chapter's title and the
// line number come first and stay whole, and the line's text is shown round
// the hit, with the marks that take no column taken out. After the hits come
// a row that counts the hits not listed and a row that names the chapters
// that could not be read; Enter on either keeps the list.
#include "nav/find_in_book.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "book/format.h"
#include "book/open_book.h"
#include "book/records.h"
#include "nav/pick_list.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "system/text.h"
#include "viewer/book_search.h"
#include "viewer/find_text.h"
#include "viewer/line_text.h"

namespace quire {

namespace {

constexpr std::string_view kPrompt = "Find in book : ";
// The list's own copy of the screen, given back when it closes.
constexpr int kListSlot = screen_slot::kBookSearchList;
// The pick list shows an item of 73 characters whole in a box of 80 columns.
constexpr int kRowWidth = 73;
constexpr int kItemWidth = 80;
constexpr size_t kItemSize = kItemWidth + 1;
constexpr int kScreenRows = 25;
// The message bar's row holds this much between its frame, and the list's
// heading row this much between a blank on either side, in the widest box.
constexpr size_t kMessageWidth = 76;
constexpr size_t kHeadingWidth = 76;

std::string Counted(int count, std::string_view one, std::string_view many) {
  return IntToStr(count) + " " + std::string(count == 1 ? one : many);
}

// The text in quotes in at most `room` characters: a text too long is cut
// and ends in "...", so that the quote still closes.
std::string QuotedWithin(std::string_view text, size_t room) {
  constexpr std::string_view kCut = "...";
  const size_t inside = room - std::min<size_t>(room, 2);
  if (text.size() <= inside) return "'" + std::string(text) + "'";
  return "'" + std::string(text.substr(0, inside - std::min(inside, kCut.size()))) + std::string(kCut) + "'";
}

std::string Heading(const BookSearchResult& r, std::string_view wanted) {
  const std::string lead = Counted(r.lineCount, "line", "lines") + " in " +
                           Counted(r.chapterCount, "chapter", "chapters") +
                           (r.lineCount == 1 ? " holds " : " hold ");
  return lead + QuotedWithin(wanted, kHeadingWidth - std::min(kHeadingWidth, lead.size()));
}

std::string MoreRow(int more, std::string_view wanted) {
  const std::string lead = Counted(more, "more line", "more lines") + (more == 1 ? " holds " : " hold ");
  return lead + QuotedWithin(wanted, kRowWidth - std::min<size_t>(kRowWidth, lead.size()));
}

// "chapter 7", "chapters 2 and 4", "chapters 1, 2 and 4", then the verdict.
std::string UnreadableRow(const std::vector<int>& chapters) {
  std::string row = chapters.size() == 1 ? "chapter " : "chapters ";
  for (size_t i = 0; i < chapters.size(); ++i) {
    if (i > 0) row += i + 1 == chapters.size() ? " and " : ", ";
    row += IntToStr(chapters[i]);
  }
  return row + " could not be read";
}

// The line as a row of the list shows it: back-quotes take no column, the
// bars of a word show as blanks as the page shows them (a literal line is taken as it is drawn,
// its marks characters of the text), and a run of blanks (a layout's indent
// or its columns) shows as one, none at the start. `at` and `length` (the
// hit) are moved onto the shown characters.
std::string ShownText(std::string_view stored, size_t& at, size_t& length) {
  const bool literal = stored.find(kLiteralMark) != std::string_view::npos;
  std::string drawn;
  if (literal) {
    const ShownHit hit = ShowHit(stored, at, length);
    drawn = LiteralLineText(std::string(stored));
    at = static_cast<size_t>(hit.column - 1);
    length = hit.text.size();
  }
  const std::string_view line = literal ? std::string_view(drawn) : stored;
  // The bars that are marks: the first, and the second when it frames a
  // word; any other bar is shown.
  const std::optional<WordBars> bars = literal ? std::nullopt : FindWordBars(line);
  const auto isMark = [&](size_t i) {
    return bars && (i == bars->first || (bars->second && i == *bars->second));
  };
  std::string shown;
  size_t shownAt = 0, shownLength = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (i == at) shownAt = shown.size();
    char c = line[i];
    if (!literal && (c == kHighlightMark || c == kLiteralMark)) continue;
    if (isMark(i)) c = ' ';
    if (c == ' ' && (shown.empty() || shown.back() == ' ')) continue;
    if (i >= at && i < at + length) ++shownLength;
    shown += c;
  }
  if (at >= line.size()) shownAt = shown.size();
  at = shownAt;
  length = shownLength;
  return shown;
}

// Where the text of a row starts: at the line's start when the hit fits the
// room from there, else with the hit in the middle of the room, from the
// start of a word where one begins before the hit, and never so far on
// that the room shows less of the line's end than it could.
size_t WindowStart(const std::string& shown, size_t at, size_t length, size_t room) {
  if (at + length <= room) return 0;
  const size_t lead = room > length ? (room - length) / 2 : 0;
  size_t start = std::min(at - std::min(at, lead), shown.size() > room ? shown.size() - room : 0);
  const size_t blank = shown.find(' ', start);
  if (start > 0 && shown[start - 1] != ' ' && blank != std::string::npos && blank < at) start = blank + 1;
  return start;
}

// "title  line N  text round the hit", at most kRowWidth characters; a title
// is at most 50, which leaves the text at least 12.
std::string HitRow(const BookHit& hit, std::string_view title, size_t wantedLength) {
  std::string row = std::string(title) + "  line " + IntToStr(hit.line) + "  ";
  size_t at = hit.at, length = wantedLength;
  const std::string shown = ShownText(hit.text, at, length);
  const size_t room = kRowWidth - std::min<size_t>(row.size(), kRowWidth);
  row += shown.substr(std::min(WindowStart(shown, at, length, room), shown.size()), room);
  return row;
}

const ChapterRecord& RecordOf(const BookContext& book, int number) {
  return book.ChapterCount <= 1 ? book.singleRecord : book.chapterTable[number];
}

// The rows of the list, as pick-list items of kItemWidth characters.
std::vector<uint8_t> ListItems(const BookContext& book, const BookSearchResult& r, std::string_view wanted) {
  std::vector<std::string> rows;
  for (const BookHit& hit : r.hits)
    rows.push_back(HitRow(hit, RecordOf(book, hit.chapter).Title, wanted.size()));
  const int more = r.lineCount - static_cast<int>(r.hits.size());
  if (more > 0) rows.push_back(MoreRow(more, wanted));
  if (!r.unreadable.empty()) rows.push_back(UnreadableRow(r.unreadable));
  std::vector<uint8_t> items(rows.size() * kItemSize);
  for (size_t i = 0; i < rows.size(); ++i) {
    PutPString(items.data() + i * kItemSize, kItemWidth, rows[i].substr(0, kRowWidth));
  }
  return items;
}

// The list until a hit is chosen or the list is left; rows that are no hit
// keep it open.
std::optional<ChapterPlace> PickHit(const FindInBookContext& f, const BookSearchResult& r,
                                    std::string_view wanted) {
  const std::vector<uint8_t> items = ListItems(f.book, r, wanted);
  const int count = static_cast<int>(items.size() / kItemSize);
  std::string heading = Heading(r, wanted);
  PickListSettings look = f.look;
  look.column = 0;
  // A menu set low leaves few rows below its top: the list is raised so
  // that its rows, heading and frame end above the bottom line.
  const int lowestTop = kScreenRows - 1 - (std::min(kPickListRows, count) + 2);
  if (look.topRow != 0) look.topRow = static_cast<uint8_t>(std::min<int>(look.topRow, lowestTop));
  int selection = 1, top = 1;
  for (;;) {
    const PickResult picked =
        PickFromList(f.tk, look, items.data(), kItemWidth, count, selection, top, ListOptions{heading});
    if (picked.key == key::kEsc || picked.key == key::kRightButton) return std::nullopt;
    selection = picked.selection;
    top = picked.top;
    if (selection <= static_cast<int>(r.hits.size())) {
      const BookHit& hit = r.hits[static_cast<size_t>(selection - 1)];
      return ChapterPlace{hit.chapter, hit.line, std::string(wanted)};
    }
  }
}

// "No chapter holds 'TEXT'", and the chapters that could not be read; a
// long text is cut so that the note after it is read whole.
std::string NoHitMessage(const BookSearchResult& r, std::string_view wanted) {
  constexpr std::string_view kLead = "No chapter holds ";
  const std::string note = r.unreadable.empty() ? "" : " (" + UnreadableRow(r.unreadable) + ")";
  std::string text =
      std::string(kLead) +
      QuotedWithin(wanted, kMessageWidth - std::min(kMessageWidth, kLead.size() + note.size())) + note;
  if (text.size() > kMessageWidth) text.resize(kMessageWidth);
  return text;
}

}  // namespace

std::optional<ChapterPlace> FindInBook(const FindInBookContext& f, int fg, int bg) {
  const std::string wanted = AskAsFind(f.tk, fg, bg, kPrompt);
  if (wanted.empty()) return std::nullopt;
  const BookSearchResult result = SearchBook(f.book, wanted, f.scratch);
  if (result.hits.empty()) {
    MessageBar(f.tk, NoHitMessage(result, wanted));
    return std::nullopt;
  }
  SaveScreenSlot(f.tk, kListSlot);
  HideCursor(f.tk);
  std::optional<ChapterPlace> place = PickHit(f, result, wanted);
  RestoreScreenSlot(f.tk, kListSlot);
  DisposeScreenSlot(f.tk, kListSlot);
  return place;
}

}  // namespace quire
