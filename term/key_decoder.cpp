// Decoding the terminal's bytes into key strokes and mouse reports; see
// key_decoder.h.
#include "term/key_decoder.h"

#include <cstdio>

#include "screen/pc_keys.h"
#include "system/cp437.h"

namespace quire {
namespace {

constexpr uint8_t kEsc = pc_key::kEscape;

using namespace pc_key;

// A capability of the terminal's description that names a key, and the key
// stroke it stands for.
struct CapabilityKey {
  const char* name;
  KeyStroke key;
};
constexpr CapabilityKey kCapabilityKeys[] = {
    {"khome", {0, kHome}},   {"kcuu1", {0, kUp}},      {"kpp", {0, kPageUp}},    {"kcub1", {0, kLeft}},
    {"kcuf1", {0, kRight}},  {"kend", {0, kEnd}},      {"kcud1", {0, kDown}},    {"knp", {0, kPageDown}},
    {"kich1", {0, kInsert}}, {"kdch1", {0, kDelete}},  {"kcbt", {0, kShiftTab}}, {"kb2", {0, kCenter}},
    {"ka1", {0, kHome}},     {"ka3", {0, kPageUp}},    {"kc1", {0, kEnd}},       {"kc3", {0, kPageDown}},
    {"kent", {kEnter, 0}},   {"kbs", {kBackspace, 0}},
};

// Descriptions number the function keys kf1..kf12, the shifted keys
// kf13..kf24, Ctrl kf25..kf36 and Alt kf49..kf60.
constexpr int kFunctionBase[4] = {1, 13, 25, 49};
constexpr Modifier kFunctionModifier[4] = {Modifier::None, Modifier::Shift, Modifier::Ctrl, Modifier::Alt};

struct CommonSequence {
  const char* bytes;
  uint8_t scan;
};
constexpr CommonSequence kCommonSequences[] = {
    {"\033[1~", kHome}, {"\033[7~", kHome}, {"\033[H", kHome},  {"\033OH", kHome},    {"\033[4~", kEnd},
    {"\033[8~", kEnd},  {"\033[F", kEnd},   {"\033OF", kEnd},   {"\033[5~", kPageUp}, {"\033[6~", kPageDown},
    {"\033[A", kUp},    {"\033[B", kDown},  {"\033[C", kRight}, {"\033[D", kLeft},    {"\033OA", kUp},
    {"\033OB", kDown},  {"\033OC", kRight}, {"\033OD", kLeft},  {"\033OP", kF1},      {"\033[11~", kF1},
    {"\033[[A", kF1},
};

// The keypad's application sequences, ESC O and a letter, and the
// characters on its keys: a terminal left in that mode by someone else
// still types digits and signs with it.
struct KeypadKey {
  char letter;
  char typed;
};
constexpr KeypadKey kApplicationKeypad[] = {
    {'p', '0'}, {'q', '1'}, {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'},
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'n', '.'}, {'M', static_cast<char>(kEnter)},
    {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'o', '/'},
};

// The terminal's button number in a report (0 left, 1 middle, 2 right) in
// the driver's order.
constexpr int kDriverButton[3] = {0, 2, 1};

// A report from its button code and whether it is a release.
MouseReport DecodeReport(int code, int x, int y, bool release) {
  MouseReport r{MouseReport::Kind::Move, -1, x, y};
  if (code & 64) {
    r.kind = (code & 1) ? MouseReport::Kind::WheelDown : MouseReport::Kind::WheelUp;
  } else if (code & 32) {
    r.kind = MouseReport::Kind::Move;
  } else if ((code & 3) == 3) {
    r.kind = MouseReport::Kind::Release;  // the old form does not say which
  } else {
    r.kind = release ? MouseReport::Kind::Release : MouseReport::Kind::Press;
    r.button = kDriverButton[code & 3];
  }
  return r;
}

TerminalInput Stroke(uint8_t ch, uint8_t scan) {
  TerminalInput in;
  in.key = KeyStroke{ch, scan};
  return in;
}

// The stroke of a character typed (not a control byte): the unknown one for
// 0, where the code page lacks it, and a picture for one of the code page's
// control codes, so that it is never taken for the control key.
TerminalInput CharacterStroke(uint8_t cp437) {
  if (cp437 == 0) return Stroke(kUnknownCharacter.ch, kUnknownCharacter.scan);
  const KeyStroke k = cp437 < 32 ? PictureStroke(cp437) : KeyStroke{cp437, 0};
  return Stroke(k.ch, k.scan);
}

// How many bytes the UTF-8 sequence that this byte begins has; 0 for a
// byte that begins none.
size_t Utf8Length(uint8_t lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  return 0;
}

}  // namespace

std::vector<KeyBinding> CommonKeyBindings() {
  std::vector<KeyBinding> bindings;
  for (const CommonSequence& s : kCommonSequences) bindings.push_back({s.bytes, KeyStroke{0, s.scan}});
  for (const KeypadKey& k : kApplicationKeypad)
    bindings.push_back({std::string("\033O") + k.letter, KeyStroke{static_cast<uint8_t>(k.typed), 0}});
  return bindings;
}

std::optional<KeyStroke> KeyOfCapability(std::string_view name) {
  for (const CapabilityKey& c : kCapabilityKeys)
    if (name == c.name) return c.key;
  if (name.size() > 2 && name.substr(0, 2) == "kf") {
    int n = 0;
    for (const char c : name.substr(2)) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    for (int set = 0; set < 4; ++set)
      if (n >= kFunctionBase[set] && n < kFunctionBase[set] + 12)
        return KeyStroke{0, FunctionKey(n - kFunctionBase[set] + 1, kFunctionModifier[set])};
  }
  return std::nullopt;
}

std::vector<std::string> KeyCapabilityNames() {
  std::vector<std::string> names;
  for (const CapabilityKey& c : kCapabilityKeys) names.emplace_back(c.name);
  for (int set = 0; set < 4; ++set)
    for (int i = 0; i < 12; ++i) names.push_back("kf" + std::to_string(kFunctionBase[set] + i));
  return names;
}

uint8_t AltScan(uint8_t c) {
  if (c > 127 || c == 0) return 0;
  if (c == kEnter) return kAltEnter;
  if (c == 127 || c == kBackspace) return kAltBackspace;
  return AltKey(static_cast<char>(c));
}

KeyDecoder::KeyDecoder(const std::vector<KeyBinding>& bindings) {
  // Only sequences that begin with Esc are keys here; a single byte such as
  // the Backspace of a description is taken as the character it is.
  for (const KeyBinding& b : bindings) {
    if (b.bytes.size() < 2 || static_cast<uint8_t>(b.bytes[0]) != kEsc) continue;
    bool replaced = false;
    for (KeyBinding& known : bindings_)
      if (known.bytes == b.bytes) {
        known.key = b.key;
        replaced = true;
      }
    if (!replaced) bindings_.push_back(b);
  }
}

KeyDecoder::Match KeyDecoder::MatchBinding(KeyStroke& key, size_t& length) const {
  bool longer = false;
  length = 0;
  for (const KeyBinding& b : bindings_) {
    if (b.bytes.size() > pending_.size()) {
      longer = longer || b.bytes.compare(0, pending_.size(), pending_) == 0;
    } else if (b.bytes.size() > length && pending_.compare(0, b.bytes.size(), b.bytes) == 0) {
      key = b.key;
      length = b.bytes.size();
    }
  }
  if (longer) return Match::Partial;
  return length > 0 ? Match::Whole : Match::None;
}

size_t KeyDecoder::ControlSequence(std::optional<MouseReport>& report, bool final) const {
  (void) final;
  if (pending_.size() >= 3 && pending_[2] == 'M') {
    // The old mouse report: three bytes, each offset by 32.
    if (pending_.size() < 6) return 0;
    const auto b = [this](size_t i) { return static_cast<int>(static_cast<uint8_t>(pending_[i])) - 32; };
    report = DecodeReport(b(3), b(4) - 1, b(5) - 1, false);
    return 6;
  }
  std::string body;
  for (size_t i = 2; i < pending_.size(); ++i) {
    const auto c = static_cast<uint8_t>(pending_[i]);
    if (c >= 0x40 && c <= 0x7E) {
      if (!body.empty() && body[0] == '<' && (c == 'M' || c == 'm')) {
        int code = 0, x = 0, y = 0;
        if (std::sscanf(body.c_str() + 1, "%d;%d;%d", &code, &x, &y) == 3)
          report = DecodeReport(code, x - 1, y - 1, c == 'm');
      }
      return i + 1;
    }
    // Not a control sequence after all, or one too long to be any of ours:
    // dropped up to here.
    if (c < 0x20 || c > 0x3F || body.size() > 32) return i + 1;
    body.push_back(static_cast<char>(c));
  }
  return 0;
}

bool KeyDecoder::TakeCharacter(uint8_t lead, bool final, std::optional<TerminalInput>& stroke) {
  if (eightBit_) {
    // One byte, one character: 0, the unknown one, where the code page lacks it.
    pending_.erase(0, 1);
    stroke = CharacterStroke((*eightBit_)[lead - 0x80]);
    return true;
  }
  const size_t length = Utf8Length(lead);
  size_t have = 1;
  while (have < length && have < pending_.size() && (static_cast<uint8_t>(pending_[have]) & 0xC0) == 0x80)
    ++have;
  if (have < length && have == pending_.size() && !final) return false;
  const std::string bytes = pending_.substr(0, have);
  pending_.erase(0, have);
  size_t at = 0;
  const std::optional<char32_t> decoded = have == length ? DecodeUtf8(bytes, at) : std::nullopt;
  if (!decoded) return true;  // a broken sequence stands for nothing
  stroke = CharacterStroke(UnicodeToCp437(*decoded).value_or(0));
  return true;
}

std::optional<TerminalInput> KeyDecoder::Next(bool final) {
  while (!pending_.empty()) {
    const auto b = static_cast<uint8_t>(pending_[0]);
    if (b == kEsc) {
      KeyStroke key;
      size_t length = 0;
      const Match match = MatchBinding(key, length);
      if (match == Match::Partial && !final) return std::nullopt;
      if (match != Match::None && length > 0) {
        pending_.erase(0, length);
        TerminalInput in;
        in.key = key;
        return in;
      }
      if (pending_.size() == 1) {
        if (!final) return std::nullopt;
        pending_.clear();
        return Stroke(kEsc, 0);
      }
      const auto second = static_cast<uint8_t>(pending_[1]);
      if (second == '[') {
        std::optional<MouseReport> report;
        const size_t n = ControlSequence(report, final);
        if (n == 0) {
          if (!final) return std::nullopt;
          pending_.clear();  // a sequence cut short is dropped
          continue;
        }
        pending_.erase(0, n);
        if (report) {
          TerminalInput in;
          in.isMouse = true;
          in.mouse = *report;
          return in;
        }
        continue;  // a sequence that is no key of the reader's
      }
      if (const uint8_t scan = AltScan(second); scan != 0) {
        pending_.erase(0, 2);
        return Stroke(0, scan);
      }
      // Esc and then whatever follows, which is decoded on its own.
      pending_.erase(0, 1);
      return Stroke(kEsc, 0);
    }
    if (b >= 0x80) {
      std::optional<TerminalInput> stroke;
      if (!TakeCharacter(b, final, stroke)) return std::nullopt;
      if (stroke) return stroke;
      continue;  // a broken sequence
    }
    pending_.erase(0, 1);
    if (b == 127) return Stroke(kBackspace, 0);  // the Backspace key of most terminals
    if (b == 0) continue;
    return Stroke(b, 0);
  }
  return std::nullopt;
}

}  // namespace quire
