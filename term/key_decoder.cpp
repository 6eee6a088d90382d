// Decoding the terminal's bytes into key strokes and mouse reports; see
// key_decoder.h.
#include "term/key_decoder.h"

#include <cstdio>
#include <cstring>

#include "system/cp437.h"

namespace quire {
namespace {

constexpr uint8_t kEsc = 27;

// A capability of the terminal's description that names a key, and the key
// stroke it stands for.
struct CapabilityKey {
  const char* name;
  KeyStroke key;
};
constexpr CapabilityKey kCapabilityKeys[] = {
    {"khome", {0, 71}}, {"kcuu1", {0, 72}}, {"kpp", {0, 73}}, {"kcub1", {0, 75}}, {"kcuf1", {0, 77}},
    {"kend", {0, 79}},  {"kcud1", {0, 80}}, {"knp", {0, 81}}, {"kich1", {0, 82}}, {"kdch1", {0, 83}},
    {"kcbt", {0, 15}},  {"kb2", {0, 76}},   {"ka1", {0, 71}}, {"ka3", {0, 73}},   {"kc1", {0, 79}},
    {"kc3", {0, 81}},   {"kent", {13, 0}},  {"kbs", {8, 0}},
};

// Scan codes of function keys: plain, with Shift, with Ctrl, with Alt; F1 to
// F10 then F11 and F12. Descriptions number the shifted keys kf13..kf24,
// Ctrl kf25..kf36 and Alt kf49..kf60.
constexpr uint8_t kFunctionScans[4][12] = {
    {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134},
    {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136},
    {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138},
    {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140},
};
constexpr int kFunctionBase[4] = {1, 13, 25, 49};

struct CommonSequence {
  const char* bytes;
  uint8_t scan;
};
constexpr CommonSequence kCommonSequences[] = {
    {"\033[1~", 71}, {"\033[7~", 71},  {"\033[H", 71},  {"\033OH", 71},  // Home
    {"\033[4~", 79}, {"\033[8~", 79},  {"\033[F", 79},  {"\033OF", 79},  // End
    {"\033[5~", 73}, {"\033[6~", 81},                                    // PgUp, PgDn
    {"\033[A", 72},  {"\033[B", 80},   {"\033[C", 77},  {"\033[D", 75},  // the arrows
    {"\033OA", 72},  {"\033OB", 80},   {"\033OC", 77},  {"\033OD", 75},
    {"\033OP", 59},  {"\033[11~", 59}, {"\033[[A", 59},  // F1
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
    {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'}, {'n', '.'}, {'M', '\r'},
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
        return KeyStroke{0, kFunctionScans[set][n - kFunctionBase[set]]};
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
  static constexpr char kRowQ[] = "qwertyuiop";
  static constexpr char kRowA[] = "asdfghjkl";
  static constexpr char kRowZ[] = "zxcvbnm";
  static constexpr char kDigits[] = "1234567890-=";
  if (c > 127 || c == 0) return 0;
  const char lower = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (const char* p = std::strchr(kRowQ, lower); p != nullptr) return static_cast<uint8_t>(16 + (p - kRowQ));
  if (const char* p = std::strchr(kRowA, lower); p != nullptr) return static_cast<uint8_t>(30 + (p - kRowA));
  if (const char* p = std::strchr(kRowZ, lower); p != nullptr) return static_cast<uint8_t>(44 + (p - kRowZ));
  if (const char* p = std::strchr(kDigits, lower); p != nullptr)
    return static_cast<uint8_t>(120 + (p - kDigits));
  if (c == '\r') return 28;           // Alt-Enter
  if (c == 127 || c == 8) return 14;  // Alt-Backspace
  return 0;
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
    stroke = Stroke((*eightBit_)[lead - 0x80], 0);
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
  const std::optional<uint8_t> byte = UnicodeToCp437(*decoded);
  stroke = byte && *byte != 0 ? Stroke(*byte, 0) : Stroke(kUnknownCharacter.ch, kUnknownCharacter.scan);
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
    if (b == 127) return Stroke(8, 0);  // the Backspace key of most terminals
    if (b == 0) continue;
    return Stroke(b, 0);
  }
  return std::nullopt;
}

}  // namespace quire
