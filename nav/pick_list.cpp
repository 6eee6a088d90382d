// The reader's one list chooser: a framed box of up to ten rows with a
// selection bar, scroll arrows in the right frame column, paging keys, the
// mouse and hot letters. The chapter menu offers the chapter titles with it
// and the hypertext lookup the words of a page. It draws straight onto the
// screen and saves nothing; its callers keep the screen in a slot.
//
// The keys are one table, kListKeys, of key codes and the action each runs;
// a code the table lacks is a hot letter or nothing.
#include "nav/pick_list.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "screen/toolkit.h"
#include "system/text.h"

namespace quire {

namespace {

// The chapter menu offers at most 250 items and a page at most 50 words; the
// list of the whole-book search holds up to 500 hits and two rows of notes.
constexpr int kMaxItems = 1000;
constexpr int kDefaultTopRow = 7;
constexpr size_t kMaxItemChars = 80;  // only an item's first 80 characters are used
// The widest field that keeps the box (field + 6 columns) on an 80-column
// screen; longer items are cut to it.
constexpr int kMaxField = 74;
constexpr char kBarLeft = 16;
constexpr char kBarRight = 17;
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;

// One call's view of the items: its geometry and the moving parts.
struct ListView {
  Toolkit& tk;
  const PickListSettings& look;
  const uint8_t* items;
  int itemWidth;
  int count;
  std::string_view heading;
  int headingRows = 0;
  int fieldWidth = 0;
  int rows = 0;  // visible rows
  int boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
  bool scrolls = false;
  int selection = 1;  // the item under the bar
  int top = 1;        // the item on the first row

  std::string_view Item(int i) const {
    const uint8_t* at = items + static_cast<size_t>(itemWidth + 1) * static_cast<size_t>(i - 1);
    size_t length = std::min<size_t>({at[0], static_cast<size_t>(itemWidth), kMaxItemChars});
    return {reinterpret_cast<const char*>(at + 1), length};
  }
  int LastShown() const { return top + rows - 1; }
  int FirstItemRow() const { return boxTop + 1 + headingRows; }
  int LastTop() const { return count - rows + 1; }
};

void ComputeGeometry(ListView& v) {
  const PickListSettings& s = v.look;
  const int screenRows = v.tk.ScreenRows;
  size_t longest = 0;
  for (int i = 1; i <= v.count; ++i) longest = std::max(longest, v.Item(i).size());
  // A heading is written after a blank across the box's interior of field
  // width + 4 columns.
  const size_t headed = v.heading.empty() ? 0 : v.heading.size() - std::min<size_t>(v.heading.size(), 3);
  v.fieldWidth = std::min(static_cast<int>(std::max(longest + 1, headed)), kMaxField);
  const int width = v.fieldWidth + 6;
  v.headingRows = v.heading.empty() ? 0 : 1;
  v.rows = std::min(kPickListRows, v.count);
  if (s.column == 0) {
    v.boxLeft = std::max(1, (80 - width) / 2);
  } else {
    // A column that would push the box past the right edge moves it left.
    v.boxLeft = std::min<int>(s.column, 80 - width + 1);
  }
  v.boxRight = v.boxLeft + width - 1;
  v.boxTop = s.topRow == 0 ? kDefaultTopRow : s.topRow;
  // The box keeps at least one row for items: a top row lower than that is
  // raised.
  v.boxTop = std::min(v.boxTop, screenRows - 2 - v.headingRows);
  if (v.boxTop + v.headingRows + v.rows + 1 > screenRows) {
    v.boxBottom = screenRows;
    v.rows = v.boxBottom - v.boxTop - 1 - v.headingRows;
  } else {
    v.boxBottom = v.boxTop + v.headingRows + v.rows + 1;
  }
  v.scrolls = v.rows < v.count;
}

void DrawOther(const ListView& v, int i) {
  const PickListSettings& s = v.look;
  std::string_view item = v.Item(i);
  const int row = v.FirstItemRow() + i - v.top;
  std::string line = "   " + JustifyLeft(item, v.fieldWidth, ' ') + " ";
  WriteAttrAt(v.tk, v.boxLeft + 1, row, MakeAttribute(s.itemFg, s.itemBg), line);
  const int capital = FirstCapital(item);
  if (capital > 0 && capital <= v.fieldWidth) {
    WriteAttrAt(v.tk, v.boxLeft + 3 + capital, row, MakeAttribute(s.hotFg, s.itemBg),
                item.substr(static_cast<size_t>(capital - 1), 1));
  }
}

void DrawSelected(const ListView& v) {
  const PickListSettings& s = v.look;
  std::string line;
  line += kBarLeft;
  line += "  ";
  line += JustifyLeft(v.Item(v.selection), v.fieldWidth, ' ');
  line += kBarRight;
  // On a monochrome display the bar is black on light grey, reverse video,
  // whatever its colours: bright text there is only bold, as the items'
  // hot letters are.
  const uint8_t bar = v.tk.ColourDisplay ? MakeAttribute(s.barFg, s.barBg) : MakeAttribute(0, 7);
  WriteAttrAt(v.tk, v.boxLeft + 1, v.FirstItemRow() + v.selection - v.top, bar, line);
}

void DrawArrows(const ListView& v) {
  if (!v.scrolls) return;
  const PickListSettings& s = v.look;
  const uint8_t attr = MakeAttribute(s.frameFg, s.frameBg);
  const int firstRow = v.FirstItemRow();
  if (v.top > 1) {
    WriteAttrAt(v.tk, v.boxRight, firstRow, attr, std::string(1, kArrowUp));
  } else {
    DrawVerticalLine(v.tk, v.boxRight, firstRow, firstRow, s.frameFg, s.frameBg, s.frameStyle);
  }
  if (v.LastShown() < v.count) {
    WriteAttrAt(v.tk, v.boxRight, v.boxBottom - 1, attr, std::string(1, kArrowDown));
  } else {
    DrawVerticalLine(v.tk, v.boxRight, v.boxBottom - 1, v.boxBottom - 1, s.frameFg, s.frameBg, s.frameStyle);
  }
}

void FullRedraw(const ListView& v) {
  for (int i = v.top; i <= v.LastShown(); ++i) DrawOther(v, i);
  DrawSelected(v);
  DrawArrows(v);
}

// Moves the bar within the visible rows: two rows redrawn.
void MoveBar(ListView& v, int to) {
  DrawOther(v, v.selection);
  v.selection = to;
  DrawSelected(v);
}

// The callers promise a selection among the visible rows; hold them to a
// drawable state all the same.
void StartAt(ListView& v, int selection, int top) {
  v.selection = std::clamp(selection, 1, v.count);
  v.top = std::clamp(top, 1, v.LastTop());
  if (v.selection < v.top) v.top = v.selection;
  if (v.selection > v.LastShown()) v.top = v.selection - v.rows + 1;
}

void DrawList(const ListView& v) {
  const PickListSettings& s = v.look;
  DrawBox(v.tk, v.boxLeft, v.boxTop, v.boxRight, v.boxBottom, s.frameFg, s.frameBg, s.frameStyle);
  ClearArea(v.tk, v.boxLeft + 1, v.boxTop + 1, v.boxRight - 1, v.boxBottom - 1, s.itemFg, s.itemBg);
  if (v.headingRows > 0) {
    const std::string line = " " + JustifyLeft(v.heading.substr(0, v.fieldWidth + 3), v.fieldWidth + 3, ' ');
    WriteAttrAt(v.tk, v.boxLeft + 1, v.boxTop + 1, MakeAttribute(s.hotFg, s.itemBg), line);
  }
  FullRedraw(v);
}

// A key's action; true when the key ends the list.
using ListAction = bool (*)(ListView&, uint8_t code);

bool EndList(ListView&, uint8_t) { return true; }

// Down and Up wrap round a list that does not scroll; the mouse does not.
bool StepDown(ListView& v, uint8_t code) {
  DrawOther(v, v.selection);
  if (v.selection < v.count) {
    ++v.selection;
  } else if (!v.scrolls && code == key::kDown) {
    v.selection = 1;
  }
  if (v.selection > v.LastShown()) {
    ++v.top;
    FullRedraw(v);
  } else {
    DrawSelected(v);
  }
  return false;
}

bool StepUp(ListView& v, uint8_t code) {
  DrawOther(v, v.selection);
  if (v.selection > 1) {
    --v.selection;
  } else if (!v.scrolls && code == key::kUp) {
    v.selection = v.count;
  }
  if (v.selection < v.top) {
    --v.top;
    FullRedraw(v);
  } else {
    DrawSelected(v);
  }
  return false;
}

bool FirstItem(ListView& v, uint8_t) {
  if (v.selection != 1) {
    v.selection = 1;
    v.top = 1;
    FullRedraw(v);
  }
  return false;
}

bool LastItem(ListView& v, uint8_t) {
  if (v.selection != v.count) {
    v.selection = v.count;
    v.top = v.LastTop();
    FullRedraw(v);
  }
  return false;
}

bool PageUp(ListView& v, uint8_t) {
  if (v.scrolls) {
    if (v.selection > v.rows) {
      v.selection -= v.rows;
      v.top = v.top > v.rows ? v.top - v.rows : 1;
    } else {
      v.selection = 1;
      v.top = 1;
    }
    FullRedraw(v);
  } else if (v.selection > 1) {
    MoveBar(v, 1);
  }
  return false;
}

bool PageDown(ListView& v, uint8_t) {
  if (v.scrolls) {
    if (v.selection + v.rows <= v.count) {
      v.selection += v.rows;
      v.top = v.top + 2 * v.rows - 1 > v.count ? v.LastTop() : v.top + v.rows;
    } else {
      v.selection = v.count;
      v.top = v.LastTop();
    }
    FullRedraw(v);
  } else if (v.selection < v.count) {
    MoveBar(v, v.count);
  }
  return false;
}

// The next item after the selection, wrapping round, whose hot letter is
// the key's; the selection itself never matches.
bool HotLetterJump(ListView& v, uint8_t code) {
  if (code < 'A' || code > 'Z') return false;
  const char letter = static_cast<char>(code);
  int i = v.selection;
  do {
    i = i == v.count ? 1 : i + 1;
    if (i == v.selection) return false;
  } while (HotLetter(v.Item(i)) != letter);
  if (v.top <= i && i <= v.LastShown()) {
    MoveBar(v, i);
  } else {
    v.selection = i;
    v.top = v.selection + v.rows - 1 > v.count ? v.LastTop() : v.selection;
    FullRedraw(v);
  }
  return false;
}

struct ListKey {
  KeyCodes codes;
  ListAction action;
};

// The list's keys, letters taken as capitals. A code without a row is a hot
// letter when it is one of A..Z and is ignored otherwise (among them the
// sideways mouse moves, Space and the function keys).
constexpr std::array kListKeys = {
    ListKey{{key::kEnter, key::kLeftButton, key::kEsc, key::kRightButton}, EndList},
    ListKey{{key::kDown, key::kMouseDown}, StepDown},
    ListKey{{key::kUp, key::kMouseUp}, StepUp},
    ListKey{{key::kHome}, FirstItem},
    ListKey{{key::kEnd}, LastItem},
    ListKey{{key::kPgUp}, PageUp},
    ListKey{{key::kPgDn}, PageDown},
};

ListAction ActionOf(uint8_t code) {
  for (const ListKey& k : kListKeys) {
    if (k.codes.Has(code)) return k.action;
  }
  return HotLetterJump;
}

uint8_t ReadListKey(Toolkit& tk) {
  const uint8_t code = ReadKey(tk);
  return static_cast<uint8_t>(UpperCase(static_cast<char>(code)));
}

}  // namespace

void InitPickList(PickListSettings& s, bool colour) {
  s.column = 0;
  s.topRow = 0;
  s.frameStyle = 1;
  s.frameFg = colour ? 14 : 15;
  s.frameBg = colour ? 1 : 0;
  s.itemFg = 7;
  s.itemBg = colour ? 1 : 0;
  s.barFg = 15;
  s.barBg = colour ? 4 : 0;
  s.hotFg = 15;
}

PickResult PickFromList(Toolkit& tk, const PickListSettings& look, const uint8_t* items, int itemWidth,
                        int count, int selection, int top, const ListOptions& options) {
  if (items == nullptr || count < 1) return {key::kEsc, selection, top};
  ListView v{tk, look, items, itemWidth, std::min(count, kMaxItems), options.heading};
  ComputeGeometry(v);
  StartAt(v, selection, top);
  DrawList(v);
  for (;;) {
    const uint8_t code = ReadListKey(tk);
    if (options.alsoEnd.Has(code) || ActionOf(code)(v, code)) return {code, v.selection, v.top};
  }
}

}  // namespace quire
