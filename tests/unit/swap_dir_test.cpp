// The private swap directory: where it is, that it is made closed to other
// users, and that a directory open to others or reached through a link is
// refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "support/scratch_dir.h"
#include "system/settings.h"
#include "system/swap_dir.h"

namespace quire {
namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class EnvSetting {
 public:
  EnvSetting(const char* name, std::optional<std::string> value) : name_(name) {
    // Copied into a string before the change, since setenv and unsetenv may invalidate the pointer
    // getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value->c_str(), 1); else ::unsetenv(name);
  }
  ~EnvSetting() {
    // A variable that was unset is removed again, not left behind as an empty string.
    if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class SwapDirectoryTest : public ::testing::Test {
 protected:
  test::ScratchDir scratch_;
  // Initialised from scratch_, so it must stay declared after it.
  fs::path root_ = scratch_.path();
};

TEST_F(SwapDirectoryTest, ThePlaceFollowsTheSettings) {
  const std::string uid = std::to_string(::geteuid());
  struct Case {
    std::optional<std::string> swapDir, runtime, tmp;
    std::string expected;
  };
  const std::string r = root_.string();
  // In order of preference: QUIRE_SWAP_DIR as given, "quire" under XDG_RUNTIME_DIR, then a name
  // with the user id under TMPDIR, whose trailing slash is not doubled. Empty strings count as
  // unset and lead to /tmp.
  const Case cases[] = {
      {r + "/own", r, r, r + "/own"},
      {std::nullopt, r, r + "/t", r + "/quire"},
      {std::nullopt, std::nullopt, r + "/", r + "/quire-" + uid},
      {std::string(), std::string(), std::string(), "/tmp/quire-" + uid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EnvSetting a("QUIRE_SWAP_DIR", c.swapDir), b("XDG_RUNTIME_DIR", c.runtime), t("TMPDIR", c.tmp);
    // The directory under /tmp may remain from an earlier run, so the mode is checked only on one
    // this call made.
    const bool existed = fs::exists(c.expected);
    EXPECT_EQ(SwapDirectory(ReadSettings()), c.expected);
    struct stat st {};
    ASSERT_EQ(::lstat(c.expected.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    if (!existed) {
      EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
  }
}

TEST_F(SwapDirectoryTest, ADirectoryOpenToOthersOrALinkIsRefused) {
  fs::create_directory(root_ / "open");
  // Mode 0750: group read and search are enough for a refusal, without any write bit.
  fs::permissions(root_ / "open", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  fs::create_directory(root_ / "private");
  fs::permissions(root_ / "private", fs::perms::owner_all);
  // The target is itself private, so the link alone is the reason for refusal.
  fs::create_directory_symlink(root_ / "private", root_ / "link");
  for (const char* leaf : {"open", "link"}) {
    SCOPED_TRACE(leaf);
    EnvSetting a("QUIRE_SWAP_DIR", (root_ / leaf).string());
    EXPECT_EQ(SwapDirectory(ReadSettings()), "");
    // Called directly, without regard to the empty result above, to show that creating the file
    // makes its own check of the directory.
    EXPECT_EQ(CreateSwapFile((root_ / leaf / "~vxtemp.001").string()), -1);
    EXPECT_FALSE(fs::exists(root_ / "private" / "~vxtemp.001"));
  }
}

// A missing directory gives an empty optional, which a caller can tell from a full disk's 0.
TEST_F(SwapDirectoryTest, FreeSpaceIsKnownOnlyForADirectoryThatIsThere) {
  EXPECT_TRUE(FreeDiskSpace(root_.string()).has_value());
  EXPECT_FALSE(FreeDiskSpace((root_ / "missing").string()).has_value());
}

}  // namespace
}  // namespace quire
