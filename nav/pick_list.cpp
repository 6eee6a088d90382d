// The reader's one list chooser: a framed box of up to ten rows with a
// selection bar, scroll arrows in the right frame column, paging keys, the
// mouse and hot letters. The chapter menu offers the chapter titles with it
// and the hypertext lookup the words of a page. It draws straight onto the
// screen and saves nothing; its callers keep the screen in a slot.
#include "nav/pick_list.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/console.h"
#include "platform/toolkit.h"

namespace quire {

namespace {

constexpr int kMaxVisibleRows = 10;
constexpr int kDefaultTopRow = 7;
constexpr size_t kMaxItemChars = 80;  // only an item's first 80 characters are used
// The widest field that keeps the box (field + 6 columns) on an 80-column
// screen; longer items are cut to it.
constexpr int kMaxField = 74;
constexpr char kBarLeft = 16;
constexpr char kBarRight = 17;
constexpr char kArrowUp = 24;
constexpr char kArrowDown = 25;

// One call's view of the items and its geometry.
struct ListView {
  Program& p;
  const uint8_t* items;
  int itemWidth;
  int n;
  int f = 0;                 // field width
  int r = 0;                 // visible rows
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool scrolls = false;

  std::string_view Item(int i) const {
    const uint8_t* at = items + static_cast<size_t>(itemWidth + 1) * static_cast<size_t>(i - 1);
    size_t length = std::min<size_t>({at[0], static_cast<size_t>(itemWidth), kMaxItemChars});
    return {reinterpret_cast<const char*>(at + 1), length};
  }
};

void ComputeGeometry(ListView& v) {
  const PickListSettings& s = v.p.pickList;
  const int screenRows = v.p.tk.ScreenRows;
  size_t longest = 0;
  for (int i = 1; i <= v.n; ++i) longest = std::max(longest, v.Item(i).size());
  v.f = std::min(static_cast<int>(longest) + 1, kMaxField);
  const int w = v.f + 6;
  v.r = std::min(kMaxVisibleRows, v.n);
  if (s.column == 0) {
    v.x1 = std::max(1, (80 - w) / 2);
  } else {
    // A column that would push the box past the right edge moves it left.
    v.x1 = std::min<int>(s.column, 80 - w + 1);
  }
  v.x2 = v.x1 + w - 1;
  v.y1 = s.topRow == 0 ? kDefaultTopRow : s.topRow;
  // The box keeps at least one row for items: a top row lower than that is
  // raised.
  v.y1 = std::min(v.y1, screenRows - 2);
  if (v.y1 + v.r + 1 > screenRows) {
    v.y2 = screenRows;
    v.r = v.y2 - v.y1 - 1;
  } else {
    v.y2 = v.y1 + v.r + 1;
  }
  v.scrolls = v.r < v.n;
}

void DrawOther(const ListView& v, int i, int t) {
  const PickListSettings& s = v.p.pickList;
  std::string_view item = v.Item(i);
  const int row = v.y1 + 1 + i - t;
  std::string line = "   " + JustifyLeft(item, v.f, ' ') + " ";
  WriteAttrAt(v.p.tk, v.x1 + 1, row, MakeAttribute(s.itemFg, s.itemBg), line);
  const int capital = FirstCapital(item);
  if (capital > 0 && capital <= v.f) {
    WriteAttrAt(v.p.tk, v.x1 + 3 + capital, row, MakeAttribute(s.hotFg, s.itemBg),
                item.substr(static_cast<size_t>(capital - 1), 1));
  }
}

void DrawSelected(const ListView& v, int i, int t) {
  const PickListSettings& s = v.p.pickList;
  std::string line;
  line += kBarLeft;
  line += "  ";
  line += JustifyLeft(v.Item(i), v.f, ' ');
  line += kBarRight;
  WriteAttrAt(v.p.tk, v.x1 + 1, v.y1 + 1 + i - t, MakeAttribute(s.barFg, s.barBg), line);
}

void DrawArrows(const ListView& v, int t) {
  if (!v.scrolls) return;
  const PickListSettings& s = v.p.pickList;
  const uint8_t attr = MakeAttribute(s.frameFg, s.frameBg);
  if (t > 1) {
    WriteAttrAt(v.p.tk, v.x2, v.y1 + 1, attr, std::string(1, kArrowUp));
  } else {
    DrawVerticalLine(v.p.tk, v.x2, v.y1 + 1, v.y1 + 1, s.frameFg, s.frameBg, s.frameStyle);
  }
  if (t + v.r - 1 < v.n) {
    WriteAttrAt(v.p.tk, v.x2, v.y2 - 1, attr, std::string(1, kArrowDown));
  } else {
    DrawVerticalLine(v.p.tk, v.x2, v.y2 - 1, v.y2 - 1, s.frameFg, s.frameBg, s.frameStyle);
  }
}

void FullRedraw(const ListView& v, int s, int t) {
  for (int i = t; i <= t + v.r - 1; ++i) DrawOther(v, i, t);
  DrawSelected(v, s, t);
  DrawArrows(v, t);
}

// Moves the bar within the visible rows: two rows redrawn.
void MoveBar(const ListView& v, int& s, int t, int to) {
  DrawOther(v, s, t);
  s = to;
  DrawSelected(v, s, t);
}

void HotLetterJump(const ListView& v, int& s, int& t, char letter) {
  int i = s;
  do {
    i = i == v.n ? 1 : i + 1;
    if (i == s) return;
  } while (HotLetter(v.Item(i)) != letter);
  if (t <= i && i <= t + v.r - 1) {
    MoveBar(v, s, t, i);
  } else {
    s = i;
    t = s + v.r - 1 > v.n ? v.n - v.r + 1 : s;
    FullRedraw(v, s, t);
  }
}

}  // namespace

void InitPickList(Program& p) {
  PickListSettings& s = p.pickList;
  const bool colour = p.tk.ColourDisplay;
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

PickResult PickFromList(Program& p, const uint8_t* items, int itemWidth, int count, int selection,
                        int top) {
  if (items == nullptr || count < 1) return {key::kEsc, selection, top};
  ListView v{p, items, itemWidth, std::min(count, 255)};
  ComputeGeometry(v);

  // The callers promise a selection among the visible rows; hold them to a
  // drawable state all the same.
  int s = std::clamp(selection, 1, v.n);
  int t = std::clamp(top, 1, v.n - v.r + 1);
  if (s < t) t = s;
  if (s > t + v.r - 1) t = s - v.r + 1;

  const PickListSettings& ps = p.pickList;
  DrawBox(p.tk, v.x1, v.y1, v.x2, v.y2, ps.frameFg, ps.frameBg, ps.frameStyle);
  ClearArea(p.tk, v.x1 + 1, v.y1 + 1, v.x2 - 1, v.y2 - 1, ps.itemFg, ps.itemBg);
  FullRedraw(v, s, t);

  for (;;) {
    uint8_t code = ReadKey(p.tk);
    if (code >= 'a' && code <= 'z') code = static_cast<uint8_t>(code - 'a' + 'A');
    switch (code) {
      case key::kEnter:
      case key::kLeftButton:
      case key::kEsc:
      case key::kRightButton:
        return {code, s, t};
      case key::kDown:
      case key::kMouseDown:
        DrawOther(v, s, t);
        if (s < v.n) {
          ++s;
        } else if (!v.scrolls && code == key::kDown) {
          s = 1;
        }
        if (s > t + v.r - 1) {
          ++t;
          FullRedraw(v, s, t);
        } else {
          DrawSelected(v, s, t);
        }
        break;
      case key::kUp:
      case key::kMouseUp:
        DrawOther(v, s, t);
        if (s > 1) {
          --s;
        } else if (!v.scrolls && code == key::kUp) {
          s = v.n;
        }
        if (s < t) {
          --t;
          FullRedraw(v, s, t);
        } else {
          DrawSelected(v, s, t);
        }
        break;
      case key::kHome:
        if (s != 1) {
          s = 1;
          t = 1;
          FullRedraw(v, s, t);
        }
        break;
      case key::kEnd:
        if (s != v.n) {
          s = v.n;
          t = v.n - v.r + 1;
          FullRedraw(v, s, t);
        }
        break;
      case key::kPgUp:
        if (v.scrolls) {
          if (s > v.r) {
            s -= v.r;
            t = t > v.r ? t - v.r : 1;
          } else {
            s = 1;
            t = 1;
          }
          FullRedraw(v, s, t);
        } else if (s > 1) {
          MoveBar(v, s, t, 1);
        }
        break;
      case key::kPgDn:
        if (v.scrolls) {
          if (s + v.r <= v.n) {
            s += v.r;
            t = t + 2 * v.r - 1 > v.n ? v.n - v.r + 1 : t + v.r;
          } else {
            s = v.n;
            t = v.n - v.r + 1;
          }
          FullRedraw(v, s, t);
        } else if (s < v.n) {
          MoveBar(v, s, t, v.n);
        }
        break;
      default:
        if (code >= 'A' && code <= 'Z') HotLetterJump(v, s, t, static_cast<char>(code));
        break;
    }
  }
}

}  // namespace quire
