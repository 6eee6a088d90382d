// The keys of the PC keyboard by name, as a key stroke carries them: the
// character of a key that types one, and for a key that types none the
// keyboard's scan code with character 0. The one home of these numbers: the
// terminal's key decoder turns escape sequences into them, the headless
// terminal's scripts and the tests name them, and the browser back-end's page
// gets its key tables from here (web/key_table.cpp writes them into the page
// when it is built).
#pragma once

#include <cstdint>

#include "screen/terminal.h"

namespace quire::pc_key {

// The characters of the keys that type one.
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;

// Scan codes of the editing and cursor keys.
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kCenter = 76;  // the keypad's 5, without Num Lock
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;

// Scan codes with Alt held: Alt-Backspace, Alt-Enter.
inline constexpr uint8_t kAltBackspace = 14;
inline constexpr uint8_t kAltEnter = 28;

// The function keys' scan codes: F1 to F10 run on from the first of a set;
// F11 and F12 have codes of their own after all the others.
struct FunctionKeySet {
  uint8_t f1;   // F1; F2..F10 follow it
  uint8_t f11;  // F11; F12 follows it
};
inline constexpr FunctionKeySet kFunctionKeys[4] = {
    {59, 133},   // plain
    {84, 135},   // with Shift
    {94, 137},   // with Ctrl
    {104, 139},  // with Alt
};
enum class Modifier { None = 0, Shift = 1, Ctrl = 2, Alt = 3 };

// The scan code of function key n (1..12) with the modifier.
constexpr uint8_t FunctionKey(int n, Modifier m = Modifier::None) {
  const FunctionKeySet& set = kFunctionKeys[static_cast<int>(m)];
  return static_cast<uint8_t>(n <= 10 ? set.f1 + (n - 1) : set.f11 + (n - 11));
}
inline constexpr uint8_t kF1 = FunctionKey(1);

// The rows of keys that give a scan code with Alt: each key's code is the
// row's first plus its place in the row.
struct AltRow {
  const char* keys;
  uint8_t first;
};
inline constexpr AltRow kAltRows[] = {
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
    {"1234567890-=", 120},
};

// The scan code of the character's key with Alt (letters of either case,
// digits, '-' and '='); 0 for a key that has none.
constexpr uint8_t AltKey(char c) {
  const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (const AltRow& row : kAltRows)
    for (int i = 0; row.keys[i] != '\0'; ++i)
      if (row.keys[i] == lower) return static_cast<uint8_t>(row.first + i);
  return 0;
}

// The strokes of the keys, by name, for a back-end that gets keys by name
// (the browser's page): the names are the keyboard's own.
struct NamedKey {
  const char* name;
  KeyStroke stroke;
};
inline constexpr NamedKey kNamedKeys[] = {
    {"Escape", {kEscape, 0}},
    {"Enter", {kEnter, 0}},
    {"Backspace", {kBackspace, 0}},
    {"Tab", {kTab, 0}},
    {"ShiftTab", {0, kShiftTab}},
    {"Home", {0, kHome}},
    {"Up", {0, kUp}},
    {"PageUp", {0, kPageUp}},
    {"Left", {0, kLeft}},
    {"Center", {0, kCenter}},
    {"Right", {0, kRight}},
    {"End", {0, kEnd}},
    {"Down", {0, kDown}},
    {"PageDown", {0, kPageDown}},
    {"Insert", {0, kInsert}},
    {"Delete", {0, kDelete}},
    {"AltBackspace", {0, kAltBackspace}},
    {"AltEnter", {0, kAltEnter}},
    {"F1", {0, kF1}},
};

}  // namespace quire::pc_key
