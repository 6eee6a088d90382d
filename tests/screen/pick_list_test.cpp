// The pick list driven through the headless terminal: wrapping and
// scrolling, the arrows in the frame, paging, hot letters, the mouse, and the
// box's geometry, including the placements that would leave the screen.
#include "nav/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "nav/pick_list.h"
#include "screen/console.h"
#include "screen/toolkit.h"
#include "term/frame_writer.h"
#include "term/headless_terminal.h"

namespace quire {
namespace {

constexpr uint8_t kVertical = 179;  // frame style 1's vertical character
constexpr uint8_t kArrowUp = 24;
constexpr uint8_t kArrowDown = 25;

// The items as the list takes them: String[width] records one behind the other.
std::vector<uint8_t> Items(const std::vector<std::string>& texts, int width = 50) {
  std::vector<uint8_t> items(static_cast<size_t>(width + 1) * texts.size(), 0);
  for (size_t i = 0; i < texts.size(); ++i) {
    uint8_t* at = items.data() + static_cast<size_t>(width + 1) * i;
    at[0] = static_cast<uint8_t>(texts[i].size());
    std::copy(texts[i].begin(), texts[i].end(), at + 1);
  }
  return items;
}

std::vector<std::string> Numbered(int n) {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; ++i) texts.push_back("Item " + std::to_string(i));
  return texts;
}

struct ListFixture : ::testing::Test {
  Program p;
  HeadlessTerminal term;
  void SetUp() override {
    InitToolkit(p.tk, term);
    InitPickList(p.pickList, p.tk.ColourDisplay);
  }
  // Queues the keys, then Enter, and runs the list from selection 1, top 1.
  PickResult Run(const std::vector<std::string>& texts, const std::vector<uint8_t>& keys, int selection = 1,
                 int top = 1) {
    for (uint8_t k : keys) term.Code(k);
    term.Code(key::kEnter);
    items = Items(texts);
    return PickFromList(p.tk, p.pickList, items.data(), 50, static_cast<int>(texts.size()), selection, top);
  }
  uint8_t Char(int column, int row) const { return p.tk.screen.at(column, row).ch; }
  uint8_t Attr(int column, int row) const { return p.tk.screen.at(column, row).attr; }
  std::vector<uint8_t> items;
};

using PickListTest = ListFixture;

struct KeyCase {
  const char* name;
  int count;
  std::vector<uint8_t> keys;
  int selection;
  int top;
};

TEST_F(PickListTest, KeysMoveTheBarAndScrollTheList) {
  using namespace key;
  const std::vector<KeyCase> cases = {
      // Three items do not scroll: the cursor keys wrap, the mouse does not.
      {"down wraps from the last", 3, {kDown, kDown, kDown}, 1, 1},
      {"up wraps from the first", 3, {kUp}, 3, 1},
      {"mouse down stays on the last", 3, {kDown, kDown, kMouseDown}, 3, 1},
      {"mouse up stays on the first", 3, {kMouseUp}, 1, 1},
      {"page down moves to the last", 3, {kPgDn}, 3, 1},
      {"page up moves to the first", 3, {kEnd, kPgUp}, 1, 1},
      // Twenty-five items in ten rows.
      {"down on row ten scrolls by one", 25, std::vector<uint8_t>(10, kDown), 11, 2},
      {"down on the last stays", 25, {kEnd, kDown}, 25, 16},
      {"up on the first stays", 25, {kUp}, 1, 1},
      {"page down once", 25, {kPgDn}, 11, 11},
      {"page down twice", 25, {kPgDn, kPgDn}, 21, 16},
      {"page down three times", 25, {kPgDn, kPgDn, kPgDn}, 25, 16},
      {"page up back from the end", 25, {kEnd, kPgUp}, 15, 6},
      {"page up near the top goes home", 25, {kDown, kDown, kPgUp}, 1, 1},
      {"home", 25, {kPgDn, kPgDn, kHome}, 1, 1},
      {"up above the top row scrolls", 25, {kPgDn, kUp}, 10, 10},
      {"sideways mouse and space are ignored", 25, {kMouseLeft, kMouseRight, ' ', kF1}, 1, 1},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    InitPickList(fresh.pickList, fresh.tk.ColourDisplay);
    for (uint8_t k : c.keys) t.Code(k);
    t.Code(kEnter);
    const std::vector<uint8_t> list = Items(Numbered(c.count));
    const PickResult r = PickFromList(fresh.tk, fresh.pickList, list.data(), 50, c.count, 1, 1);
    EXPECT_EQ(r.key, kEnter);
    EXPECT_EQ(r.selection, c.selection);
    EXPECT_EQ(r.top, c.top);
  }
}

TEST_F(PickListTest, EndingKeysAreReturned) {
  for (uint8_t ending : {key::kEnter, key::kLeftButton, key::kEsc, key::kRightButton}) {
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    InitPickList(fresh.pickList, fresh.tk.ColourDisplay);
    t.Code(key::kDown);
    if (ending == key::kLeftButton) t.Click(0);
    else if (ending == key::kRightButton) t.Click(1);
    else t.Code(ending);
    const std::vector<uint8_t> list = Items(Numbered(5));
    const PickResult r = PickFromList(fresh.tk, fresh.pickList, list.data(), 50, 5, 1, 1);
    EXPECT_EQ(r.key, ending);
    EXPECT_EQ(r.selection, 2);
  }
}

TEST_F(PickListTest, ArrowsAppearAndGiveWayToTheFrame) {
  // 25 items of 7 characters: field 8, box 14 wide from column 33 to 46,
  // rows 7 to 18.
  const int x2 = 46;
  struct Step {
    std::vector<uint8_t> keys;
    uint8_t top, bottom;  // the right frame column on rows 8 and 17
  };
  const std::vector<Step> steps = {
      {{}, kVertical, kArrowDown},
      {std::vector<uint8_t>(10, key::kDown), kArrowUp, kArrowDown},
      {{key::kEnd}, kArrowUp, kVertical},
      {{key::kEnd, key::kHome}, kVertical, kArrowDown},
  };
  for (const Step& s : steps) {
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    InitPickList(fresh.pickList, fresh.tk.ColourDisplay);
    for (uint8_t k : s.keys) t.Code(k);
    t.Code(key::kEnter);
    const std::vector<uint8_t> list = Items(Numbered(25));
    PickFromList(fresh.tk, fresh.pickList, list.data(), 50, 25, 1, 1);
    EXPECT_EQ(fresh.tk.screen.at(x2, 8).ch, s.top);
    EXPECT_EQ(fresh.tk.screen.at(x2, 17).ch, s.bottom);
    EXPECT_EQ(fresh.tk.screen.at(x2, 8).attr, MakeAttribute(14, 1));
    EXPECT_EQ(fresh.tk.screen.at(x2, 17).attr, MakeAttribute(14, 1));
  }
}

TEST_F(PickListTest, ThreeItemsDrawNoArrows) {
  Run({"One", "Two", "Six"}, {});
  // Field 4, box 10 wide from column 35 to 44, rows 7 to 11.
  for (int row = 8; row <= 10; ++row) EXPECT_EQ(Char(44, row), kVertical) << row;
}

TEST_F(PickListTest, ItemsAndBarAreDrawnInTheirColours) {
  Run({"One", "Two", "Six"}, {key::kDown});
  // Other items: three blanks, the field, a blank; the bar: markers 16 and 17.
  EXPECT_EQ(term.Row(8).substr(35, 8), "   One  ");
  EXPECT_EQ(term.Row(9).substr(35, 8), "\x10  Two \x11");
  EXPECT_EQ(Attr(36, 8), MakeAttribute(7, 1));
  EXPECT_EQ(Attr(36, 9), MakeAttribute(15, 4));
  // The hot letter of an other item in hotFg; none on the bar.
  EXPECT_EQ(Attr(39, 8), MakeAttribute(15, 1));
  EXPECT_EQ(Attr(40, 8), MakeAttribute(7, 1));
  EXPECT_EQ(Attr(39, 9), MakeAttribute(15, 4));
}

TEST_F(PickListTest, HotLettersStepThroughTheirItems) {
  const std::vector<std::string> texts = {"Kilo", "none here", "Kappa"};
  struct Case {
    std::vector<uint8_t> keys;
    int selection;
  };
  const std::vector<Case> cases = {
      {{'k'}, 3},
      {{'k', 'k'}, 1},
      {{'K', 'k', 'K'}, 3},
      {{'z'}, 1},
  };
  for (const Case& c : cases) {
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    InitPickList(fresh.pickList, fresh.tk.ColourDisplay);
    for (uint8_t k : c.keys) t.Code(k);
    t.Code(key::kEnter);
    const std::vector<uint8_t> list = Items(texts);
    EXPECT_EQ(PickFromList(fresh.tk, fresh.pickList, list.data(), 50, 3, 1, 1).selection, c.selection);
  }
  // No letter reaches the item without a capital.
  for (uint8_t letter = 'A'; letter <= 'Z'; ++letter) {
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    InitPickList(fresh.pickList, fresh.tk.ColourDisplay);
    t.Code(letter);
    t.Code(key::kEnter);
    const std::vector<uint8_t> list = Items(texts);
    EXPECT_NE(PickFromList(fresh.tk, fresh.pickList, list.data(), 50, 3, 1, 1).selection, 2) << letter;
  }
}

TEST_F(PickListTest, HotLetterOutsideTheRowsScrollsToIt) {
  std::vector<std::string> texts = Numbered(25);
  texts[19] = "Zulu";  // item 20
  const PickResult r = Run(texts, {'z'});
  EXPECT_EQ(r.selection, 20);
  EXPECT_EQ(r.top, 16);  // 20 + 10 - 1 > 25, so the last page
}

TEST_F(PickListTest, FirstCapitalAfterALowerCaseWordIsPickedOut) {
  Run({"Alpha", "the Kettle"}, {});
  // Field 11, box 17 wide from column 31: the item starts at column 35.
  EXPECT_EQ(term.Row(9).substr(34, 10), "the Kettle");
  EXPECT_EQ(Char(39, 9), 'K');
  EXPECT_EQ(Attr(39, 9), MakeAttribute(15, 1));
  EXPECT_EQ(Attr(38, 9), MakeAttribute(7, 1));
}

struct GeometryCase {
  const char* name;
  uint8_t column, topRow;
  int count;
  size_t itemLength;
  int x1, y1, x2, y2;
  int rows;  // item rows shown
};

TEST_F(PickListTest, BoxGeometry) {
  const std::vector<GeometryCase> cases = {
      {"20 characters centred", 0, 0, 3, 20, 26, 7, 52, 11, 3},
      {"top row 20 shows four rows", 0, 20, 10, 5, 34, 20, 45, 25, 4},
      {"a column of its own", 5, 3, 2, 5, 5, 3, 16, 6, 2},
      // Left open: the box is raised to keep one item row, moved left to
      // keep its right edge on the screen, and a field longer than 74 is cut.
      {"top row 24 raised", 0, 24, 5, 5, 34, 23, 45, 25, 1},
      {"top row 40 raised", 0, 40, 5, 5, 34, 23, 45, 25, 1},
      {"column past the edge moved left", 70, 0, 2, 20, 54, 7, 80, 10, 2},
      {"80-character items cut to the screen", 0, 0, 2, 80, 1, 7, 80, 10, 2},
      {"73-character items", 0, 0, 2, 73, 1, 7, 80, 10, 2},
  };
  for (const GeometryCase& c : cases) {
    SCOPED_TRACE(c.name);
    Program fresh;
    HeadlessTerminal t;
    InitToolkit(fresh.tk, t);
    InitPickList(fresh.pickList, fresh.tk.ColourDisplay);
    fresh.pickList.column = c.column;
    fresh.pickList.topRow = c.topRow;
    t.Code(key::kEnter);
    std::vector<std::string> texts;
    for (int i = 0; i < c.count; ++i) texts.push_back(std::string(c.itemLength, static_cast<char>('a' + i)));
    const std::vector<uint8_t> list = Items(texts, 80);
    PickFromList(fresh.tk, fresh.pickList, list.data(), 80, c.count, 1, 1);
    const Screen& s = fresh.tk.screen;
    EXPECT_EQ(s.at(c.x1, c.y1).ch, 218);
    EXPECT_EQ(s.at(c.x2, c.y1).ch, 191);
    EXPECT_EQ(s.at(c.x1, c.y2).ch, 192);
    EXPECT_EQ(s.at(c.x2, c.y2).ch, 217);
    EXPECT_EQ(c.y2 - c.y1 - 1, c.rows);
    if (c.x1 > 1) {
      EXPECT_EQ(s.at(c.x1 - 1, c.y1 + 1).ch, ' ');
    }
    if (c.x2 < 80) {
      EXPECT_EQ(s.at(c.x2 + 1, c.y1 + 1).ch, ' ');
    }
    // The bar sits on the first item row with both markers inside the box.
    EXPECT_EQ(s.at(c.x1 + 1, c.y1 + 1).ch, 16);
    EXPECT_EQ(s.at(c.x2 - 1, c.y1 + 1).ch, 17);
  }
}

TEST_F(PickListTest, ScrollingInTheShortBoxKeepsTheBarVisible) {
  p.pickList.topRow = 20;
  const PickResult r = Run(Numbered(10), std::vector<uint8_t>(5, key::kDown));
  EXPECT_EQ(r.selection, 6);
  EXPECT_EQ(r.top, 3);
  // Field 8, box 14 wide from column 33 to 46, rows 20 to 25.
  EXPECT_EQ(term.Row(24).substr(33, 9), "\x10  Item 6");
  EXPECT_EQ(Char(46, 21), kArrowUp);
  EXPECT_EQ(Char(46, 24), kArrowDown);
}

// On a monochrome display (NO_COLOR) the bar is in reverse video whatever
// colours the book gives it; the items keep theirs.
TEST_F(PickListTest, OnAMonochromeDisplayTheBarIsReversed) {
  Program mono;
  HeadlessTerminal t(false);
  InitToolkit(mono.tk, t);
  InitPickList(mono.pickList, mono.tk.ColourDisplay);
  mono.pickList.barFg = 15;
  mono.pickList.barBg = 4;
  t.Code(key::kDown);
  t.Code(key::kEnter);
  const std::vector<uint8_t> list = Items(Numbered(3));
  ASSERT_EQ(PickFromList(mono.tk, mono.pickList, list.data(), 50, 3, 1, 1).selection, 2);
  int barRow = 0;
  for (int row = 1; row <= 25 && barRow == 0; ++row)
    if (t.Row(row).find("\x10  Item 2") != std::string::npos) barRow = row;
  ASSERT_NE(barRow, 0);
  const size_t at = t.Row(barRow).find("\x10  Item 2");
  const uint8_t bar = mono.tk.screen.at(static_cast<int>(at) + 4, barRow).attr;
  EXPECT_TRUE(LookOf(bar, 0).reverse);
  EXPECT_FALSE(LookOf(mono.tk.screen.at(static_cast<int>(at) + 4, barRow + 1).attr, 0).reverse);
}

TEST_F(PickListTest, MonochromeDefaults) {
  Program mono;
  HeadlessTerminal t(false);
  InitToolkit(mono.tk, t);
  InitPickList(mono.pickList, mono.tk.ColourDisplay);
  const PickListSettings& s = mono.pickList;
  EXPECT_EQ((std::vector<int>{s.frameFg, s.frameBg, s.itemFg, s.itemBg, s.barFg, s.barBg, s.hotFg}),
            (std::vector<int>{15, 0, 7, 0, 15, 0, 15}));
  const PickListSettings& c = p.pickList;
  EXPECT_EQ((std::vector<int>{c.frameFg, c.frameBg, c.itemFg, c.itemBg, c.barFg, c.barBg, c.hotFg}),
            (std::vector<int>{14, 1, 7, 1, 15, 4, 15}));
}

}  // namespace
}  // namespace quire

namespace quire {
namespace {

// A heading takes the box's first row and moves the items, the arrows and
// the bottom frame one row down; at the screen's bottom it costs an item
// row. A key named to end the list ends it with the selection it had.
TEST_F(PickListTest, AHeadingRowAboveTheItems) {
  struct Case {
    const char* name;
    int topRow;
    int count;
    int bottom;    // the bottom frame's row
    int lastItem;  // the item on the last row
  };
  const std::vector<Case> cases = {
      {"three items", 0, 3, 12, 3},
      {"twenty items in ten rows", 0, 20, 19, 10},
      {"a top row of 20 leaves three rows", 20, 20, 25, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    p.pickList.topRow = static_cast<uint8_t>(c.topRow);
    term.Code(key::kDown);
    term.Key('/');
    items = Items(Numbered(c.count));
    const PickResult r = PickFromList(p.tk, p.pickList, items.data(), 50, c.count, 1, 1,
                                      ListOptions{"The heading of the list", {'/'}});
    EXPECT_EQ(r.key, '/');
    EXPECT_EQ(r.selection, 2);
    const int top = c.topRow == 0 ? 7 : c.topRow;
    std::string heading;
    for (int column = 1; column <= 80; ++column) heading += static_cast<char>(Char(column, top + 1));
    const size_t at = heading.find(" The heading of the list");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(Attr(static_cast<int>(at) + 2, top + 1), MakeAttribute(p.pickList.hotFg, p.pickList.itemBg));
    // The heading is wider than the items: the box is sized for it.
    EXPECT_EQ(Char(static_cast<int>(at), top + 1), kVertical);
    EXPECT_EQ(Char(static_cast<int>(at) + 25, top + 1), kVertical);
    // The items start on the row under the heading; Down moved the bar.
    EXPECT_EQ(Char(static_cast<int>(at) + 4, top + 2), 'I');
    EXPECT_EQ(Char(static_cast<int>(at) + 1, top + 2), ' ');
    EXPECT_EQ(Char(static_cast<int>(at) + 1, top + 3), 16);
    const std::string last = "Item " + std::to_string(c.lastItem);
    for (size_t i = 0; i < last.size(); ++i) {
      EXPECT_EQ(Char(static_cast<int>(at) + 4 + static_cast<int>(i), c.bottom - 1),
                static_cast<uint8_t>(last[i]));
    }
    if (c.count > c.lastItem) {
      EXPECT_EQ(Char(static_cast<int>(at) + 25, c.bottom - 1), kArrowDown);
    }
    if (c.bottom < 25) {
      EXPECT_NE(Char(static_cast<int>(at), c.bottom), kVertical);
    }
  }
}

}  // namespace
}  // namespace quire
