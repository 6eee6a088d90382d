// The key decoder on bytes as terminals send them: every common sequence
// to its key, the description's keys, Esc alone and Esc as Alt, typed UTF-8,
// mouse reports in both forms, sequences that wait for their rest and
// sequences that are no key of the reader's.
#include "term/key_decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace quire {
namespace {

// Decodes everything fed, the last wait having run out, as a list of
// "c:N" for characters, "s:N" for scan codes and "m:KIND,B,X,Y" for mouse
// reports.
std::string Decode(const std::string& bytes, const std::vector<KeyBinding>& extra = {}) {
  std::vector<KeyBinding> bindings = CommonKeyBindings();
  bindings.insert(bindings.end(), extra.begin(), extra.end());
  KeyDecoder d(bindings);
  d.Feed(bytes);
  std::string out;
  while (const std::optional<TerminalInput> in = d.Next(true)) {
    if (!out.empty()) out += ' ';
    if (in->isMouse) {
      out += "m:" + std::to_string(static_cast<int>(in->mouse.kind)) + "," + std::to_string(in->mouse.button) +
             "," + std::to_string(in->mouse.x) + "," + std::to_string(in->mouse.y);
    } else if (in->key.ch != 0) {
      out += "c:" + std::to_string(in->key.ch);
    } else {
      out += "s:" + std::to_string(in->key.scan);
    }
  }
  return out;
}

struct Case {
  const char* bytes;
  const char* expected;
};

TEST(KeyDecoder, CommonSequencesAreTheirKeys) {
  const Case cases[] = {
      {"\033[1~", "s:71"}, {"\033[7~", "s:71"}, {"\033[H", "s:71"},   {"\033OH", "s:71"},
      {"\033[4~", "s:79"}, {"\033[8~", "s:79"}, {"\033[F", "s:79"},   {"\033OF", "s:79"},
      {"\033[5~", "s:73"}, {"\033[6~", "s:81"}, {"\033[A", "s:72"},   {"\033[B", "s:80"},
      {"\033[C", "s:77"},  {"\033[D", "s:75"},  {"\033OA", "s:72"},   {"\033OB", "s:80"},
      {"\033OC", "s:77"},  {"\033OD", "s:75"},  {"\033OP", "s:59"},   {"\033[11~", "s:59"},
      {"\033[[A", "s:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << "bytes " << c.bytes + 1;
}

TEST(KeyDecoder, CharactersEscAltAndUtf8) {
  const Case cases[] = {
      {"ab", "c:97 c:98"},
      {"\033", "c:27"},                      // Esc alone, once its wait ran out
      {"\033\033", "c:27 c:27"},
      {"\033d", "s:32"},                     // Alt-D
      {"\033p", "s:25"},                     // Alt-P
      {"\033P", "s:25"},
      {"\0331", "s:120"},                    // Alt-1
      {"\033\r", "s:28"},                    // Alt-Enter
      {"\033!", "c:27 c:33"},                // no Alt key: Esc, then the character
      {"\177", "c:8"},                       // Backspace
      {"\xc3\xa4\xc3\xbc\xc3\xa0", "c:132 c:129 c:133"},  // ä ü à
      {"\xe2\x96\x91", "c:176"},             // a shade block
      {"\xc3(", "c:40"},                     // a broken sequence stands for nothing
      {"\xe2\x82\xac", "s:0"},               // the euro sign has no byte: the unknown character
      {"\033[99~x", "c:120"},                // a sequence that is no key is dropped
      {"\033[1;5A", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << "bytes " << c.bytes;
}

// The keypad of a terminal left in its application mode (the reader does
// not ask for it): each key as the character on it.
TEST(KeyDecoder, TheApplicationKeypadTypesItsCharacters) {
  const Case cases[] = {
      {"\033Op", "c:48"}, {"\033Oq", "c:49"}, {"\033Or", "c:50"}, {"\033Os", "c:51"}, {"\033Ot", "c:52"},
      {"\033Ou", "c:53"}, {"\033Ov", "c:54"}, {"\033Ow", "c:55"}, {"\033Ox", "c:56"}, {"\033Oy", "c:57"},
      {"\033On", "c:46"}, {"\033OM", "c:13"}, {"\033Oj", "c:42"}, {"\033Ok", "c:43"}, {"\033Ol", "c:44"},
      {"\033Om", "c:45"}, {"\033Oo", "c:47"}, {"\033Ox\033Or", "c:56 c:50"},
      {"\033O", "s:24"},  // Alt-O alone, once the wait ran out
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << "bytes " << c.bytes + 1;
}

// A terminal in a set of one byte a character: typed bytes above 127 are
// that set's characters, as code page 437 has them.
TEST(KeyDecoder, EightBitSetsTypeTheirCharacters) {
  std::array<uint8_t, 128> latin1{};
  latin1[0xE9 - 128] = 130;  // e acute
  latin1[0xFC - 128] = 129;  // u umlaut
  KeyDecoder d(CommonKeyBindings());
  d.TakeEightBitSet(latin1);
  d.Feed("Caf\xe9 \xfc\xa4\033[A");
  std::string out;
  while (const std::optional<TerminalInput> in = d.Next(true))
    out += std::to_string(in->key.ch) + "/" + std::to_string(in->key.scan) + " ";
  EXPECT_EQ(out, "67/0 97/0 102/0 130/0 32/0 129/0 0/0 0/72 ");  // the currency sign: unknown
}

TEST(KeyDecoder, MouseReportsInBothForms) {
  const Case cases[] = {
      {"\033[<0;10;5M", "m:1,0,9,4"},    // left press at column 10, row 5
      {"\033[<0;10;5m", "m:2,0,9,4"},    // its release
      {"\033[<2;1;1M", "m:1,1,0,0"},     // right press
      {"\033[<35;40;12M", "m:0,-1,39,11"},  // movement
      {"\033[<64;3;3M", "m:3,-1,2,2"},   // wheel up
      {"\033[<65;3;3M", "m:4,-1,2,2"},   // wheel down
      {"\033[M *%", "m:1,0,9,4"},        // the old form: press at 10,5
      {"\033[M#*%", "m:2,-1,9,4"},       // and its release, which names no button
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.expected) << "bytes " << c.bytes + 1;
}

TEST(KeyDecoder, TheDescriptionsKeysAndTheirCapabilities) {
  EXPECT_EQ(Decode("\033[2~\033[3~", {{"\033[2~", *KeyOfCapability("kich1")}, {"\033[3~", *KeyOfCapability("kdch1")}}),
            "s:82 s:83");
  // A description's binding of a common sequence wins (given later).
  EXPECT_EQ(Decode("\033[1~", {{"\033[1~", KeyStroke{0, 99}}}), "s:99");
  EXPECT_EQ(KeyOfCapability("kf1")->scan, 59);
  EXPECT_EQ(KeyOfCapability("kf12")->scan, 134);
  EXPECT_EQ(KeyOfCapability("kf13")->scan, 84);   // Shift-F1
  EXPECT_EQ(KeyOfCapability("kf25")->scan, 94);   // Ctrl-F1
  EXPECT_EQ(KeyOfCapability("kf49")->scan, 104);  // Alt-F1
  EXPECT_FALSE(KeyOfCapability("kf37"));
  EXPECT_FALSE(KeyOfCapability("kmous"));
  EXPECT_EQ(KeyOfCapability("kent")->ch, 13);
}

// Bytes that may begin a longer input wait for the rest while the wait has
// not run out; the rest arriving later makes the whole key.
TEST(KeyDecoder, BeginningsWaitForTheirRest) {
  KeyDecoder d(CommonKeyBindings());
  for (const char* part : {"\033", "[", "6"}) {
    d.Feed(part);
    EXPECT_FALSE(d.Next(false)) << "after " << part;
    EXPECT_TRUE(d.Waiting());
  }
  d.Feed("~");
  const std::optional<TerminalInput> key = d.Next(false);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->key.scan, 81);
  EXPECT_FALSE(d.Waiting());
  d.Feed("\xc3");
  EXPECT_FALSE(d.Next(false));
  d.Feed("\xa4");
  EXPECT_EQ(d.Next(false)->key.ch, 132);
  // A report cut short by the end of the wait is dropped whole.
  d.Feed("\033[<0;1");
  EXPECT_FALSE(d.Next(false));
  EXPECT_FALSE(d.Next(true));
  EXPECT_FALSE(d.Waiting());
}

}  // namespace
}  // namespace quire
