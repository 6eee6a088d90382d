// The reader's settings as the environment gives them: each variable's
// value, the value when it is unset, and a value the setting does not take
// (or the empty string) counting as unset.
#include "system/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quire {
namespace {

constexpr const char* kVariables[] = {
    "QUIRE_PRINTER",
    "QUIRE_TEXT",
    "QUIRE_SWAP_DIR",
    "XDG_RUNTIME_DIR",
    "TMPDIR",
    "XDG_STATE_HOME",
    "HOME",
    "QUIRE_NO_EMS",
    "QUIRE_EMS_PAGES",
    "QUIRE_RUN_COMMANDS",
    "QUIRE_MOUSE",
    "NO_COLOR",
    "TERM",
    "PATH",
    "TMUX",
    "TMUX_PANE",
    "COMSPEC",
};

// Every variable the settings read cleared while it lives, then given back
// as it was; Set gives one a value meanwhile.
class ClearEnvironment {
 public:
  ClearEnvironment() {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
  }
  ~ClearEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name, value->c_str(), 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ClearEnvironment(const ClearEnvironment&) = delete;
  ClearEnvironment& operator=(const ClearEnvironment&) = delete;

  static void Set(const char* name, const char* value) { ::setenv(name, value, 1); }

 private:
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(ReadSettings, NothingSetGivesEveryDefault) {
  const ClearEnvironment clear;
  const Settings s = ReadSettings();
  EXPECT_EQ(s.printer, "");
  EXPECT_FALSE(s.textAsStored);
  EXPECT_EQ(s.swapDirectory, "");
  EXPECT_EQ(s.runtimeDirectory, "");
  EXPECT_EQ(s.temporaryDirectory, "");
  EXPECT_EQ(s.stateHome, "");
  EXPECT_EQ(s.home, "");
  EXPECT_TRUE(s.expandedMemory);
  EXPECT_EQ(s.expandedMemoryPages, 2048);
  EXPECT_FALSE(s.runCommands);
  EXPECT_EQ(s.mouse, MouseSetting::Unset);
  EXPECT_FALSE(s.noColour);
  EXPECT_EQ(s.terminalType, "");
  EXPECT_EQ(s.commandPath, "");
  EXPECT_FALSE(s.insideTmux);
  EXPECT_EQ(s.commandInterpreter, "/bin/sh");
}

// The settings that are a path or a name take the value as it is; COMSPEC
// set to the empty string leaves the shell.
TEST(ReadSettings, NamesAndPathsAreTakenAsGiven) {
  struct Case {
    const char* variable;
    const char* value;
    std::string Settings::*field;
    const char* expected;
  };
  const Case cases[] = {
      {"QUIRE_PRINTER", "|lpr -P desk", &Settings::printer, "|lpr -P desk"},
      {"QUIRE_SWAP_DIR", "/run/swap/", &Settings::swapDirectory, "/run/swap/"},
      {"XDG_RUNTIME_DIR", "/run/user/7", &Settings::runtimeDirectory, "/run/user/7"},
      {"TMPDIR", "relative", &Settings::temporaryDirectory, "relative"},
      {"XDG_STATE_HOME", "/s", &Settings::stateHome, "/s"},
      {"HOME", "/home/ann", &Settings::home, "/home/ann"},
      {"TERM", "screen-256color", &Settings::terminalType, "screen-256color"},
      {"PATH", "/usr/bin::/bin", &Settings::commandPath, "/usr/bin::/bin"},
      {"COMSPEC", "/opt/shell", &Settings::commandInterpreter, "/opt/shell"},
      {"COMSPEC", "", &Settings::commandInterpreter, "/bin/sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    const ClearEnvironment clear;
    ClearEnvironment::Set(c.variable, c.value);
    EXPECT_EQ(ReadSettings().*c.field, c.expected);
  }
}

// A switch is on for the one value it takes (QUIRE_TEXT in any case),
// or, for the presence switches, for any value but the empty string.
TEST(ReadSettings, SwitchesTakeTheirValueAndNothingElse) {
  struct Case {
    const char* variable;
    const char* value;
    bool Settings::*field;
    bool expected;
  };
  const Case cases[] = {
      {"QUIRE_TEXT", "cp437", &Settings::textAsStored, true},
      {"QUIRE_TEXT", "Cp437", &Settings::textAsStored, true},
      {"QUIRE_TEXT", "latin", &Settings::textAsStored, false},
      {"QUIRE_TEXT", "", &Settings::textAsStored, false},
      {"QUIRE_RUN_COMMANDS", "1", &Settings::runCommands, true},
      {"QUIRE_RUN_COMMANDS", "yes", &Settings::runCommands, false},
      {"QUIRE_RUN_COMMANDS", "0", &Settings::runCommands, false},
      {"QUIRE_NO_EMS", "1", &Settings::expandedMemory, false},
      {"QUIRE_NO_EMS", "0", &Settings::expandedMemory, false},
      {"QUIRE_NO_EMS", "", &Settings::expandedMemory, true},
      {"NO_COLOR", "1", &Settings::noColour, true},
      {"NO_COLOR", "", &Settings::noColour, false},
      {"TMUX", "/tmp/tmux-0/default,1,0", &Settings::insideTmux, true},
      {"TMUX_PANE", "%3", &Settings::insideTmux, true},
      {"TMUX", "", &Settings::insideTmux, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.variable) + "=" + c.value);
    const ClearEnvironment clear;
    ClearEnvironment::Set(c.variable, c.value);
    EXPECT_EQ(ReadSettings().*c.field, c.expected);
  }
}

// QUIRE_EMS_PAGES takes 0 to 1048576 in decimal; anything else is as
// unset. QUIRE_MOUSE takes its three words; another is "all".
TEST(ReadSettings, PagesAndTheMouseOutsideTheirValuesCountAsTheirDefault) {
  const std::pair<const char*, int> pages[] = {
      {"0", 0},      {"64", 64}, {"1048576", 1048576},           {"1048577", 2048}, {"-1", 2048},
      {"12x", 2048}, {"", 2048}, {"99999999999999999999", 2048}, {"x", 2048},
  };
  for (const auto& [value, expected] : pages) {
    SCOPED_TRACE(value);
    const ClearEnvironment clear;
    ClearEnvironment::Set("QUIRE_EMS_PAGES", value);
    EXPECT_EQ(ReadSettings().expandedMemoryPages, expected);
  }
  const std::pair<const char*, MouseSetting> mice[] = {
      {"", MouseSetting::Unset},  {"all", MouseSetting::All},      {"buttons", MouseSetting::Buttons},
      {"off", MouseSetting::Off}, {"sideways", MouseSetting::All}, {"OFF", MouseSetting::All},
  };
  for (const auto& [value, expected] : mice) {
    SCOPED_TRACE(value);
    const ClearEnvironment clear;
    ClearEnvironment::Set("QUIRE_MOUSE", value);
    EXPECT_EQ(ReadSettings().mouse, expected);
  }
}

}  // namespace
}  // namespace quire
