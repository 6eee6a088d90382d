// The manifest's keys for the byte fields of the stored records, in record
// order, with the default a new author gets. The manifest loader reads them
// and extract writes them from the same tables, so the two cannot drift.
#pragma once

#include <cstdint>

#include "book/records.h"

namespace quire::bind {

enum class FieldKind {
  Foreground,  // 0..15
  Background,  // 0..7
  Flag,        // true/false (or a byte)
  Choice,      // 0..maxValue
  Byte,        // 0..255
};

struct HeaderField {
  const char* key;
  uint8_t BookHeader::*field;
  FieldKind kind;
  uint8_t byDefault;
  uint8_t maxValue;  // Choice only
};

// The title screen, help window and chapter menu, after the colours of the
// pick list a reader knows.
inline constexpr HeaderField kHeaderFields[] = {
    {"title_align", &BookHeader::TitleAlign, FieldKind::Choice, 0, 2},
    {"box_style", &BookHeader::BoxStyle, FieldKind::Byte, 7, 0},
    {"box_position", &BookHeader::BoxPosition, FieldKind::Choice, 0, 3},
    {"box_fg", &BookHeader::BoxFg, FieldKind::Foreground, 15, 0},
    {"box_bg", &BookHeader::BoxBg, FieldKind::Background, 4, 0},
    {"shadow_fg", &BookHeader::ShadowFg, FieldKind::Foreground, 0, 0},
    {"title_fg", &BookHeader::TitleFg, FieldKind::Foreground, 14, 0},
    {"title_bg", &BookHeader::TitleBg, FieldKind::Background, 4, 0},
    {"fill_fg", &BookHeader::FillFg, FieldKind::Foreground, 7, 0},
    {"fill_bg", &BookHeader::FillBg, FieldKind::Background, 1, 0},
    {"fill_char", &BookHeader::FillChar, FieldKind::Byte, 176, 0},
    {"bottom_line_fg", &BookHeader::BottomLineFg, FieldKind::Foreground, 0, 0},
    {"bottom_line_bg", &BookHeader::BottomLineBg, FieldKind::Background, 7, 0},
    {"help_fg", &BookHeader::HelpFg, FieldKind::Foreground, 0, 0},
    {"help_bg", &BookHeader::HelpBg, FieldKind::Background, 7, 0},
    {"menu_column", &BookHeader::MenuColumn, FieldKind::Byte, 0, 0},
    {"menu_top_row", &BookHeader::MenuTopRow, FieldKind::Byte, 0, 0},
    {"menu_frame_style", &BookHeader::MenuFrameStyle, FieldKind::Byte, 1, 0},
    {"menu_frame_fg", &BookHeader::MenuFrameFg, FieldKind::Foreground, 14, 0},
    {"menu_frame_bg", &BookHeader::MenuFrameBg, FieldKind::Background, 1, 0},
    {"menu_item_fg", &BookHeader::MenuItemFg, FieldKind::Foreground, 7, 0},
    {"menu_item_bg", &BookHeader::MenuItemBg, FieldKind::Background, 1, 0},
    {"menu_bar_fg", &BookHeader::MenuBarFg, FieldKind::Foreground, 15, 0},
    {"menu_bar_bg", &BookHeader::MenuBarBg, FieldKind::Background, 4, 0},
    {"menu_hot_fg", &BookHeader::MenuHotFg, FieldKind::Foreground, 15, 0},
};

struct ChapterField {
  const char* key;
  uint8_t ChapterRecord::*field;
  FieldKind kind;
  uint8_t byDefault;
};

// Light grey text on blue, yellow highlights, hypertext words white on cyan,
// a status line black on light grey; printing and reading positions on.
inline constexpr ChapterField kChapterFields[] = {
    {"print_enabled", &ChapterRecord::PrintEnabled, FieldKind::Flag, 1},
    {"positions_enabled", &ChapterRecord::PositionsEnabled, FieldKind::Flag, 1},
    {"text_fg", &ChapterRecord::TextFg, FieldKind::Foreground, 7},
    {"text_bg", &ChapterRecord::TextBg, FieldKind::Background, 1},
    {"highlight_fg", &ChapterRecord::HighlightFg, FieldKind::Foreground, 14},
    {"hyper_fg", &ChapterRecord::HyperFg, FieldKind::Foreground, 15},
    {"hyper_bg", &ChapterRecord::HyperBg, FieldKind::Background, 3},
    {"status_fg", &ChapterRecord::StatusFg, FieldKind::Foreground, 0},
    {"status_bg", &ChapterRecord::StatusBg, FieldKind::Background, 7},
};

// The definition window: white on cyan, like the hypertext words.
inline constexpr uint8_t kDefaultWindowFg = 15;
inline constexpr uint8_t kDefaultWindowBg = 3;

}  // namespace quire::bind
