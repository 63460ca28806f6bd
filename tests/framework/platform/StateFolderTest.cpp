// The state folder's shape and the making of folder chains, on every
// platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "framework/platform/StateFolder.h"

namespace {

namespace fs = std::filesystem;

class TempDir {
 public:
  TempDir()
      : path_(fs::temp_directory_path() / ("uw-state-" + std::to_string(std::random_device()()))) {
    fs::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // `relative` under the folder, with the platform's separators.
  std::string Path(const std::string& relative) const {
    std::string path = path_.string() + fw::kPathDelimiter + relative;
    for (char& c : path)
      if (c == '/' || c == '\\') c = fw::kPathDelimiter;
    return path;
  }

 private:
  fs::path path_;
};

}  // namespace

TEST(StateFolder, IsAbsoluteWithoutTrailingSeparator) {
  std::string folder = fw::UserStateFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::path(folder).is_absolute()) << folder;
  EXPECT_NE(folder.back(), '/');
  EXPECT_NE(folder.back(), '\\');
}

TEST(StateFolder, ForceDirectoriesMakesTheMissingChain) {
  TempDir dir;
  const std::string deep = dir.Path("a/b/c");
  EXPECT_TRUE(fw::ForceDirectories(deep));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(fw::ForceDirectories(deep));                // already there
  EXPECT_TRUE(fw::ForceDirectories(dir.Path("a/b/c/")));  // a trailing separator
  EXPECT_TRUE(fw::ForceDirectories(dir.Path("a/x")));     // a branch from a made one

  std::ofstream(dir.Path("file")) << "x";
  EXPECT_FALSE(fw::ForceDirectories(dir.Path("file")));
  EXPECT_FALSE(fw::ForceDirectories(dir.Path("file/below")));
  EXPECT_FALSE(fs::exists(dir.Path("file/below")));
  EXPECT_FALSE(fw::ForceDirectories(""));
}
