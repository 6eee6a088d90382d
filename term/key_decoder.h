// Turns the bytes a terminal sends into the reader's input, once: key
// strokes as the keyboard buffer holds them (a character, or character 0
// and the scan code of an extended key) and the terminal's mouse reports.
// The sequences of the extended keys come from the terminal's description
// and a table of the sequences terminals commonly send; a sequence is
// matched whole, longest first. The curses back-end feeds it what it reads
// and asks for the inputs; it knows no terminal library, so tests feed it
// bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/terminal.h"

namespace quire {

// A key stroke, or a mouse report in the terminal's own 0-based cell
// coordinates.
struct TerminalInput {
  bool isMouse = false;
  KeyStroke key;
  MouseReport mouse{MouseReport::Kind::Move, -1, 0, 0};
};

// A sequence of bytes that stands for one key stroke.
struct KeyBinding {
  std::string bytes;
  KeyStroke key;
};

// The sequences terminals commonly send for the reader's keys, taken as
// those keys whatever the terminal's description says: descriptions often
// name only one form, or give a sequence to another key (the VT220's Find
// and Select are Home and End on a PC keyboard).
std::vector<KeyBinding> CommonKeyBindings();

// The key stroke of a capability of the terminal's description that names a
// key ("khome", "kcuu1", "kf1", ...); nothing for a name that is no key of
// the reader's.
std::optional<KeyStroke> KeyOfCapability(std::string_view name);
// Every such capability name, for the back-end to look up.
std::vector<std::string> KeyCapabilityNames();

// The scan code of Alt with a character (a letter, a digit row key, Enter,
// Backspace), 0 when there is none.
uint8_t AltScan(uint8_t c);

class KeyDecoder {
 public:
  // Bindings given later win over earlier ones of the same bytes.
  explicit KeyDecoder(const std::vector<KeyBinding>& bindings);

  // Typed bytes 128..255 as the characters of a set of one byte each, for
  // a terminal that is not in UTF-8: the code page 437 byte of each (0 for
  // one the code page lacks). Without it they are read as UTF-8.
  void TakeEightBitSet(const std::array<uint8_t, 128>& codePageBytes) { eightBit_ = codePageBytes; }

  // Bytes as they came from the terminal.
  void Feed(std::string_view bytes) { pending_.append(bytes); }
  // The next input the bytes hold. Bytes that may begin a longer input wait
  // for the rest unless `final` (the wait for it ran out): then they are
  // taken as they stand (an Esc alone is the Esc key).
  std::optional<TerminalInput> Next(bool final);
  // Whether bytes are held that wait for more.
  bool Waiting() const { return !pending_.empty(); }
  // Whether those bytes begin a control sequence ("ESC ["), whose rest may
  // be longer on its way than a key's.
  bool InControlSequence() const {
    return pending_.size() >= 2 && pending_[0] == '\033' && pending_[1] == '[';
  }

 private:
  enum class Match { None, Partial, Whole };
  Match MatchBinding(KeyStroke& key, size_t& length) const;
  // A control sequence after "ESC [" at the start of the bytes: its length
  // (0 when not yet whole), and the mouse report it is, if it is one.
  size_t ControlSequence(std::optional<MouseReport>& report, bool final) const;
  // Takes the character that pending_ starts with (lead is its first byte,
  // above 127): one byte of an 8-bit set, else a UTF-8 sequence. Sets
  // stroke to the key of its character (the unknown character where the
  // code page has none). False, with nothing taken, when the sequence is cut short and
  // more bytes may follow.
  bool TakeCharacter(uint8_t lead, bool final, std::optional<TerminalInput>& stroke);

  std::vector<KeyBinding> bindings_;
  std::string pending_;
  std::optional<std::array<uint8_t, 128>> eightBit_;
};

}  // namespace quire
