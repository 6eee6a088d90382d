// Names quoted for messages: every case is also read back by a shell, which
// must give the very bytes the name holds.
#include "system/quoted_name.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace quire {
namespace {

struct Case {
  std::string name;
  std::string quoted;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"notes.txt", "'notes.txt'"},
      {"", "''"},
      {"two words", "'two words'"},
      {"a$b`c\\d\"e", "'a$b`c\\d\"e'"},
      {"it's", "\"it's\""},
      {"it's $HOME", "'it'\\''s $HOME'"},
      {"evil\033]52;c;QQ==\a\033[2J.book", "'evil'$'\\033'']52;c;QQ=='$'\\a\\033''[2J.book'"},
      {"\033x", "''$'\\033''x'"},
      {"end\n", "'end'$'\\n'"},
      {"tab\there\r", "'tab'$'\\t''here'$'\\r'"},
      {"del\x7f", "'del'$'\\177'"},
      {std::string("nul\0x", 5), "'nul'$'\\000''x'"},
      {"caf\xc3\xa9.book", "'caf\xc3\xa9.book'"},
      {"\xe2\x82\xac and \xf0\x9f\x93\x96", "'\xe2\x82\xac and \xf0\x9f\x93\x96'"},
      // A C1 control in UTF-8 (U+009B, a one-byte CSI to some terminals).
      {"c1\xc2\x9b"
       "2J",
       "'c1'$'\\302\\233''2J'"},
      // Bytes that are no part of well-formed UTF-8.
      {"latin\xe9", "'latin'$'\\351'"},
      {"\xc0\xafover", "''$'\\300\\257''over'"},
      {"\xed\xa0\x80sur", "''$'\\355\\240\\200''sur'"},
      {"cut\xe2\x82", "'cut'$'\\342\\202'"},
      {"'\033", "''\\'''$'\\033'"},
  };
  return cases;
}

TEST(QuotedName, QuotesAndEscapes) {
  for (const Case& c : Cases()) EXPECT_EQ(QuotedName(c.name), c.quoted) << c.quoted;
}

// What bash makes of the quoted form as a word of a command line, as bytes
// (printf %s keeps a NUL out, so names with one are left to the table above).
std::string ReadBackByShell(const std::string& quoted) {
  int fds[2];
  if (::pipe(fds) != 0) return "(pipe failed)";
  const std::string script = "printf %s " + quoted;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::execlp("bash", "bash", "-c", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buffer[256];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return out;
}

TEST(QuotedName, ShellReadsBackTheSameBytes) {
  for (const Case& c : Cases()) {
    if (c.name.find('\0') != std::string::npos) continue;
    EXPECT_EQ(ReadBackByShell(QuotedName(c.name)), c.name) << c.quoted;
  }
}

TEST(PlainOrQuotedName, QuotesOnlyWhatAShellWouldNeedQuoted) {
  const std::vector<Case> cases = {
      {"tea", "tea"},
      {"/usr/local/bin/tea-2.1_x+y@z:w=v,%", "/usr/local/bin/tea-2.1_x+y@z:w=v,%"},
      {"", "''"},
      {"two words", "'two words'"},
      {"it's", "\"it's\""},
      {"caf\xc3\xa9", "'caf\xc3\xa9'"},
      {"evil\033]52", "'evil'$'\\033'']52'"},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainOrQuotedName(c.name), c.quoted) << c.quoted;
}

}  // namespace
}  // namespace quire
