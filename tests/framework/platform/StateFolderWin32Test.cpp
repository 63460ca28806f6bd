// The state folder on Windows: the local application data folder, the same
// as %LOCALAPPDATA%, with backslashes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/platform/StateFolder.h"

TEST(StateFolderWin32, IsTheLocalApplicationDataFolder) {
  const char* local = std::getenv("LOCALAPPDATA");
  ASSERT_NE(local, nullptr);
  std::string expected = local;
  while (expected.size() > 3 && expected.back() == '\\') expected.pop_back();
  const std::string folder = fw::UserStateFolder();
  EXPECT_EQ(folder, expected);
  // The folder must use backslashes only.
  EXPECT_EQ(folder.find('/'), std::string::npos);
  EXPECT_EQ(fw::kPathDelimiter, '\\');
}

TEST(StateFolderWin32, ForceDirectoriesTakesEitherSeparatorAndRoots) {
  const std::string base = fw::UserStateFolder() + "\\uw-state-test";
  // Mixed slashes and a trailing separator must be accepted as one chain.
  EXPECT_TRUE(fw::ForceDirectories(base + "/mixed\\chain/"));
  EXPECT_TRUE(fw::ForceDirectories(base + "\\mixed\\chain"));
  // The first three characters of base are the drive root, such as C:\. It already exists, so
  // success is expected.
  EXPECT_TRUE(fw::ForceDirectories(base.substr(0, 3)));  // the drive's root
  std::error_code ignored;
  std::filesystem::remove_all(base, ignored);
}
