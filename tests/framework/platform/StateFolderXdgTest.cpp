// The state folder on Linux: XDG_STATE_HOME, else HOME, else the passwd
// entry's home, each only when absolute.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/support/EnvGuard.h"
#include "framework/platform/StateFolder.h"

namespace {

using testsupport::EnvGuard;

// Returns empty when the lookup fails or the entry has no home; the test then stops before running
// any case.
std::string PasswdHome() {
  const passwd* entry = ::getpwuid(::getuid());
  return entry && entry->pw_dir ? entry->pw_dir : "";
}

}  // namespace

TEST(StateFolderXdg, EnvironmentAndFallbacks) {
  const std::string passwd_home = PasswdHome();
  ASSERT_FALSE(passwd_home.empty());
  // Expected pattern: XDG_STATE_HOME is used only when absolute, with its trailing slashes
  // trimmed. Otherwise HOME is used only when absolute and non-empty, plus /.local/state, with "/"
  // giving no doubled slash. Otherwise the passwd home is used.
  struct Case {
    std::optional<std::string> xdg, home;
    std::string expected;
  } cases[] = {
      {"/x/state", "/home/u", "/x/state"},
      {"/x/state//", "/home/u", "/x/state"},
      {"relative/state", "/home/u", "/home/u/.local/state"},
      {"", "/home/u/", "/home/u/.local/state"},
      {std::nullopt, "/home/u", "/home/u/.local/state"},
      {std::nullopt, "/", "/.local/state"},
      {std::nullopt, std::nullopt, passwd_home + "/.local/state"},
      {std::nullopt, "", passwd_home + "/.local/state"},
      {"", "relative-home", passwd_home + "/.local/state"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "XDG_STATE_HOME=" << c.xdg.value_or("(unset)")
                                    << " HOME=" << c.home.value_or("(unset)"));
    // A nullopt unsets the variable and "" sets it empty; both fall through in the same way.
    EnvGuard xdg("XDG_STATE_HOME", c.xdg);
    EnvGuard home("HOME", c.home);
    EXPECT_EQ(fw::UserStateFolder(), c.expected);
  }
}
